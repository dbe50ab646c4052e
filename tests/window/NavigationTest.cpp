/*
 * Tests of the main window's navigation: the new-card rule, the menus and their shortcuts, sidebar
 * selection during a review, search on the library page, the Today page's deck grid, header
 * titles, the review screen and the help sheet. Each test opens a window or a root view over the
 * fixture's model and adds decks and notes through the fixture's helpers. It then drives the view
 * with QTest key and mouse events and checks both the widgets and the model's selection and
 * search. Menu shortcuts need an active window, so openWindow waits for activation before any test
 * sends a key.
 */
#include "WindowFixture.h"

#include "app/ui/AppNotifications.h"
#include "app/ui/DeckCard.h"
#include "app/ui/DeckEditor.h"
#include "app/ui/DeckGrid.h"
#include "app/ui/DeckPage.h"
#include "app/ui/LibraryPage.h"
#include "app/ui/MainWindow.h"
#include "app/ui/NoteList.h"
#include "app/ui/PageHeader.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/ReviewView.h"
#include "app/ui/Sidebar.h"
#include "app/ui/SidebarRow.h"
#include "app/ui/StudyHelpView.h"
#include "app/ui/TodayPage.h"
#include "support/QtPrinters.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

namespace {

using NavigationTest = WindowTest;

// A shown main window with the keyboard focus, so that its menu shortcuts work.
std::unique_ptr<MainWindow> openWindow(AppModel& model, DesktopServices& desktop) {
    auto window = std::make_unique<MainWindow>(model, desktop);
    window->show();
    window->activateWindow();
    // Both waits are EXPECT rather than ASSERT, so a timeout is reported but the window is still
    // returned and the test goes on.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Waits for the model to finish loading, so each test starts from a loaded library.
    EXPECT_TRUE(waitUntil([&] { return !model.isLoading(); }));
    return window;
}

TEST_F(NavigationTest, TheNewCardRuleOpensTheDeckEditorUntilADeckExists) {
    auto window = openWindow(model, desktop);
    RootView* view = window->rootView();
    // The window opens at 1240×820 and cannot shrink below 1040×720.
    EXPECT_EQ(window->size(), QSize(1240, 820));
    EXPECT_EQ(window->minimumSize(), QSize(1040, 720));

    // With no deck yet, Ctrl+N opens the deck editor for a new deck (editingDeck is empty) instead
    // of the note editor.
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(view->showingDeckEditor());
    EXPECT_FALSE(view->editingDeck().has_value());
    EXPECT_FALSE(view->showingNoteEditor());
    // Rejecting the deck editor closes it; the window is then activated again so that the next
    // shortcut reaches its menu.
    view->deckEditor()->reject();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // Once a deck exists, the same shortcut opens the note editor for a new note.
    const Deck deck = addDeck();
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(view->showingNoteEditor());
    EXPECT_FALSE(view->editingNote().has_value());

    RootView fresh(model, desktop); // the header's button follows the same rule
    QTest::mouseClick(fresh.header()->newCardButton(), Qt::LeftButton);
    EXPECT_TRUE(fresh.showingNoteEditor());
    EXPECT_FALSE(fresh.showingDeckEditor());
}

TEST_F(NavigationTest, MenuCommandsCarryTheirShortcuts) {
    auto window = openWindow(model, desktop);
    QStringList entries;
    // Builds one "text|shortcut" entry for each non-separator action of each menu, in menu order;
    // an action without a shortcut ends at the bar, as the export and help entries do.
    for (QAction* menu : window->menuBar()->actions())
        for (QAction* action : menu->menu()->actions())
            if (!action->isSeparator())
                entries.append(action->text() + QLatin1Char('|') + action->shortcut().toString());
    // QStringList equality compares entry by entry, so this also fixes the order of the menus and
    // of their actions.
    EXPECT_EQ(entries,
              QStringList({"Nuovo mazzo|Ctrl+Shift+N", "Nuova carta|Ctrl+N", "Importa…|Ctrl+Shift+I",
                           "Esporta backup…|", "Impostazioni…|Ctrl+,", "Esci|Ctrl+Q", "Come funziona il ripasso|"}));
    // Ctrl+Shift+N is the new-deck shortcut and opens the deck editor.
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(window->rootView()->showingDeckEditor());
}

TEST_F(NavigationTest, SelectingAnySidebarRowWhileReviewingClosesTheReviewAndClearsTheSearch) {
    auto view = openView();
    const Deck deck = addDeck();
    addNote(deck);
    Sidebar* sidebar = view->sidebar();
    // Deck rows are rebuilt with the sidebar, so each row is looked up when it is clicked.
    const QList<std::pair<std::function<SidebarRow*()>, NavigationItem>> rows = {
        {[&] { return sidebar->libraryRow(); }, NavigationItem::library()},
        {[&] { return sidebar->deckRows().value(0); }, NavigationItem::deck(deck.id)},
        {[&] { return sidebar->activityRow(); }, NavigationItem::activity()},
        {[&] { return sidebar->todayRow(); }, NavigationItem::today()},
    };
    // Each pass sets a search and starts a new review, so every row is clicked from the same
    // state.
    for (const auto& [row, item] : rows) {
        model.setSearch(QStringLiteral("Domanda"));
        view->openReview(deck.id);
        ASSERT_EQ(view->detail(), RootView::Detail::review);
        // Calls row() again instead of keeping the pointer, because deck rows can be rebuilt
        // between lookups.
        ASSERT_NE(row(), nullptr);
        QTest::mouseClick(row(), Qt::LeftButton);
        EXPECT_EQ(view->detail(), RootView::Detail::page);
        EXPECT_FALSE(view->showingReview());
        EXPECT_EQ(model.selection(), item);
        EXPECT_TRUE(model.search().isEmpty());
        // Lets pending events run before the row's highlight is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(row()->isHighlighted());
    }
}

TEST_F(NavigationTest, TypingASearchOnTheLibraryReplacesTheGridWithMatchingNotesOfEveryDeck) {
    auto view = openView();
    const Deck history = addDeck(QStringLiteral("Storia"));
    const Deck science = addDeck(QStringLiteral("Scienze"));
    addNote(history, QStringLiteral("Quando cadde l’Impero romano?"));
    addNote(science, QStringLiteral("Perché il cielo è blu?"));
    addNote(science, QStringLiteral("Che cos’è l’impero della fisica?"));
    view->select(NavigationItem::library());
    LibraryPage* page = view->libraryPage();
    QLineEdit* search = view->header()->searchField();
    ASSERT_TRUE(search->isVisible());
    EXPECT_TRUE(page->deckGrid()->isVisible());

    // The typed search is upper case while the notes have "Impero" and "impero", so matching
    // ignores case; the note without the word is left out.
    QTest::keyClicks(search, QStringLiteral("IMPERO"));
    EXPECT_EQ(model.search(), QStringLiteral("IMPERO"));
    EXPECT_FALSE(page->deckGrid()->isVisible());
    ASSERT_TRUE(page->noteList()->isVisible());
    ASSERT_EQ(page->noteList()->count(), 2); // both decks, most recently updated first
    // The fisica note was added last, so it comes first in most-recently-updated order.
    EXPECT_EQ(page->noteList()->note(0).front, QStringLiteral("Che cos’è l’impero della fisica?"));
    EXPECT_EQ(page->noteList()->note(1).front, QStringLiteral("Quando cadde l’Impero romano?"));

    // Select-all then Backspace empties the field; an empty search brings back the deck grid with
    // both decks.
    search->selectAll();
    QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_TRUE(model.search().isEmpty());
    EXPECT_TRUE(page->deckGrid()->isVisible());
    EXPECT_FALSE(page->noteList()->isVisible());
    EXPECT_EQ(page->deckGrid()->cards().size(), 2);
}

TEST_F(NavigationTest, FindFocusesTheSearchFieldOnlyWhereThePageShowsOne) {
    auto view = openView();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // On the page shown at start the search field is hidden, so Ctrl+F cannot give it the focus.
    QTest::keyClick(view.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(view->header()->searchField()->isVisible());
    EXPECT_FALSE(view->header()->searchField()->hasFocus());

    // The library page shows the search field, and there Ctrl+F focuses it.
    view->select(NavigationItem::library());
    QTest::keyClick(view.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(view->header()->searchField()->hasFocus());
}

TEST_F(NavigationTest, TodayListsAtMostFourDecksAndSeeAllLeadsToTheLibrary) {
    auto view = openView();
    // Five decks, one more than Today shows.
    for (const char* name : {"Uno", "Due", "Tre", "Quattro", "Cinque"})
        addDeck(QString::fromUtf8(name));
    view->select(NavigationItem::today());
    QList<Deck> shown;
    for (DeckCard* card : view->todayPage()->deckGrid()->cards())
        shown.append(card->deck());
    EXPECT_EQ(shown, model.library().decks.mid(0, 4)); // in library order

    // A search is set first so that the test can see that "see all" clears it.
    model.setSearch(QStringLiteral("qualcosa"));
    QTest::mouseClick(view->todayPage()->seeAllButton(), Qt::LeftButton);
    EXPECT_EQ(model.selection(), NavigationItem::library());
    EXPECT_TRUE(model.search().isEmpty());
    // The library shows all five decks, not only the four from Today.
    EXPECT_EQ(view->libraryPage()->deckGrid()->cards().size(), 5);

    // Clicking the third card selects that deck and puts its name in the header.
    QTest::mouseClick(view->libraryPage()->deckGrid()->cards().value(2), Qt::LeftButton);
    EXPECT_EQ(model.selection(), NavigationItem::deck(model.library().decks[2].id));
    EXPECT_EQ(view->header()->title(), model.library().decks[2].name);
}

TEST_F(NavigationTest, HeaderTitleFollowsTheSelection) {
    auto view = openView();
    const struct {
        NavigationItem item;
        const char* title;
    } cases[] = {
        {NavigationItem::today(), "Il tuo spazio di studio"},
        {NavigationItem::library(), "La tua libreria"},
        {NavigationItem::activity(), "Il tuo percorso"},
        {NavigationItem::deck(Uuid::createRandom()), "Il tuo percorso"}, // a deck that no longer exists
    };
    // For a deck id not in the library, the header shows the same title as the activity item.
    for (const auto& c : cases) {
        view->select(c.item);
        EXPECT_EQ(view->header()->title(), QString::fromUtf8(c.title));
    }
}

} // namespace

namespace {

TEST_F(NavigationTest, TheReviewScreenTakesThePlaceOfThePageUntilItAsksToClose) {
    auto view = openView();
    const Deck deck = addDeck();
    addNote(deck);
    // Starting the review from the deck page puts the review view in place of the page.
    QTest::mouseClick(view->deckPage()->reviewButton(), Qt::LeftButton);
    ReviewView* review = view->reviewView();
    ASSERT_NE(review, nullptr);
    EXPECT_TRUE(review->isVisible());
    // While reviewing, the header is hidden.
    EXPECT_FALSE(view->header()->isVisible());
    // The closeRequested signal alone brings back the page: the review view is gone, the header is
    // shown and the selection stays on the deck.
    emit review->closeRequested();
    EXPECT_EQ(view->detail(), RootView::Detail::page);
    EXPECT_EQ(view->reviewView(), nullptr);
    EXPECT_TRUE(view->header()->isVisible());
    EXPECT_EQ(model.selection(), NavigationItem::deck(deck.id));
}

TEST_F(NavigationTest, TheHelpCommandOpensTheHelpSheetOverTheWindow) {
    auto view = openView();
    // The help signal of the AppNotifications singleton opens a StudyHelpView as the view's open
    // dialog, modal to the window.
    emit AppNotifications::instance().help();
    auto* help = qobject_cast<StudyHelpView*>(view->openDialog());
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(view->showingHelp());
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowModality(), Qt::WindowModal);
    // Escape hides the sheet and showingHelp turns false.
    QTest::keyClick(help, Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
    EXPECT_FALSE(view->showingHelp());
}

} // namespace

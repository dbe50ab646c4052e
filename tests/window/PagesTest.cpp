/*
 * Exercises the main window's pages against the fixture's model: the today page, deck page,
 * library grid, note list and sidebar badge. The tests check displayed texts, singular and plural
 * counts, and which buttons are visible or enabled as the library changes. The library is changed
 * through fixture helpers or model calls wrapped in act, and pages are then reselected or their
 * widgets read again. Several assertions hold without reselecting, so pages follow the model
 * directly. One test calls LibraryFigures::pausedNoteIDs on a hand-built snapshot instead of going
 * through the window.
 */
#include "WindowFixture.h"

#include "app/ui/DeckCard.h"
#include "app/ui/DeckGrid.h"
#include "app/ui/DeckPage.h"
#include "app/ui/EmptyState.h"
#include "app/ui/LibraryFigures.h"
#include "app/ui/LibraryPage.h"
#include "app/ui/NoteList.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/Sidebar.h"
#include "app/ui/SidebarRow.h"
#include "app/ui/TodayPage.h"

#include "support/QtPrinters.h"

#include <QMenu>
#include <QTest>

namespace {

using PagesTest = WindowTest;

// Collects action labels in menu order, skipping separators, so comparisons ignore how the menu is
// grouped.
QStringList actionTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts.append(action->text());
    return texts;
}

TEST_F(PagesTest, TodayWelcomesAnEmptyLibraryAndKeepsTheWelcomeUntilTheFirstNote) {
    auto view = openView();
    TodayPage* today = view->todayPage();
    EXPECT_EQ(today->dateText(), QStringLiteral("giovedì 11 dicembre"));
    EXPECT_EQ(today->title(), QStringLiteral("Fai spazio a ciò\nche vuoi ricordare."));
    EXPECT_EQ(today->subtitle(),
              QStringLiteral("Crea le tue flashcard. Quenda trova il momento\ngiusto per tornarci sopra."));
    EXPECT_TRUE(today->showsBrandImage());
    EXPECT_TRUE(today->showsOnboarding());

    // With no decks, the onboarding's first-deck button opens the deck editor.
    QTest::mouseClick(today->firstDeckButton(), Qt::LeftButton);
    EXPECT_TRUE(view->showingDeckEditor());

    // A deck with no notes keeps the welcome title and image but drops onboarding. The banner
    // shows the resting message, and the start button is hidden because no card is ready.
    const Deck deck = addDeck();
    view->select(NavigationItem::today());
    EXPECT_EQ(today->title(), QStringLiteral("Fai spazio a ciò\nche vuoi ricordare."));
    EXPECT_TRUE(today->showsBrandImage());
    EXPECT_FALSE(today->showsOnboarding());
    EXPECT_EQ(today->bannerTitle(), QStringLiteral("Puoi prenderti una pausa."));
    EXPECT_EQ(today->bannerDetail(), QStringLiteral("Aggiungi nuove idee alla tua libreria, quando vuoi."));
    EXPECT_FALSE(today->startButton()->isVisible());

    // The first note switches the title and subtitle and hides the welcome image.
    addNote(deck);
    view->select(NavigationItem::today());
    EXPECT_EQ(today->title(), QStringLiteral("Un’idea alla volta."));
    EXPECT_EQ(today->subtitle(), QStringLiteral("Un piccolo ripasso oggi. Qualcosa in più che resta domani."));
    EXPECT_FALSE(today->showsBrandImage());
}

TEST_F(PagesTest, TheExampleDeckButtonAddsTheSampleAndIsDisabledWhileTheModelWorks) {
    auto view = openView();
    QuendaButton* example = view->todayPage()->exampleDeckButton();
    // The button starts asynchronous model work. Being disabled is checked right after the click,
    // before waiting, so it is disabled within the same turn.
    QTest::mouseClick(example, Qt::LeftButton);
    EXPECT_TRUE(model.isWorking());
    EXPECT_FALSE(example->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !model.isWorking(); }));
    // Once the work ends there is exactly one deck, the sample one, and onboarding is gone.
    ASSERT_EQ(model.library().decks.size(), 1);
    EXPECT_EQ(model.library().decks[0].name, QStringLiteral("Piccole scoperte"));
    EXPECT_FALSE(view->todayPage()->showsOnboarding());
}

TEST_F(PagesTest, TheStudyBannerCountsReadyCardsAndStartsAReviewOfAllDecks) {
    auto view = openView();
    const Deck deck = addDeck();
    addNote(deck, QStringLiteral("Prima"));
    view->select(NavigationItem::today());
    TodayPage* today = view->todayPage();
    EXPECT_EQ(today->bannerEyebrow(), QStringLiteral("IL PROSSIMO PICCOLO PASSO"));
    // The count takes the singular form at one ready card.
    EXPECT_EQ(today->bannerTitle(), QStringLiteral("1 carta ti aspetta."));
    EXPECT_EQ(today->bannerDetail(), QStringLiteral("Ritagliati un momento. Al resto pensa Quenda."));
    addNote(deck, QStringLiteral("Seconda"), NoteKind::reversed);
    EXPECT_EQ(today->bannerTitle(), QStringLiteral("2 carte ti aspettano.")); // one card per note at a time
    EXPECT_EQ(today->metricValues(), QStringList({"0", "0", "3"}));

    // Starting from the today page opens a review with no deck ID, meaning all decks.
    QTest::mouseClick(today->startButton(), Qt::LeftButton);
    EXPECT_EQ(view->detail(), RootView::Detail::review);
    EXPECT_FALSE(view->reviewDeckID().has_value());
}

TEST_F(PagesTest, AfterTheLastReadyCardTheBannerNamesTheNextReview) {
    auto view = openView();
    const Deck deck = addDeck();
    addNote(deck);
    view->select(NavigationItem::today());
    // Rating the only queued card good leaves nothing ready, so the banner switches to the pace
    // eyebrow and names when the next review falls due.
    ASSERT_TRUE(act(model.review(model.queue().value(0), ReviewRating::good)));
    TodayPage* today = view->todayPage();
    EXPECT_EQ(today->bannerEyebrow(), QStringLiteral("IL TUO RITMO"));
    EXPECT_EQ(today->bannerTitle(), QStringLiteral("Puoi prenderti una pausa."));
    EXPECT_EQ(today->bannerDetail(), QStringLiteral("Prossimo ripasso tra 10 minuti."));
    EXPECT_FALSE(today->startButton()->isVisible());
    EXPECT_EQ(today->metricValues(), QStringList({"1", "0", "0"}));
}

// The badge is absent, not zero, both with no decks and with an empty deck.
TEST_F(PagesTest, TheTodayBadgeShowsTheExactReadyCountAndNothingAtZero) {
    auto view = openView();
    SidebarRow* today = view->sidebar()->todayRow();
    EXPECT_FALSE(today->badge().has_value());
    const Deck deck = addDeck();
    EXPECT_FALSE(today->badge().has_value());
    for (int i = 0; i < 3; ++i)
        addNote(deck, QStringLiteral("Domanda %1").arg(i));
    EXPECT_EQ(today->badge(), 3);
    const Note paused = model.library().notes.value(0);
    // Suspending one of the three notes lowers the badge by exactly one.
    ASSERT_TRUE(act(model.toggleSuspended(paused)));
    EXPECT_EQ(today->badge(), 2);
}

TEST_F(PagesTest, ADeckWithoutReadyCardsOffersNoReviewAndGoesAtItsOwnPace) {
    auto view = openView();
    const Deck deck = addDeck(QStringLiteral("Storia"), QStringLiteral("Date e imperi"));
    DeckPage* page = view->deckPage();
    EXPECT_EQ(page->name(), QStringLiteral("Storia"));
    EXPECT_EQ(page->subtitle(), QStringLiteral("Date e imperi"));
    // An empty deck shows zero counts and an empty state, and offers no review.
    EXPECT_EQ(page->countsText(), QStringLiteral("0 contenuti · 0 carte"));
    EXPECT_FALSE(page->reviewButton()->isVisible());
    ASSERT_NE(page->emptyState(), nullptr);
    EXPECT_EQ(page->emptyState()->title(), QStringLiteral("Dai forma alla prima idea"));
    EXPECT_TRUE(page->createCardButton()->isVisible());
    // The empty state's create button opens the note editor.
    QTest::mouseClick(page->createCardButton(), Qt::LeftButton);
    EXPECT_TRUE(view->showingNoteEditor());

    // A reversed note counts as one item with two cards, yet the review button offers one card,
    // one per note at a time.
    const Note note = addNote(deck, QStringLiteral("Domanda"), NoteKind::reversed);
    EXPECT_EQ(page->countsText(), QStringLiteral("1 contenuto · 2 carte"));
    EXPECT_EQ(page->reviewButton()->text(), QStringLiteral("Ripassa 1 carta"));
    EXPECT_TRUE(page->reviewButton()->isVisible());
    QTest::mouseClick(page->reviewButton(), Qt::LeftButton);
    EXPECT_EQ(view->reviewDeckID(), deck.id);
    // The review is closed so the next steps act on the deck page again.
    view->closeReview();

    // With every card of the note suspended the review button disappears. The library card shows
    // its own-pace text instead of a ready count, while the card count still includes suspended
    // cards.
    ASSERT_TRUE(act(model.toggleSuspended(note)));
    EXPECT_FALSE(page->reviewButton()->isVisible());
    view->select(NavigationItem::library());
    const DeckCard* card = view->libraryPage()->deckGrid()->cards().value(0);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->readyText(), QStringLiteral("Al tuo ritmo"));
    EXPECT_EQ(card->countText(), QStringLiteral("2 carte"));
    EXPECT_EQ(card->detailText(), QStringLiteral("Date e imperi"));
}

TEST_F(PagesTest, DeckCardsDescribeCountsWithTheRightPluralForms) {
    auto view = openView();
    const Deck deck = addDeck(QStringLiteral("Lingue"));
    addNote(deck);
    view->select(NavigationItem::library());
    const DeckCard* card = view->libraryPage()->deckGrid()->cards().value(0);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->detailText(), QStringLiteral("1 carta nella tua raccolta"));
    EXPECT_EQ(card->countText(), QStringLiteral("1 carta"));
    EXPECT_EQ(card->readyText(), QStringLiteral("1 pronta"));
    addNote(deck, QStringLiteral("Altra"));
    // The card is read again from the grid after the change instead of reusing the earlier
    // pointer.
    card = view->libraryPage()->deckGrid()->cards().value(0);
    EXPECT_EQ(card->detailText(), QStringLiteral("2 carte nella tua raccolta"));
    EXPECT_EQ(card->readyText(), QStringLiteral("2 pronte"));
}

TEST_F(PagesTest, APausedNoteIsMarkedDimmedAndOffersToResume) {
    auto view = openView();
    const Deck deck = addDeck();
    const Note note = addNote(deck, QStringLiteral("Domanda"), NoteKind::basic, {"storia", "date"});
    NoteList* list = view->deckPage()->noteList();
    ASSERT_EQ(list->count(), 1);
    // The detail joins the note kind label and each tag with " · ".
    EXPECT_EQ(list->detailText(0), QStringLiteral("Domanda e risposta · storia · date"));
    QMenu* menu = list->openMenu(0);
    EXPECT_EQ(actionTexts(menu), QStringList({"Modifica", "Metti in pausa", "Elimina…"}));
    // The second action pauses the note; the change runs as model work, so the test waits for it.
    menu->actions().value(1)->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return !model.isWorking(); }));

    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->isPaused(0));
    // A paused note keeps its row and gets a paused marker appended to its detail.
    EXPECT_EQ(list->detailText(0), QStringLiteral("Domanda e risposta · storia · date · In pausa"));
    menu = list->openMenu(0);
    EXPECT_EQ(actionTexts(menu), QStringList({"Modifica", "Riprendi il ripasso", "Elimina…"}));
    // The first action opens the editor on the note as the library now holds it.
    menu->actions().value(0)->trigger();
    menu->close();
    EXPECT_EQ(view->editingNote(), model.library().notes.value(0));
}

TEST_F(PagesTest, ANoteIsPausedOnlyWhenItHasCardsAndEveryOneIsSuspended) {
    const Uuid deckID = Uuid::createRandom();
    // Helpers build notes and cards in one shared deck, with each card tied to its owner by
    // noteID.
    auto note = [&] { return Note{.id = Uuid::createRandom(), .deckID = deckID, .front = "f", .back = "b"}; };
    auto card = [&](const Note& owner, bool suspended) {
        Flashcard result{.id = Uuid::createRandom(), .noteID = owner.id, .deckID = deckID};
        result.isSuspended = suspended;
        return result;
    };
    const Note withoutCards = note(), allSuspended = note(), someSuspended = note(), noneSuspended = note();
    LibrarySnapshot library;
    library.notes = {withoutCards, allSuspended, someSuspended, noneSuspended};
    library.cards = {card(allSuspended, true), card(allSuspended, true), card(someSuspended, true),
                     card(someSuspended, false), card(noneSuspended, false)};
    // Only the note whose cards exist and are all suspended counts as paused. A note with no cards
    // is excluded, and so is one with mixed cards.
    EXPECT_EQ(LibraryFigures::pausedNoteIDs(library), QSet<Uuid>{allSuspended.id});
}

TEST_F(PagesTest, ADeckSearchWithoutMatchesSaysSo) {
    auto view = openView();
    const Deck deck = addDeck();
    addNote(deck, QStringLiteral("Capitale del Giappone"));
    // The lowercase query still matches the capitalised text, so the search ignores case.
    model.setSearch(QStringLiteral("giappone"));
    EXPECT_EQ(view->deckPage()->noteList()->count(), 1);
    EXPECT_EQ(view->deckPage()->emptyState(), nullptr);
    // With no match the empty state says nothing was found and hides the create button, unlike an
    // empty deck.
    model.setSearch(QStringLiteral("Francia"));
    ASSERT_NE(view->deckPage()->emptyState(), nullptr);
    EXPECT_EQ(view->deckPage()->emptyState()->title(), QStringLiteral("Nessuna carta trovata"));
    EXPECT_FALSE(view->deckPage()->createCardButton()->isVisible());
}

} // namespace

/*
 * Window tests for deleting a note or a deck. Each test opens the view from the shared WindowTest
 * fixture and fills the model's library with a deck and notes. It then starts the deletion through
 * a menu action or a request method on the view and answers the alert that opens. Afterwards it
 * checks the view's pending-deletion state and the library. The deletion itself runs as model work
 * after the alert closes, so each test waits on isWorking before it reads the library.
 */
#include "WindowFixture.h"

#include "app/ui/DeckEditor.h"
#include "app/ui/DeckPage.h"
#include "app/ui/NoteList.h"
#include "app/ui/Toast.h"

#include "support/QtPrinters.h"

#include <QMenu>
#include <QTest>

namespace {

using DeletionTest = WindowTest;

// Returns the first action of the menu whose text matches exactly, or null when no label matches.
QAction* action(QMenu* menu, const QString& text) {
    for (QAction* candidate : menu->actions())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

TEST_F(DeletionTest, DeletingANoteThroughTheAlertClosesItAtOnceAndTheModelDeletes) {
    auto view = openView();
    const Deck deck = addDeck();
    const Note kept = addNote(deck, QStringLiteral("Resta"));
    const Note doomed = addNote(deck, QStringLiteral("Va via"));
    NoteList* list = view->deckPage()->noteList();
    // Row 0 holds the note added last. The assertion pins that order, so the menu opened on row 0
    // below acts on doomed and leaves kept alone.
    ASSERT_EQ(list->note(0).id, doomed.id);

    QMenu* menu = list->openMenu(0);
    action(menu, QStringLiteral("Elimina…"))->trigger();
    menu->close();
    // The alert is found through the view's open dialog rather than the menu. The cast fails and
    // leaves null when the dialog is not a message box.
    auto* alert = qobject_cast<QMessageBox*>(view->openDialog());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Eliminare questa carta?"));
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("Verranno eliminati anche gli esercizi collegati e il loro storico di ripasso."));
    // While the alert is up, the view remembers which note it is about; confirming must act on
    // that note.
    EXPECT_EQ(view->deletingNote(), doomed);

    QTest::mouseClick(alertButton(alert, QStringLiteral("Elimina")), Qt::LeftButton);
    // These checks run right after the click and before any wait. The alert and the pending note
    // are cleared at once, while the model is still deleting.
    EXPECT_FALSE(alert->isVisible());
    EXPECT_FALSE(view->deletingNote().has_value());
    EXPECT_EQ(view->openDialog(), nullptr);
    EXPECT_TRUE(model.isWorking()); // the deletion runs in the model, after the alert has gone

    ASSERT_TRUE(waitUntil([&] { return !model.isWorking(); }));
    ASSERT_EQ(model.library().notes.size(), 1);
    EXPECT_EQ(model.library().notes[0].id, kept.id);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(view->toast()->text(), QStringLiteral("Carta eliminata"));
    EXPECT_TRUE(view->toast()->isVisible());
    // Advancing the test clock by 3 lets the toast's timeout pass, after which its text is empty.
    clock.advance(3);
    EXPECT_TRUE(view->toast()->text().isEmpty());
}

// Covers both ways out of an alert: the Annulla button for the note and the Escape key for the
// deck.
TEST_F(DeletionTest, CancellingEitherAlertDeletesNothing) {
    auto view = openView();
    const Deck deck = addDeck();
    const Note note = addNote(deck);
    view->requestDeleteNote(note);
    QTest::mouseClick(alertButton(view->openDialog(), QStringLiteral("Annulla")), Qt::LeftButton);
    EXPECT_FALSE(view->deletingNote().has_value());
    view->requestDeleteDeck(deck);
    QTest::keyClick(view->openDialog(), Qt::Key_Escape);
    EXPECT_FALSE(view->deletingDeck().has_value());
    // Flushing the event queue gives any deletion that was wrongly queued a chance to start.
    // isWorking being false afterwards shows that none was.
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.isWorking());
    EXPECT_EQ(model.library().notes.size(), 1);
    EXPECT_EQ(model.library().decks.size(), 1);
}

TEST_F(DeletionTest, TheDeckMenuDeletesTheDeckThroughItsAlertAndShowsTheLibrary) {
    auto view = openView();
    const Deck deck = addDeck();
    addNote(deck);
    DeckPage* page = view->deckPage();
    EXPECT_EQ(page->deck(), deck);
    QStringList texts;
    // Separators are skipped, so only the labels of the commands are compared, in menu order.
    for (QAction* entry : page->deckMenu()->actions())
        if (!entry->isSeparator())
            texts.append(entry->text());
    EXPECT_EQ(texts, QStringList({"Modifica mazzo", "Condividi file Quenda…", "Esporta CSV…", "Elimina mazzo…"}));

    action(page->deckMenu(), QStringLiteral("Modifica mazzo"))->trigger();
    EXPECT_EQ(view->editingDeck(), deck);
    // Closing the deck editor without saving leaves no dialog open, so the next menu action gets a
    // clean start.
    view->deckEditor()->reject();

    action(page->deckMenu(), QStringLiteral("Elimina mazzo…"))->trigger();
    QDialog* alert = view->openDialog();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Eliminare il mazzo?"));
    QTest::mouseClick(alertButton(alert, QStringLiteral("Elimina mazzo")), Qt::LeftButton);
    EXPECT_FALSE(alert->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !model.isWorking(); }));
    EXPECT_TRUE(model.library().decks.isEmpty());
    // Deleting the deck also removes the note it held, and the selection falls back to the
    // library.
    EXPECT_TRUE(model.library().notes.isEmpty());
    EXPECT_EQ(model.selection(), NavigationItem::library());
}

} // namespace

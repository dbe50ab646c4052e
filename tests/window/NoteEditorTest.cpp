/*
 * Tests of the note editor sheet: which deck and kind a new note gets, switching sides with Ctrl+1
 * and Ctrl+2, tag splitting, cloze numbering, save-and-add, the unsaved-changes alert, edits to
 * stored notes, the preview, refused drafts, store failures and keyboard and accessibility reach.
 * Each test opens the sheet with the fixture's open(), writes with type() as keystrokes and closes
 * it with reject, done or a button. closed() then waits both for the sheet to go and for the view
 * to stop reporting it. Results are read from editor->state() and from model.library(). Tests that
 * loop open a fresh editor on each pass and hold the old one in a QPointer, which becomes null if
 * the sheet is deleted.
 */
#include "NoteEditorFixture.h"

#include "app/services/RichEditorSession.h"
#include "app/ui/CardContentView.h"
#include "app/ui/DeckSelectionPopover.h"
#include "app/ui/EditorToolButton.h"
#include "app/ui/EditorToolbar.h"
#include "app/ui/NotePreview.h"
#include "app/ui/NoteSideTabs.h"
#include "app/ui/QuendaDeckSelector.h"
#include "app/ui/QuendaSegmentedControl.h"

#include "support/QtPrinters.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QSet>

#include <algorithm>

namespace {

TEST_F(NoteEditorTest, ANewNoteGoesIntoTheSelectedDeckElseTheFirstOne) {
    addDeck(QStringLiteral("Storia"));
    const Deck second = addDeck(QStringLiteral("Lingue"));
    // The library's first deck, which a new note falls back to.
    const Uuid first = model.library().decks.constFirst().id;
    // Today is not a deck, so the new note goes into the first deck.
    view->select(NavigationItem::today());
    NoteEditor* editor = open();
    // The sheet opens 900 pixels wide.
    EXPECT_EQ(editor->width(), 900);
    EXPECT_EQ(editor->state().deckID, first);
    EXPECT_EQ(editor->deckSelector()->selection(), first);
    EXPECT_EQ(editor->state().kind, NoteKind::basic);
    EXPECT_TRUE(editor->kindControl()->isEnabled());
    EXPECT_EQ(editor->kindControl()->toolTip(), QStringLiteral("Scegli come vuoi esercitarti"));
    // For a new note the advice line and the old-image line are hidden and the save-and-add button
    // exists.
    EXPECT_TRUE(editor->adviceLine()->isHidden());
    EXPECT_NE(editor->saveAndAddButton(), nullptr);
    EXPECT_TRUE(editor->legacyImageLine()->isHidden());
    editor->reject();
    ASSERT_TRUE(closed(editor));

    // With a deck selected, a new note defaults to that deck instead.
    view->select(NavigationItem::deck(second.id));
    editor = open();
    EXPECT_EQ(editor->state().deckID, second.id);
}

TEST_F(NoteEditorTest, TheFrontEditorTakesTheFocusAndTheShortcutsChooseTheSide) {
    addDeck();
    NoteEditor* editor = open();
    // Waits for the focus, which may reach the front text view only after the sheet is shown.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == textView(editor, EditorSide::front); }));
    EXPECT_EQ(editor->sideTabs()->hint()->text(), QStringLiteral("Ctrl+1 · Domanda"));
    EXPECT_TRUE(editor->sideEditor(EditorSide::front)->showsPlaceholder());
    EXPECT_EQ(editor->sideEditor(EditorSide::front)->placeholder()->text(), QStringLiteral("Che cosa vuoi ricordare?"));

    // The shortcut is sent to the focused text view, so it works from inside the editor.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(editor->activeSide(), EditorSide::back);
    EXPECT_EQ(QApplication::focusWidget(), textView(editor, EditorSide::back));
    EXPECT_EQ(editor->sideTabs()->hint()->text(), QStringLiteral("Ctrl+2 · Risposta"));
    EXPECT_TRUE(editor->sideTabs()->tab(EditorSide::back)->isChecked());
    EXPECT_FALSE(editor->sideEditor(EditorSide::front)->isEnabled()); // only the active side is editable
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Roma"));
    EXPECT_EQ(sideText(editor, EditorSide::back), QStringLiteral("Roma"));
    EXPECT_FALSE(editor->sideEditor(EditorSide::back)->showsPlaceholder());

    // Ctrl+1 goes back to the front side and focuses its text view.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(editor->activeSide(), EditorSide::front);
    EXPECT_EQ(QApplication::focusWidget(), textView(editor, EditorSide::front));

    // Switching to cloze renames both tabs, changes the front placeholder and shows the cloze row.
    setKind(editor, NoteKind::cloze);
    EXPECT_EQ(editor->sideTabs()->tab(EditorSide::front)->text(), QStringLiteral("Testo da completare"));
    EXPECT_EQ(editor->sideTabs()->tab(EditorSide::back)->text(), QStringLiteral("Spiegazione"));
    EXPECT_EQ(editor->sideEditor(EditorSide::front)->placeholder()->text(),
              QStringLiteral("Scrivi il testo, poi nascondi le parole da ricordare."));
    EXPECT_FALSE(editor->clozeRow()->isHidden());
}

TEST_F(NoteEditorTest, TagsAreSplitAtCommasTrimmedAndOtherwiseKeptAsTyped) {
    const struct {
        QString typed;
        QStringList tags;
    } cases[] = {
        {QStringLiteral(" esame, , capitolo 1 ,,"), {QStringLiteral("esame"), QStringLiteral("capitolo 1")}},
        {QStringLiteral("b,a,b"), {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("Esame,\n esame\t"), {QStringLiteral("Esame"), QStringLiteral("esame")}},
        {QStringLiteral(" , "), {}},
    };
    // The typed string is printed on failure so that the failing case can be seen.
    for (const auto& c : cases)
        EXPECT_EQ(NoteEditorState::splitTags(c.typed), c.tags) << c.typed.toStdString();

    // The same rule on the way to the store.
    addDeck();
    NoteEditor* editor = open();
    type(editor, EditorSide::front, QStringLiteral("Capitale d'Italia"));
    type(editor, EditorSide::back, QStringLiteral("Roma"));
    // The first case's input typed into the sheet is stored split exactly as splitTags splits it.
    QTest::keyClicks(editor->tagsField(), cases[0].typed);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(closed(editor));
    ASSERT_EQ(model.library().notes.size(), 1);
    EXPECT_EQ(model.library().notes[0].tags, cases[0].tags);
    EXPECT_EQ(model.library().notes[0].front, QStringLiteral("Capitale d'Italia"));
    // The stored note keeps a front document next to its plain front text.
    ASSERT_TRUE(model.library().notes[0].frontDocument.has_value());
}

TEST_F(NoteEditorTest, CreaClozeNumbersOneAboveTheHighestInUse) {
    // The text uses c1 and c3; a new cloze takes 4, one above the highest, even though 2 is free.
    const QString start = QStringLiteral("{{c1::Roma}} e {{c3::Parigi}} sono capitali");
    const struct {
        int selectionStart; // where "capitali" starts, or -1 for a caret at the end
        QString expected;
    } cases[] = {
        {int(start.indexOf(QStringLiteral("capitali"))),
         QStringLiteral("{{c1::Roma}} e {{c3::Parigi}} sono {{c4::capitali}}")},
        {-1, start + QStringLiteral("{{c4::parola}}")},
    };
    addDeck();
    for (const auto& c : cases) {
        NoteEditor* editor = open();
        setKind(editor, NoteKind::cloze);
        type(editor, EditorSide::front, start);
        // Selects from where "capitali" starts to the end of the text, a length of size minus
        // start.
        if (c.selectionStart >= 0)
            textView(editor, EditorSide::front)->select(c.selectionStart, int(start.size()) - c.selectionStart);
        QTest::mouseClick(editor->clozeButton(), Qt::LeftButton);
        EXPECT_EQ(sideText(editor, EditorSide::front), c.expected);
        // What is inside the new cloze is selected, ready to be typed over.
        EXPECT_EQ(editor->session(EditorSide::front).state().selectedText,
                  c.selectionStart >= 0 ? QStringLiteral("capitali") : QStringLiteral("parola"));

        // The cloze button is off on the back side, and off in the preview even with the front
        // side chosen.
        editor->selectSide(EditorSide::back);
        EXPECT_FALSE(editor->clozeButton()->isEnabled());
        editor->setShowingPreview(true);
        editor->selectSide(EditorSide::front);
        EXPECT_FALSE(editor->clozeButton()->isEnabled());
        // The QPointer lets closed() see the sheet deleted after done.
        QPointer<NoteEditor> gone = editor;
        editor->done(QDialog::Rejected);
        ASSERT_TRUE(closed(gone));
    }
}

TEST_F(NoteEditorTest, SaveAndAddKeepsKindDeckAndTagsButEmptiesBothSides) {
    addDeck(QStringLiteral("Storia"));
    const Deck languages = addDeck(QStringLiteral("Lingue"));
    NoteEditor* editor = open();
    // Kind, deck and tags are all set away from their defaults, so keeping them can be checked.
    setKind(editor, NoteKind::reversed);
    editor->deckSelector()->setSelection(languages.id);
    QTest::keyClicks(editor->tagsField(), QStringLiteral("inglese, saluti"));
    type(editor, EditorSide::front, QStringLiteral("ciao"));
    type(editor, EditorSide::back, QStringLiteral("hello"));

    QTest::mouseClick(editor->saveAndAddButton(), Qt::LeftButton);
    // Waits until the note is stored and the model is no longer working.
    ASSERT_TRUE(waitUntil([&] { return model.library().notes.size() == 1 && !model.isWorking(); }));
    const Note stored = model.library().notes[0];
    EXPECT_EQ(stored.kind, NoteKind::reversed);
    EXPECT_EQ(stored.deckID, languages.id);
    EXPECT_EQ(stored.tags, QStringList({QStringLiteral("inglese"), QStringLiteral("saluti")}));
    EXPECT_EQ(stored.front, QStringLiteral("ciao"));
    EXPECT_EQ(stored.back, QStringLiteral("hello"));
    // A reversed note gives two cards.
    EXPECT_EQ(model.library().cards.size(), 2);

    // After save-and-add the sheet stays open with kind, deck and tags unchanged, both sides empty
    // and the focus back on the front.
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->state().kind, NoteKind::reversed);
    EXPECT_EQ(editor->kindControl()->selection(), QVariant(int(NoteKind::reversed)));
    EXPECT_EQ(editor->state().deckID, languages.id);
    EXPECT_EQ(editor->tagsField()->text(), QStringLiteral("inglese, saluti"));
    EXPECT_EQ(sideText(editor, EditorSide::front), QString());
    EXPECT_EQ(sideText(editor, EditorSide::back), QString());
    EXPECT_TRUE(textView(editor, EditorSide::back)->toPlainText().isEmpty());
    EXPECT_EQ(editor->activeSide(), EditorSide::front);
    EXPECT_EQ(QApplication::focusWidget(), textView(editor, EditorSide::front));

    // The next note is a new one, not the first stored again.
    type(editor, EditorSide::front, QStringLiteral("grazie"));
    type(editor, EditorSide::back, QStringLiteral("thanks"));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(closed(editor));
    // The second save adds a note, so there are two.
    EXPECT_EQ(model.library().notes.size(), 2);
}

TEST_F(NoteEditorTest, ClosingAsksFirstOnlyWhenSomethingWasWritten) {
    addDeck();
    NoteEditor* editor = open();
    // A sheet with nothing written closes at the first click, with no alert.
    QTest::mouseClick(editor->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(closed(editor)); // untouched: closes at once

    // Each edit touches one field only; any of them counts as an unsaved change.
    const std::function<void(NoteEditor*)> edits[] = {
        [](NoteEditor* e) { type(e, EditorSide::front, QStringLiteral("x")); },
        [](NoteEditor* e) { type(e, EditorSide::back, QStringLiteral("x")); },
        [](NoteEditor* e) { QTest::keyClicks(e->tagsField(), QStringLiteral("x")); },
    };
    for (const auto& edit : edits) {
        editor = open();
        edit(editor);
        EXPECT_TRUE(editor->hasUnsavedChanges());
        // With changes, Cancel opens the discard alert instead of closing.
        QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
        ASSERT_NE(editor->discardAlert(), nullptr);
        EXPECT_EQ(editor->discardAlert()->windowTitle(), QStringLiteral("Vuoi conservare le modifiche?"));
        EXPECT_EQ(editor->discardAlert()->informativeText(),
                  QStringLiteral("La carta contiene modifiche che non hai ancora salvato."));
        // Choosing to discard closes the sheet without storing; after all three passes the library
        // still has no notes.
        QTest::mouseClick(alertButton(editor->discardAlert(), QStringLiteral("Scarta modifiche")), Qt::LeftButton);
        ASSERT_TRUE(closed(editor));
    }
    EXPECT_TRUE(model.library().notes.isEmpty());
}

TEST_F(NoteEditorTest, TheUnsavedChangesAlertCanKeepWritingOrSave) {
    addDeck();
    NoteEditor* editor = open();
    type(editor, EditorSide::front, QStringLiteral("Domanda"));
    type(editor, EditorSide::back, QStringLiteral("Risposta"));

    QTest::keyClick(textView(editor, EditorSide::back), Qt::Key_Escape); // Escape asks as "Annulla" does
    ASSERT_NE(editor->discardAlert(), nullptr);
    editor->tagsField()->setFocus(); // wherever the focus went meanwhile, writing goes on in the editor
    QTest::mouseClick(alertButton(editor->discardAlert(), QStringLiteral("Continua a scrivere")), Qt::LeftButton);
    // Continuing returns the focus to the back text view, the side being written, and the alert is
    // gone.
    ASSERT_TRUE(waitUntil([&] { return editor->focusWidget() == textView(editor, EditorSide::back); }));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->discardAlert(), nullptr);

    QTest::mouseClick(editor->closeButton(), Qt::LeftButton);
    ASSERT_NE(editor->discardAlert(), nullptr);
    // Saving from the alert stores the note and closes the sheet.
    QTest::mouseClick(alertButton(editor->discardAlert(), QStringLiteral("Salva carta")), Qt::LeftButton);
    ASSERT_TRUE(closed(editor));
    ASSERT_EQ(model.library().notes.size(), 1);
    EXPECT_EQ(model.library().notes[0].front, QStringLiteral("Domanda"));
}

TEST_F(NoteEditorTest, AnExistingNoteChangesOnlyWhenItsContentDeckTagsOrImageDo) {
    const Deck deck = addDeck(QStringLiteral("Storia"));
    const Deck other = addDeck(QStringLiteral("Lingue"));
    // The note is stored with its front as plain text and with tags a and b.
    Note note =
        existingNote(deck, NoteKind::basic, QStringLiteral("**Capitale**"), {QStringLiteral("a"), QStringLiteral("b")});
    const struct {
        const char* what;
        std::function<void(NoteEditor*)> edit;
        bool changed;
    } cases[] = {
        {"nothing", [](NoteEditor*) {}, false},
        {"tag spacing", [](NoteEditor* e) { e->tagsField()->setText(QStringLiteral(" a ,b,")); }, false},
        {"tag order", [](NoteEditor* e) { e->tagsField()->setText(QStringLiteral("b, a")); }, true},
        {"deck", [&](NoteEditor* e) { e->deckSelector()->setSelection(other.id); }, true},
        {"front", [](NoteEditor* e) { type(e, EditorSide::front, QStringLiteral("!")); }, true},
    };
    for (const auto& c : cases) {
        // Opening on a stored note makes the view report it as the note being edited.
        NoteEditor* editor = open(note);
        EXPECT_EQ(view->editingNote(), note);
        // A note stored as plain text reads as inline Markdown: the same note, not a change.
        EXPECT_EQ(sideText(editor, EditorSide::front), QStringLiteral("Capitale")) << c.what;
        c.edit(editor);
        EXPECT_EQ(editor->hasUnsavedChanges(), c.changed) << c.what;
        QPointer<NoteEditor> gone = editor;
        editor->done(QDialog::Rejected);
        ASSERT_TRUE(closed(gone));
    }
}

// Opening a stored note keeps its kind and replaces the new-note extras with an advice line.
TEST_F(NoteEditorTest, AnExistingNoteKeepsItsKindAndSaysWhatMayChange) {
    const Deck deck = addDeck();
    const Note cloze = existingNote(deck, NoteKind::cloze, QStringLiteral("La capitale è {{c1::Roma}}"));
    const Note basic = existingNote(deck, NoteKind::basic, QStringLiteral("Domanda"));

    NoteEditor* editor = open(basic);
    EXPECT_EQ(editor->adviceLine()->text(),
              QStringLiteral("Testo, stile e mazzo possono cambiare senza perdere i progressi."));
    // Editing a stored note has no save-and-add button.
    EXPECT_EQ(editor->saveAndAddButton(), nullptr);
    editor->done(QDialog::Rejected);
    ASSERT_TRUE(closed(editor));

    editor = open(cloze);
    // The kind control is off for a stored note, and clicking another option leaves the kind
    // cloze.
    EXPECT_FALSE(editor->kindControl()->isEnabled());
    EXPECT_EQ(editor->kindControl()->toolTip(), QStringLiteral("Il tipo resta invariato per conservare i progressi."));
    EXPECT_FALSE(editor->adviceLine()->isHidden());
    EXPECT_EQ(editor->adviceLine()->text(), QStringLiteral("Mantieni i numeri delle cloze esistenti: testo e stile "
                                                           "possono cambiare senza perdere i progressi."));
    QTest::mouseClick(editor->kindControl()->optionButton(int(NoteKind::basic)), Qt::LeftButton);
    EXPECT_EQ(editor->state().kind, NoteKind::cloze);

    Uuid cardID;
    // Records a card id of the cloze note as stored before the edit.
    for (const Flashcard& card : model.library().cards)
        if (card.noteID == cloze.id)
            cardID = card.id;
    // Appending a c2 cloze adds one card on save while the c1 card keeps its id.
    type(editor, EditorSide::front, QStringLiteral(", in {{c2::Italia}}"));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(closed(editor));
    const Note* stored = nullptr;
    for (const Note& n : model.library().notes)
        if (n.id == cloze.id)
            stored = &n;
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->kind, NoteKind::cloze);
    EXPECT_EQ(stored->front, QStringLiteral("La capitale è {{c1::Roma}}, in {{c2::Italia}}"));
    // Saving keeps the note's creation time.
    EXPECT_EQ(stored->createdAt, cloze.createdAt);
    QList<Uuid> clozeCards;
    for (const Flashcard& card : model.library().cards)
        if (card.noteID == cloze.id)
            clozeCards.append(card.id);
    EXPECT_EQ(clozeCards.size(), 2);
    EXPECT_TRUE(clozeCards.contains(cardID)); // the first card keeps its identity and progress
}

TEST_F(NoteEditorTest, ThePreviewShowsTheFirstCardSideBySide) {
    addDeck();
    NoteEditor* editor = open();
    setKind(editor, NoteKind::cloze);
    type(editor, EditorSide::front, QStringLiteral("Capitale: {{c1::Roma}}"));
    type(editor, EditorSide::back, QStringLiteral("Dal 1871"));
    editor->selectSide(EditorSide::front);

    // Preview relabels its button, turns off the toolbar and the side editor and changes the tab
    // hint.
    QTest::mouseClick(editor->previewButton(), Qt::LeftButton);
    ASSERT_TRUE(editor->showingPreview());
    EXPECT_EQ(editor->previewButton()->text(), QStringLiteral("Scrivi"));
    EXPECT_FALSE(editor->toolbarSlot()->isEnabled());
    EXPECT_FALSE(editor->sideEditor(EditorSide::front)->isEnabled());
    EXPECT_EQ(editor->sideTabs()->hint()->text(), QStringLiteral("Come apparirà nel ripasso"));
    EXPECT_EQ(editor->sideTabs()->tab(EditorSide::front)->text(), QStringLiteral("Domanda"));
    CardContentView* shown = editor->preview()->content();
    // The question side of the first card shows the cloze hidden as "[…]".
    EXPECT_EQ(shown->content().sourceText(), QStringLiteral("Capitale: […]"));
    EXPECT_TRUE(editor->preview()->emptyLine()->isHidden());

    QTest::mouseClick(editor->sideTabs()->tab(EditorSide::back), Qt::LeftButton);
    // The answer side shows the cloze filled in, then the back text after a blank line.
    EXPECT_EQ(shown->content().sourceText(), QStringLiteral("Capitale: Roma\n\nDal 1871"));

    // A draft without a card shows the side as written, or a line saying where it will appear.
    editor->setShowingPreview(false);
    // Leaving the preview gives the focus back to the back text view, the side shown last.
    EXPECT_EQ(QApplication::focusWidget(), textView(editor, EditorSide::back));
    setKind(editor, NoteKind::basic);
    editor->selectSide(EditorSide::front);
    // Ctrl+A then Delete empties the front, so the preview shows its empty-content line.
    QTest::keyClick(textView(editor, EditorSide::front), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(textView(editor, EditorSide::front), Qt::Key_Delete);
    editor->setShowingPreview(true);
    EXPECT_FALSE(editor->preview()->emptyLine()->isHidden());
    EXPECT_EQ(editor->preview()->emptyLine()->text(), QStringLiteral("Il contenuto apparirà qui."));
    editor->selectSide(EditorSide::back);
    // The back side of a basic draft is shown as written.
    EXPECT_EQ(shown->content().sourceText(), QStringLiteral("Dal 1871"));
}

TEST_F(NoteEditorTest, ADraftTheCardFactoryRefusesShowsItsMessageAndStoresNothing) {
    addDeck();
    const struct {
        NoteKind kind;
        QString front;
        QString back;
        QString message;
    } cases[] = {
        {NoteKind::cloze,
         QStringLiteral("Nessuna parola nascosta"),
         {},
         QStringLiteral("Nascondi almeno una parola, per esempio {{c1::Tokyo}}.")},
        {NoteKind::basic, QStringLiteral("Domanda"), QStringLiteral("  "), QStringLiteral("Scrivi anche la risposta.")},
        {NoteKind::reversed, QStringLiteral("   "), QStringLiteral("Risposta"),
         QStringLiteral("Scrivi il testo della domanda.")},
    };
    for (const auto& c : cases) {
        NoteEditor* editor = open();
        setKind(editor, c.kind);
        type(editor, EditorSide::front, c.front);
        type(editor, EditorSide::back, c.back);
        // Ctrl+Return saves from the text view; the refusal message appears in both
        // validationMessage and the footer, and nothing reaches the model.
        QTest::keyClick(textView(editor, EditorSide::back), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(editor->validationMessage(), c.message);
        EXPECT_EQ(editor->footerLine()->text(), c.message);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_FALSE(model.isWorking());
        QPointer<NoteEditor> gone = editor;
        editor->done(QDialog::Rejected);
        ASSERT_TRUE(closed(gone));
    }
    EXPECT_TRUE(model.library().notes.isEmpty());
}

TEST_F(NoteEditorTest, AStoreFailureKeepsTheSheetOpenWithTheTextAndTheModelsMessage) {
    const Deck deck = addDeck();
    NoteEditor* editor = open();
    // Before any error the footer shows its hint line.
    ASSERT_TRUE(editor->footerLine()->text().endsWith(QStringLiteral(" annulla nell’editor")));
    type(editor, EditorSide::front, QStringLiteral("Domanda"));
    type(editor, EditorSide::back, QStringLiteral("Risposta"));
    ASSERT_TRUE(act(model.deleteDeck(deck))); // the deck goes while the sheet is open

    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    // Waits for the message, which arrives only after the store refuses the note.
    ASSERT_TRUE(waitUntil([&] { return editor->validationMessage().has_value(); }));
    EXPECT_EQ(editor->validationMessage(), QStringLiteral("Questo elemento non è più disponibile."));
    EXPECT_EQ(editor->footerLine()->text(), *editor->validationMessage());
    EXPECT_TRUE(editor->isVisible());
    // The sheet keeps the written text so that nothing is lost.
    EXPECT_EQ(sideText(editor, EditorSide::front), QStringLiteral("Domanda"));
    EXPECT_TRUE(model.library().notes.isEmpty());
}

TEST_F(NoteEditorTest, SavingIsOffWhileTheModelWorks) {
    const Deck deck = addDeck();
    NoteEditor* editor = open();
    type(editor, EditorSide::front, QStringLiteral("Domanda"));
    type(editor, EditorSide::back, QStringLiteral("Risposta"));
    // A deck save in flight puts the model to work, which turns off both save buttons until it
    // ends.
    QFuture<bool> other = model.saveDeck(deck);
    ASSERT_TRUE(model.isWorking());
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    EXPECT_FALSE(editor->saveAndAddButton()->isEnabled());
    waitFor(other);
    EXPECT_TRUE(editor->saveButton()->isEnabled());
}

TEST_F(NoteEditorTest, AnOlderNotesImageCanBeRemoved) {
    const Deck deck = addDeck();
    Note note = existingNote(deck, NoteKind::basic, QStringLiteral("Con immagine"));
    note.imageID = QStringLiteral("0000000000000000000000000000000000000000000000000000000000000000.png");
    // The note is saved with an image reference before the sheet opens on it.
    ASSERT_TRUE(act(model.saveNote(note)));
    NoteEditor* editor = open(note);
    // A note with an image shows the old-image line.
    ASSERT_FALSE(editor->legacyImageLine()->isHidden());
    editor->setShowingPreview(true);
    EXPECT_TRUE(editor->preview()->image()->isHidden()); // a file that does not load is left out
    // Removing the image hides the line and counts as an unsaved change; after saving, the stored
    // note has no image.
    QTest::mouseClick(editor->removeImageButton(), Qt::LeftButton);
    EXPECT_TRUE(editor->legacyImageLine()->isHidden());
    EXPECT_TRUE(editor->hasUnsavedChanges());
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(closed(editor));
    EXPECT_FALSE(model.library().notes[0].imageID.has_value());
}

// Every control of the sheet, the toolbar's tools included, is reached with Tab and tells assistive
// technology what it is.
TEST_F(NoteEditorTest, TabReachesEveryControlAndEachHasAName) {
    addDeck();
    NoteEditor* editor = open();
    setKind(editor, NoteKind::cloze);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    editor->selectSide(EditorSide::front);
    QSet<QWidget*> reached;
    QWidget* start = QApplication::focusWidget();
    ASSERT_NE(start, nullptr);
    // At most 60 Tab presses, stopping when the focus returns to where it began; the bound ends
    // the loop if the cycle never gets back.
    for (int step = 0; step < 60; ++step) {
        QWidget* focused = QApplication::focusWidget();
        reached.insert(focused);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(focused);
        ASSERT_NE(accessible, nullptr);
        // Each control reached must have an accessible name; its class name is printed on failure.
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << focused->metaObject()->className();
        QTest::keyClick(focused, Qt::Key_Tab);
        if (QApplication::focusWidget() == start)
            break;
    }
    // The kind's options form one stop; the arrows move between them.
    EXPECT_TRUE(std::ranges::any_of(kAllNoteKinds, [&](NoteKind kind) {
        return reached.contains(editor->kindControl()->optionButton(int(kind)));
    }));
    // Controls that Tab must reach, followed by every tool of the toolbar.
    QList<QWidget*> expected = {
        editor->previewButton(),
        editor->closeButton(),
        editor->deckSelector()->field(),
        editor->tagsField(),
        editor->sideTabs()->tab(EditorSide::front),
        editor->sideTabs()->tab(EditorSide::back),
        textView(editor, EditorSide::front),
        editor->clozeButton(),
        editor->cancelButton(),
        editor->saveAndAddButton(),
        editor->saveButton(),
    };
    for (EditorToolButton* tool : editor->toolbar()->tools())
        expected.append(tool);
    for (QWidget* control : expected)
        EXPECT_TRUE(reached.contains(control))
            << control->metaObject()->className() << " " << control->accessibleName().toStdString();
    // The front tab is exposed as a page tab and marked selected, and the back tab is not.
    QAccessibleInterface* frontTab = QAccessible::queryAccessibleInterface(editor->sideTabs()->tab(EditorSide::front));
    EXPECT_EQ(frontTab->role(), QAccessible::PageTab);
    EXPECT_TRUE(frontTab->state().selected);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(editor->sideTabs()->tab(EditorSide::back))->state().selected);
}

} // namespace

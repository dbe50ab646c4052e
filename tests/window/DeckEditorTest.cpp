/*
 * Checks the sheet for creating and editing a deck, opened from the root view of the shared window
 * fixture. Each test opens the editor and waits until it is shown with focus in the name field. It
 * then types or clicks as a user would, saves, and reads the stored deck back from the model's
 * library. Whether a symbol or colour button counts as chosen is read from its accessibility
 * state, which is what assistive tools see.
 */
#include "app/ui/DeckEditor.h"
#include "app/ui/DeckIcon.h"
#include "app/ui/QuendaTheme.h"
#include "support/QtPrinters.h"
#include "window/WindowFixture.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTest>

namespace {

class DeckEditorTest : public WindowTest {
protected:
    /// The editor the view opened, shown and with the focus settled.
    DeckEditor* openedEditor(RootView& view) {
        // When no editor is open, the expectation fails and null is returned, so the caller's
        // ASSERT_NE stops the test.
        DeckEditor* editor = view.deckEditor();
        EXPECT_NE(editor, nullptr);
        if (editor) {
            EXPECT_TRUE(waitUntil([&] { return editor->isVisible(); }));
            EXPECT_EQ(editor->focusWidget(), editor->nameField());
        }
        return editor;
    }

    /// Presses the primary button and waits for the model to finish the save.
    void save(DeckEditor* editor) {
        // Clicking the button, rather than calling a save method, goes through its enabled state
        // as a user's click would.
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([this] { return !model.isWorking(); }));
    }

    // Reads the selected flag of the widget's accessible interface, assuming the widget has one.
    static bool selected(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->state().selected; }
};

TEST_F(DeckEditorTest, ANewDeckIsSavedTrimmedWithTheFirstSymbolAndColourAndShown) {
    auto view = openView();
    view->newDeck();
    DeckEditor* editor = openedEditor(*view);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->width(), 530);
    EXPECT_EQ(editor->saveButton()->text(), "Crea mazzo");
    EXPECT_EQ(editor->nameField()->placeholderText(), "Es. Letteratura, Giapponese, Biologia…");
    // A new deck starts on the first offered symbol and colour before any click.
    EXPECT_TRUE(selected(editor->symbolButton("square.stack.3d.up")));
    EXPECT_TRUE(selected(editor->colorButton("4F5FE7")));

    // The name has spaces and a tab around it, and the subtitle is all spaces. Both are trimmed,
    // so the subtitle saves empty. The clock moves before Return, so the timestamps must match the
    // save time, not the opening time.
    QTest::keyClicks(editor->nameField(), "  Biologia\t ");
    QTest::keyClicks(editor->subtitleField(), "   ");
    clock.advance(30);
    QTest::keyClick(editor->nameField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !view->deckEditor(); }));

    ASSERT_EQ(model.library().decks.size(), 1);
    const Deck saved = model.library().decks.constFirst();
    EXPECT_EQ(saved.name, "Biologia");
    EXPECT_EQ(saved.subtitle, "");
    EXPECT_EQ(saved.symbol, "square.stack.3d.up");
    EXPECT_EQ(saved.colorHex, "4F5FE7");
    EXPECT_EQ(saved.createdAt, clock.now());
    EXPECT_EQ(saved.updatedAt, clock.now());
    // The newly saved deck becomes the selection.
    EXPECT_EQ(model.selection(), NavigationItem::deck(saved.id));
}

TEST_F(DeckEditorTest, PickingASymbolAndAColourMovesTheChoiceAndThePreview) {
    auto view = openView();
    view->newDeck();
    DeckEditor* editor = openedEditor(*view);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor->nameField(), "Chimica");

    QTest::mouseClick(editor->symbolButton("atom"), Qt::LeftButton);
    // From the keyboard as well: the focused swatch takes Space.
    QAbstractButton* swatch = editor->colorButton("BE593A");
    // Focus is given with the Tab reason, so the swatch behaves as if reached from the keyboard.
    swatch->setFocus(Qt::TabFocusReason);
    QTest::keyClick(swatch, Qt::Key_Space);
    EXPECT_EQ(editor->preview()->symbol(), "atom");
    EXPECT_EQ(editor->preview()->color(), QuendaTheme::colorFromHex("BE593A"));
    // Exactly one symbol and one colour are chosen, and each button's accessible name is built
    // from its value.
    for (const QString& symbol : DeckEditor::offeredSymbols()) {
        EXPECT_EQ(editor->symbolButton(symbol)->accessibleName(), "Icona " + symbol);
        EXPECT_EQ(selected(editor->symbolButton(symbol)), symbol == "atom") << symbol.toStdString();
    }
    for (const QString& color : DeckEditor::offeredColors()) {
        EXPECT_EQ(editor->colorButton(color)->accessibleName(), "Colore " + color);
        EXPECT_EQ(selected(editor->colorButton(color)), color == "BE593A") << color.toStdString();
    }
    // Pressing the chosen one again keeps it chosen.
    QTest::mouseClick(editor->symbolButton("atom"), Qt::LeftButton);
    EXPECT_TRUE(selected(editor->symbolButton("atom")));

    save(editor);
    ASSERT_EQ(model.library().decks.size(), 1);
    EXPECT_EQ(model.library().decks.constFirst().symbol, "atom");
    EXPECT_EQ(model.library().decks.constFirst().colorHex, "BE593A");
}

TEST_F(DeckEditorTest, EditingKeepsTheIdentityAndCreationTimeAndStampsTheUpdate) {
    auto view = openView();
    const Deck deck = addDeck(QStringLiteral("Storia"), QStringLiteral("Dal medioevo"));
    // An hour passes before editing, so an unchanged createdAt and a fresh updatedAt can be told
    // apart.
    clock.advance(3600);
    view->editDeck(deck);
    DeckEditor* editor = openedEditor(*view);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(view->editingDeck(), deck);
    EXPECT_EQ(editor->saveButton()->text(), "Salva modifiche");
    EXPECT_EQ(editor->nameField()->text(), "Storia");
    EXPECT_EQ(editor->subtitleField()->text(), "Dal medioevo");

    // Spaces at both ends are trimmed when saved.
    editor->subtitleField()->setText(QStringLiteral(" Dal medioevo a oggi "));
    save(editor);
    EXPECT_FALSE(view->deckEditor());
    ASSERT_EQ(model.library().decks.size(), 1);
    const Deck saved = model.library().decks.constFirst();
    EXPECT_EQ(saved.id, deck.id);
    EXPECT_EQ(saved.createdAt, deck.createdAt);
    EXPECT_EQ(saved.updatedAt, clock.now());
    EXPECT_EQ(saved.subtitle, "Dal medioevo a oggi");
}

// A deck from an import may carry a symbol and a colour the editor does not offer.
TEST_F(DeckEditorTest, ASymbolAndColourOutsideTheOfferedOnesAreShownUnchosenAndKept) {
    auto view = openView();
    // The empty braces leave the third field at its default.
    const Deck deck{Uuid::createRandom(),
                    QStringLiteral("Importato"),
                    {},
                    QStringLiteral("flame"),
                    QStringLiteral("#12ab34"),
                    clock.now(),
                    clock.now()};
    ASSERT_TRUE(act(model.saveDeck(deck)));
    view->editDeck(deck);
    DeckEditor* editor = openedEditor(*view);
    ASSERT_NE(editor, nullptr);
    // No button exists for the unoffered symbol, and nothing is marked chosen. The preview still
    // uses the stored colour, and saving keeps both values exactly as stored, including the
    // lowercase hex with its '#'.
    EXPECT_EQ(editor->symbolButton("flame"), nullptr);
    for (const QString& symbol : DeckEditor::offeredSymbols())
        EXPECT_FALSE(selected(editor->symbolButton(symbol))) << symbol.toStdString();
    for (const QString& color : DeckEditor::offeredColors())
        EXPECT_FALSE(selected(editor->colorButton(color))) << color.toStdString();
    EXPECT_EQ(editor->preview()->color(), QColor(0x12, 0xAB, 0x34));

    save(editor);
    EXPECT_FALSE(view->deckEditor());
    EXPECT_EQ(model.library().decks.constFirst().symbol, "flame");
    EXPECT_EQ(model.library().decks.constFirst().colorHex, "#12ab34");
}

TEST_F(DeckEditorTest, ABlankNameOrABusyModelLeavesNothingToSubmit) {
    auto view = openView();
    view->newDeck();
    DeckEditor* editor = openedEditor(*view);
    ASSERT_NE(editor, nullptr);
    // Save starts disabled and stays so for a blank name. Neither Return nor a click then starts a
    // save, and the sheet stays open.
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    QTest::keyClicks(editor->nameField(), "   ");
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    QTest::keyClick(editor->nameField(), Qt::Key_Return);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.isWorking());
    EXPECT_TRUE(model.library().decks.isEmpty());
    EXPECT_EQ(view->deckEditor(), editor);

    QTest::keyClicks(editor->nameField(), "Fisica");
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    // Adding the sample deck keeps the model busy, which disables saving. The Return pressed
    // meanwhile saves nothing, so only the sample deck exists afterwards.
    QFuture<bool> sample = model.addExampleDeck();
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    QTest::keyClick(editor->nameField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor(sample).result());
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    EXPECT_EQ(model.library().decks.size(), 1); // the sample deck only

    // Escape closes the sheet without saving.
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !view->deckEditor(); }));
    EXPECT_EQ(model.library().decks.size(), 1);
}

TEST_F(DeckEditorTest, ARefusedSaveKeepsTheSheetAndItsFormWhileTheAlertTellsWhy) {
    auto view = openView();
    view->newDeck();
    DeckEditor* editor = openedEditor(*view);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor->nameField(), "Geografia");
    QTest::mouseClick(editor->symbolButton("leaf"), Qt::LeftButton);
    const Instant now = clock.now();
    clock.setNow(Instant::fromUnixSeconds(Instant::kMaxStorableUnixSeconds * 2)); // a date the store refuses
    save(editor);
    // The clock is restored at once, so the retry below uses a storable time.
    clock.setNow(now);

    // The failed save keeps the same editor open with its name and symbol, and the view shows an
    // alert titled with the failure message.
    EXPECT_EQ(view->deckEditor(), editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->nameField()->text(), "Geografia");
    EXPECT_EQ(editor->symbol(), "leaf");
    EXPECT_TRUE(model.library().decks.isEmpty());
    QDialog* alert = view->openDialog();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), "Non è stato possibile completare l’operazione");
    // Once the alert is dismissed, the unchanged form saves normally.
    clickAlertButton(alert, "OK");

    save(editor);
    EXPECT_FALSE(view->deckEditor());
    ASSERT_EQ(model.library().decks.size(), 1);
    EXPECT_EQ(model.library().decks.constFirst().symbol, "leaf");
}

} // namespace

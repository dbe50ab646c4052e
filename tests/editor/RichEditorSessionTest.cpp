/*
 * Exercises RichEditorSession together with RichTextEditor through EditorFixture. Tests type keys,
 * select ranges given as start and length, and call session commands. They then compare the
 * session's last document, the published documents, the undo count and labels, the caret, and the
 * character formats laid out in the view. Tests that use formulas install a FakeMathTypesetter and
 * clear it again before returning. Appearance tests switch the editor's palette between the light
 * and dark schemes and check that text, links and the caret take that scheme's colours.
 */
#include "EditorFixture.h"

#include "app/services/FormulaRenderer.h"
#include "app/services/MediaStore.h"
#include "app/services/RichTextProperties.h"
#include "support/FakeMathTypesetter.h"
#include "support/ImageFixtures.h"

#include <QApplication>
#include <QSignalSpy>

namespace {

// All setup comes from EditorFixture; this subclass only gives the tests their own suite name.
class RichEditorSessionTest : public EditorFixture {};

// Ten characters publish ten documents yet merge into one undo step. Pressing Left ends that step,
// so the "!" typed afterwards becomes a second step.
TEST_F(RichEditorSessionTest, TypingIsOneStepUntilTheCaretMoves) {
    type(QStringLiteral("ciao mondo"));
    EXPECT_EQ(text(), QStringLiteral("ciao mondo"));
    EXPECT_EQ(published.back(), session.lastDocument());
    EXPECT_EQ(published.size(), 10);
    ASSERT_EQ(undo().count(), 1);
    EXPECT_EQ(undo().undoText(), QStringLiteral("Digitazione"));

    press(Qt::Key_Left);
    type(QStringLiteral("!"));
    EXPECT_EQ(text(), QStringLiteral("ciao mond!o"));
    EXPECT_EQ(undo().count(), 2);

    // Two undos reach the empty start. Ctrl+Shift+Z redoes the first typing step, and the editor's
    // document matches the session's again.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(), QStringLiteral("ciao mondo"));
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(), QString());
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(text(), QStringLiteral("ciao mondo"));
    EXPECT_EQ(editor->document(), session.lastDocument());
}

// With nothing selected, toggling bold changes no text and adds no undo step; it only sets the
// typing state. So "a" stays regular and the "bc" typed next forms a separate bold run.
TEST_F(RichEditorSessionTest, BoldAtACaretChangesOnlyWhatIsTypedNext) {
    type(QStringLiteral("a"));
    const int steps = undo().count();
    session.toggleBold();
    EXPECT_EQ(undo().count(), steps);
    EXPECT_TRUE(session.state().isBold);
    type(QStringLiteral("bc"));
    ASSERT_EQ(session.lastDocument().runs.size(), 2);
    EXPECT_FALSE(session.lastDocument().runs[0].bold);
    EXPECT_EQ(session.lastDocument().runs[1].text, QStringLiteral("bc"));
    EXPECT_TRUE(session.lastDocument().runs[1].bold);
}

// The first selected character is bold, so the whole selection reads as bold. Toggling therefore
// clears bold on all four characters, merging them into one plain run, and keeps the selection
// 0–4.
TEST_F(RichEditorSessionTest, BoldFollowsTheFirstSelectedCharacter) {
    load({{{.text = QStringLiteral("ab"), .bold = true}, {.text = QStringLiteral("cd")}}});
    select(0, 4);
    EXPECT_TRUE(session.state().isBold);
    session.toggleBold();
    EXPECT_EQ(session.lastDocument(), plain(QStringLiteral("abcd")));
    EXPECT_EQ(undo().undoText(), QStringLiteral("Formattazione"));
    EXPECT_EQ(view()->textCursor().selectionStart(), 0);
    EXPECT_EQ(view()->textCursor().selectionEnd(), 4);

    // Italic and underline apply across the same selection, each as its own step, for three steps
    // in all.
    session.toggleItalic();
    session.toggleUnderline();
    for (const RichTextRun& run : session.lastDocument().runs)
        EXPECT_TRUE(run.italic && run.underline && !run.bold);
    EXPECT_EQ(undo().count(), 3);
}

// Position 5 lies inside "due", in the second paragraph, because "uno\n" fills 0–3. A style set at
// a caret changes only that paragraph, keeps its bold and italic, and leaves the caret in place
// with no selection.
TEST_F(RichEditorSessionTest, AStyleSetAtACaretSizesTheWholeParagraphFromFourteenPoints) {
    load({{{.text = QStringLiteral("uno\n")}, {.text = QStringLiteral("due"), .bold = true, .italic = true}}});
    select(5, 0);
    session.setStyle(RichTextStyle::heading);
    const QList<RichTextRun> runs = session.lastDocument().runs;
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].style, RichTextStyle::body);
    EXPECT_EQ(
        runs[1],
        (RichTextRun{.text = QStringLiteral("due"), .bold = true, .italic = true, .style = RichTextStyle::heading}));
    // 18.9 points is 1.35 times the fourteen points named in the test.
    EXPECT_DOUBLE_EQ(StyledText::formatAt(view()->content(), 5).fontPointSize(), 18.9);
    EXPECT_EQ(view()->textCursor().position(), 5);
    EXPECT_FALSE(view()->textCursor().hasSelection());

    // Alignment is also per paragraph, so only the second paragraph centres.
    session.setAlignment(RichTextAlignment::center);
    EXPECT_EQ(session.lastDocument().runs.back().alignment, RichTextAlignment::center);
    EXPECT_EQ(session.lastDocument().runs.front().alignment, RichTextAlignment::leading);
    EXPECT_EQ(session.state().alignment, RichTextAlignment::center);
}

// select(1, 2) picks "re" in "area ". The formula replaces it, leaving "a", the formula and "a ".
TEST_F(RichEditorSessionTest, UndoOfAFormulaBringsBackTextSelectionAndTypingInOneStep) {
    FakeMathTypesetter typesetter;
    FormulaRenderer::setTypesetter(&typesetter);
    load(plain(QStringLiteral("area ")));
    select(1, 2);
    const RichTextDocument before = session.lastDocument();
    session.insertFormula(QStringLiteral("x^2"));
    EXPECT_EQ(session.lastDocument(),
              (RichTextDocument{
                  {{.text = QStringLiteral("a")}, formula(QStringLiteral("x^2")), {.text = QStringLiteral("a ")}}}));
    EXPECT_EQ(undo().undoText(), QStringLiteral("Inserisci formula"));

    // Undo restores the exact earlier document and reselects 1–3; redo brings the formula run
    // back.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(session.lastDocument(), before);
    EXPECT_EQ(view()->textCursor().selectionStart(), 1);
    EXPECT_EQ(view()->textCursor().selectionEnd(), 3);
    EXPECT_EQ(undo().redoText(), QStringLiteral("Inserisci formula"));

    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(session.lastDocument().runs[1], formula(QStringLiteral("x^2")));
    // Cleared so that later tests do not keep a pointer to this local typesetter.
    FormulaRenderer::setTypesetter(nullptr);
}

// In the original, "Titolo\n" fills 0–6, the formula is at 7, " vedi " fills 8–13, the link "qui"
// fills 14–16 and the image is at 17. The caret goes just before the link, where "abc" followed by
// Backspace leaves "ab".
TEST_F(RichEditorSessionTest, UndoOfTypingRestoresFormattingFormulasAndImagesInTheAppearanceShown) {
    FakeMathTypesetter typesetter;
    FormulaRenderer::setTypesetter(&typesetter);
    const QString image =
        MediaStore(media.path()).importImage(ImageFixtures::encoded("png", 30, 20), QStringLiteral("png"));
    const RichTextDocument original{{{.text = QStringLiteral("Titolo\n"),
                                      .bold = true,
                                      .style = RichTextStyle::heading,
                                      .alignment = RichTextAlignment::center},
                                     formula(QStringLiteral("x^2")),
                                     {.text = QStringLiteral(" vedi "), .italic = true},
                                     {.text = QStringLiteral("qui"), .link = QStringLiteral("https://a.it")},
                                     {.text = QString(QChar::ObjectReplacementCharacter), .imageID = image}}};
    load(original);
    select(14, 0);
    // Saved to confirm that undo restores the typing attributes, with only the foreground replaced
    // by the current scheme's ink.
    const QTextCharFormat typing = view()->typingAttributes();
    type(QStringLiteral("abc"));
    press(Qt::Key_Backspace);
    const RichTextDocument typed = session.lastDocument();
    ASSERT_EQ(typed.sourceText(), QStringLiteral("Titolo\n\uFFFC vedi abqui\uFFFC"));

    // For a given scheme, checks everything undo must restore. That covers the document in both
    // session and editor, the caret at 14 with no selection, and ink on the text at 0 and 9. It
    // also covers accent on the link at 14 and drawn pictures for the formula at 7 and the image
    // at 17.
    const auto expectRestored = [&](QuendaTheme::Scheme scheme) {
        EXPECT_EQ(session.lastDocument(), original);
        EXPECT_EQ(editor->document(), original);
        EXPECT_EQ(view()->textCursor().position(), 14);
        EXPECT_FALSE(view()->textCursor().hasSelection());
        QTextCharFormat expectedTyping = typing;
        expectedTyping.setForeground(QuendaTheme::ink(scheme));
        EXPECT_EQ(view()->typingAttributes(), expectedTyping);
        for (const int at : {0, 9})
            EXPECT_EQ(StyledText::formatAt(view()->content(), at).foreground().color(), QuendaTheme::ink(scheme)) << at;
        EXPECT_EQ(StyledText::formatAt(view()->content(), 14).foreground().color(), QuendaTheme::accent(scheme));
        for (const int at : {7, 17})
            EXPECT_FALSE(
                StyledText::formatAt(view()->content(), at).property(RichTextProperty::attachmentPicture).isNull())
                << at;
    };
    // One undo removes both the typing and the Backspace, and the matching redo still carries the
    // typing label.
    press(Qt::Key_Z, Qt::ControlModifier);
    expectRestored(QuendaTheme::Scheme::light);
    EXPECT_EQ(undo().redoText(), QStringLiteral("Digitazione"));
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(session.lastDocument(), typed);

    // Both states were made for the light appearance: the dark one draws them anew in its own colours.
    editor->setPalette(QuendaTheme::palette(QuendaTheme::Scheme::dark));
    press(Qt::Key_Z, Qt::ControlModifier);
    expectRestored(QuendaTheme::Scheme::dark);
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(session.lastDocument(), typed);
    FormulaRenderer::setTypesetter(nullptr);
}

// On an empty document the first toggle inserts a bullet and a space as one "Elenco" step.
TEST_F(RichEditorSessionTest, ListsAreToggledForEveryParagraphTouched) {
    session.toggleList();
    EXPECT_EQ(text(), QStringLiteral("• "));
    EXPECT_EQ(undo().undoText(), QStringLiteral("Elenco"));

    load(plain(QStringLiteral("uno\n• due\ntre")));
    // The range 1–11 touches all three paragraphs, and the one already bulleted is not bulleted
    // twice. Toggling again over the whole text, now all bullets, removes every bullet.
    select(1, 10);
    session.toggleList();
    EXPECT_EQ(text(), QStringLiteral("• uno\n• due\n• tre"));
    select(0, StyledText::length(view()->content()));
    session.toggleList();
    EXPECT_EQ(text(), QStringLiteral("uno\ndue\ntre"));
}

// Return at the end of an item opens a new bullet. Return on that empty bullet removes it instead,
// leaving the caret at 9 just after the line break. A third Return is an ordinary line break.
TEST_F(RichEditorSessionTest, ReturnContinuesAListAndEndsItOnAnEmptyItem) {
    load(plain(QStringLiteral("• parola")));
    select(8, 0);
    press(Qt::Key_Return);
    EXPECT_EQ(text(), QStringLiteral("• parola\n• "));
    EXPECT_EQ(undo().undoText(), QStringLiteral("Nuova voce"));
    press(Qt::Key_Return);
    EXPECT_EQ(text(), QStringLiteral("• parola\n"));
    EXPECT_EQ(undo().undoText(), QStringLiteral("Termina elenco"));
    EXPECT_EQ(view()->textCursor().position(), 9);

    press(Qt::Key_Return);
    type(QStringLiteral("x"));
    EXPECT_EQ(text(), QStringLiteral("• parola\n\nx"));
}

// With no selection, the placeholder goes between the markers and is selected so typing replaces
// it. With "gatto" selected, the markers wrap the word, which keeps its bold and stays selected.
TEST_F(RichEditorSessionTest, WrappingSelectsThePlaceholderOrTheWrappedWord) {
    session.wrapSelection(QStringLiteral("{{c1::"), QStringLiteral("}}"), QStringLiteral("parola"));
    EXPECT_EQ(text(), QStringLiteral("{{c1::parola}}"));
    EXPECT_EQ(session.state().selectedText, QStringLiteral("parola"));
    EXPECT_EQ(undo().undoText(), QStringLiteral("Crea cloze"));

    load({{{.text = QStringLiteral("il ")}, {.text = QStringLiteral("gatto"), .bold = true}}});
    select(3, 5);
    session.wrapSelection(QStringLiteral("{{c2::"), QStringLiteral("}}"), QStringLiteral("parola"));
    EXPECT_EQ(text(), QStringLiteral("il {{c2::gatto}}"));
    const QList<RichTextRun>& runs = session.lastDocument().runs;
    EXPECT_TRUE(std::any_of(runs.begin(), runs.end(),
                            [](const RichTextRun& run) { return run.text.contains(u"gatto") && run.bold; }));
    EXPECT_EQ(session.state().selectedText, QStringLiteral("gatto"));
}

// With empty text, the address itself becomes the link's text. An ftp address is refused with an
// error and leaves the document unchanged.
TEST_F(RichEditorSessionTest, LinksAreCheckedAndSelectedWhole) {
    session.insertLink(QString(), QStringLiteral("https://example.com/a"));
    EXPECT_EQ(session.lastDocument(), (RichTextDocument{{{.text = QStringLiteral("https://example.com/a"),
                                                          .link = QStringLiteral("https://example.com/a")}}}));
    EXPECT_EQ(undo().undoText(), QStringLiteral("Inserisci link"));

    const RichTextDocument before = session.lastDocument();
    session.insertLink(QStringLiteral("file"), QStringLiteral("ftp://example.com/file"));
    EXPECT_EQ(errors, QStringList{QStringLiteral("Usa un collegamento http, https o mailto valido.")});
    EXPECT_EQ(session.lastDocument(), before);

    load(
        {{{.text = QStringLiteral("vedi ")}, {.text = QStringLiteral("qui"), .link = QStringLiteral("https://a.it")}}});
    // Position 8 is the end of "qui", which fills 5–7. Selecting the link there takes the whole
    // run and reports its address, and removing it leaves plain text.
    select(8, 0);
    session.selectLinkAtCursor();
    EXPECT_EQ(session.state().selectedText, QStringLiteral("qui"));
    EXPECT_EQ(session.state().selectedLink, QStringLiteral("https://a.it"));
    session.removeLink();
    EXPECT_EQ(session.lastDocument(), plain(QStringLiteral("vedi qui")));
}

// Colours follow whichever palette was set last, so both schemes are checked in turn; the rest of
// the test runs in dark.
TEST_F(RichEditorSessionTest, LinksTakeTheAccentColourOfTheAppearanceAndLoseItWithTheLink) {
    load(
        {{{.text = QStringLiteral("vedi ")}, {.text = QStringLiteral("qui"), .link = QStringLiteral("https://a.it")}}});
    const auto colourAt = [this](int position) {
        return StyledText::formatAt(view()->content(), position).foreground().color();
    };
    for (const QuendaTheme::Scheme scheme : {QuendaTheme::Scheme::light, QuendaTheme::Scheme::dark}) {
        editor->setPalette(QuendaTheme::palette(scheme));
        EXPECT_EQ(colourAt(5), QuendaTheme::accent(scheme));
        EXPECT_EQ(colourAt(0), QuendaTheme::ink(scheme));
    }

    // What is typed after an inserted link, and a link removed, are text again.
    const QColor ink = QuendaTheme::ink(QuendaTheme::Scheme::dark);
    // The new link " là" fills 8–10, so 9 is inside it, while the "!" typed at 11 falls outside
    // and gets ink.
    select(8, 0);
    session.insertLink(QStringLiteral(" là"), QStringLiteral("https://b.it"));
    type(QStringLiteral("!"));
    EXPECT_EQ(colourAt(9), QuendaTheme::accent(QuendaTheme::Scheme::dark));
    EXPECT_EQ(colourAt(11), ink);
    // Removing the first link returns "qui" to ink and merges it with "vedi " into one plain run.
    select(5, 3);
    session.removeLink();
    EXPECT_EQ(colourAt(5), ink);
    EXPECT_EQ(session.lastDocument().runs.front(), (RichTextRun{.text = QStringLiteral("vedi qui")}));
}

// The caret is moved away and back again. The pixel one column right of its left edge, at mid
// height, must show the scheme's accent.
TEST_F(RichEditorSessionTest, TheCaretIsDrawnInTheAccentColourOfTheAppearance) {
    load(plain(QStringLiteral("testo")));
    for (const QuendaTheme::Scheme scheme : {QuendaTheme::Scheme::light, QuendaTheme::Scheme::dark}) {
        editor->setPalette(QuendaTheme::palette(scheme));
        select(0, 0);
        select(2, 0);
        const QRect caret = view()->cursorRect();
        const QImage picture = view()->viewport()->grab().toImage();
        EXPECT_EQ(picture.pixelColor(caret.left() + 1, caret.center().y()), QuendaTheme::accent(scheme));
    }
}

// Handing the editor back the document it just published keeps the same QTextDocument, the
// one-step history and the caret at 3.
TEST_F(RichEditorSessionTest, TheEditorsOwnDocumentNeverReloadsTheView) {
    type(QStringLiteral("abc"));
    const QTextDocument* shown = &view()->content();
    editor->setDocument(published.back());
    EXPECT_EQ(&view()->content(), shown);
    EXPECT_EQ(undo().count(), 1);
    EXPECT_EQ(view()->textCursor().position(), 3);

    // Another appearance re-renders and keeps the history; a document from outside clears it.
    editor->setPalette(QuendaTheme::palette(QuendaTheme::Scheme::dark));
    // The dark palette swaps in newly built content.
    EXPECT_NE(&view()->content(), shown);
    EXPECT_EQ(undo().count(), 1);
    EXPECT_EQ(view()->textCursor().position(), 3);
    // A document from outside clears the history and puts the caret at its end, position 1.
    editor->setDocument(plain(QStringLiteral("x")));
    EXPECT_EQ(undo().count(), 0);
    EXPECT_EQ(view()->textCursor().position(), 1);
    EXPECT_EQ(text(), QStringLiteral("x"));
}

// Builds two editors in one active window, each with its own session; the fixture's editor is
// destroyed so it is out of the focus chain. Tab and Backtab move focus between the two, the
// sessions' focus states follow, and neither document gains a tab character.
TEST_F(RichEditorSessionTest, TabMovesFocusInsteadOfTyping) {
    QWidget window;
    RichEditorSession otherSession;
    auto* first = new RichTextEditor(session, &window);
    auto* second = new RichTextEditor(otherSession, &window);
    editor.reset();
    window.show();
    QApplication::setActiveWindow(&window);
    first->textView()->setFocus();
    QTest::keyClick(first->textView(), Qt::Key_Tab);
    EXPECT_TRUE(second->textView()->hasFocus());
    EXPECT_TRUE(otherSession.state().hasFocus);
    EXPECT_FALSE(session.state().hasFocus);
    QTest::keyClick(second->textView(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(first->textView()->hasFocus());
    EXPECT_EQ(first->document(), RichTextDocument());
    EXPECT_EQ(second->document(), RichTextDocument());
}

// centreOf returns a point 4 pixels right of the caret drawn before a position, which lands over
// the object there. A double-click on the formula at 0 asks once for editing and makes it the
// selected formula. The image object at 7 ("x" is 0 and " testo" is 1–6) raises no request.
TEST_F(RichEditorSessionTest, ADoubleClickOnAFormulaAsksToEditIt) {
    FakeMathTypesetter typesetter;
    FormulaRenderer::setTypesetter(&typesetter);
    int requests = 0;
    editor->onEditFormula = [&] { ++requests; };
    load({{formula(QStringLiteral("x")),
           {.text = QStringLiteral(" testo")},
           {.text = QString(QChar::ObjectReplacementCharacter), .imageID = QString(64, u'a') + ".png"}}});
    const auto centreOf = [this](int position) {
        QTextCursor cursor(&view()->content());
        cursor.setPosition(position);
        const QRect caret = view()->cursorRect(cursor);
        return QPoint(caret.right() + 4, caret.center().y());
    };
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, centreOf(0));
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(session.state().selectedFormula, QStringLiteral("x"));
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, centreOf(7));
    EXPECT_EQ(requests, 1);
    FormulaRenderer::setTypesetter(nullptr);
}

// With the editor disabled, session commands and typed keys all leave the text and the undo
// history untouched.
TEST_F(RichEditorSessionTest, ADisabledEditorRefusesEveryChange) {
    load(plain(QStringLiteral("fisso")));
    editor->setEnabled(false);
    select(0, 5);
    session.toggleBold();
    session.insertFormula(QStringLiteral("x"));
    type(QStringLiteral("abc"));
    EXPECT_EQ(text(), QStringLiteral("fisso"));
    EXPECT_EQ(undo().count(), 0);
}

// Ctrl+Alt+Z is not treated as undo; the test only requires the text to still begin with the typed
// "ab".
TEST_F(RichEditorSessionTest, OnlyCtrlZAndCtrlShiftZOfAnEditableViewUndo) {
    type(QStringLiteral("ab"));
    press(Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(text().startsWith(u"ab"));
    const QString typed = text();

    // In a read-only view, Ctrl+Z is left unaccepted and the text does not change.
    view()->setReadOnly(true);
    QKeyEvent undoKey(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(view(), &undoKey);
    EXPECT_FALSE(undoKey.isAccepted());
    EXPECT_EQ(text(), typed);
}

// Destroying the editor clears the session's host and callbacks, after which session commands
// change nothing.
TEST_F(RichEditorSessionTest, DismantlingDetachesTheSession) {
    type(QStringLiteral("abc"));
    editor.reset();
    EXPECT_EQ(session.host(), nullptr);
    EXPECT_FALSE(session.onChange);
    EXPECT_FALSE(session.onError);
    session.insertFormula(QStringLiteral("x"));
    session.toggleList();
    EXPECT_EQ(text(), QStringLiteral("abc"));
}

} // namespace

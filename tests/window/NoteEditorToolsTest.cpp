/*
 * Drives the note editor's toolbar with real clicks and checks the rich-text documents left in the
 * editor state. The tests cover formatting, the link and formula composers, image insertion
 * through scripted file dialogs, and a paste error shown in the footer. Each test adds a deck,
 * opens an editor, types on one side, and often moves focus elsewhere before pressing a tool. This
 * checks two things: that the toolbar acts on the side last edited, and that focus returns to that
 * side's text view afterwards.
 */
#include "NoteEditorFixture.h"

#include "app/services/RichEditorSession.h"
#include "app/ui/EditorToolButton.h"
#include "app/ui/EditorToolbar.h"
#include "app/ui/FormulaComposer.h"
#include "app/ui/LinkComposer.h"
#include "app/ui/QuendaButton.h"

#include "support/ScriptedFileDialogs.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>

namespace {

using NoteEditorToolsTest = NoteEditorTest;

// Scans the runs in order and returns the first one the predicate accepts, or nullptr when none
// matches or there are no runs; the pointer refers into the passed document's runs.
const RichTextRun* runWith(const RichTextDocument& document, const std::function<bool(const RichTextRun&)>& match) {
    for (const RichTextRun& run : document.runs)
        if (match(run))
            return &run;
    return nullptr;
}

TEST_F(NoteEditorToolsTest, TheToolbarWorksOnTheActiveSideAndSitsOutThePreview) {
    addDeck();
    NoteEditor* editor = open();
    // Before any typing the toolbar is bound to the front session; typing on the back rebinds it,
    // so the binding follows the side last edited.
    EXPECT_EQ(editor->toolbar()->session(), &editor->session(EditorSide::front));
    type(editor, EditorSide::back, QStringLiteral("Risposta"));
    EXPECT_EQ(editor->toolbar()->session(), &editor->session(EditorSide::back));

    // The selection covers all eight characters of the typed word. Focus then moves to the tags
    // field, so the click shows the tool reaches the back side even without keyboard focus there.
    textView(editor, EditorSide::back)->select(0, 8);
    editor->tagsField()->setFocus();
    QTest::mouseClick(editor->toolbar()->tool(QStringLiteral("bold")), Qt::LeftButton);
    const RichTextRun* bold = runWith(editor->state().backDocument, [](const RichTextRun& run) { return run.bold; });
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->text, QStringLiteral("Risposta"));
    // The front document stays empty, so formatting did not spill onto the other side.
    EXPECT_TRUE(editor->state().frontDocument.sourceText().isEmpty());
    // The tool hands the keyboard back to the text.
    EXPECT_TRUE(waitUntil([&] { return editor->focusWidget() == textView(editor, EditorSide::back); }));

    // In preview the toolbar is disabled and its slot's opacity effect is set to 0, hiding it
    // without removing it; leaving preview restores both on the same effect object.
    editor->setShowingPreview(true);
    EXPECT_FALSE(editor->toolbar()->isEnabled());
    auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(editor->toolbarSlot()->graphicsEffect());
    ASSERT_NE(opacity, nullptr);
    EXPECT_EQ(opacity->opacity(), 0.0);
    editor->setShowingPreview(false);
    EXPECT_TRUE(editor->toolbar()->isEnabled());
    EXPECT_EQ(opacity->opacity(), 1.0);
}

TEST_F(NoteEditorToolsTest, TheLinkAndFormulaToolsOpenTheirComposersOverTheActiveSide) {
    addDeck();
    NoteEditor* editor = open();
    type(editor, EditorSide::front, QStringLiteral("Vedi il sito"));
    // Offset 8 with length 4 selects the last word of the typed text, and the link composer fills
    // its label from that selection.
    textView(editor, EditorSide::front)->select(8, 4);

    editor->tagsField()->setFocus();
    QTest::mouseClick(editor->toolbar()->tool(QStringLiteral("link")), Qt::LeftButton);
    auto* link = qobject_cast<LinkComposer*>(editor->composer());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->labelField()->text(), QStringLiteral("sito"));
    link->addressField()->setText(QStringLiteral("esempio.it/pagina"));
    QTest::mouseClick(link->primaryButton(), Qt::LeftButton);
    // The composer closes asynchronously after the primary button, so the run is read only once it
    // is gone.
    ASSERT_TRUE(waitUntil([&] { return !editor->composer(); }));
    const RichTextRun* linked =
        runWith(editor->state().frontDocument, [](const RichTextRun& run) { return run.link.has_value(); });
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->text, QStringLiteral("sito"));
    EXPECT_EQ(*linked->link, QStringLiteral("https://esempio.it/pagina"));
    EXPECT_TRUE(waitUntil([&] { return editor->focusWidget() == textView(editor, EditorSide::front); }));

    QTest::mouseClick(editor->toolbar()->tool(QStringLiteral("sum")), Qt::LeftButton);
    auto* formula = qobject_cast<FormulaComposer*>(editor->composer());
    ASSERT_NE(formula, nullptr);
    formula->sourceEditor()->setPlainText(QStringLiteral("x^{2}"));
    QTest::mouseClick(formula->primaryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !editor->composer(); }));
    const RichTextRun* inserted =
        runWith(editor->state().frontDocument, [](const RichTextRun& run) { return run.latex.has_value(); });
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(*inserted->latex, QStringLiteral("x^{2}"));

    // A double click on the formula opens the composer on its source.
    const int at = int(editor->state().frontDocument.sourceText().indexOf(QChar::ObjectReplacementCharacter));
    textView(editor, EditorSide::front)->select(at, 1);
    editor->sideEditor(EditorSide::front)->editor()->onEditFormula();
    formula = qobject_cast<FormulaComposer*>(editor->composer());
    ASSERT_NE(formula, nullptr);
    EXPECT_EQ(formula->source(), QStringLiteral("x^{2}"));
    // Focus is moved away first, so the wait shows that rejecting the composer is what returns
    // focus to the front text.
    editor->tagsField()->setFocus();
    formula->reject();
    EXPECT_TRUE(waitUntil([&] { return editor->focusWidget() == textView(editor, EditorSide::front); }));
}

TEST_F(NoteEditorToolsTest, TheImageToolStoresTheChosenFileAndInsertsIt) {
    // The dialogs are scripted with a single answer, a 24x16 PNG written under the fixture root;
    // the second chooser below opens with no answer left.
    ScriptedFileDialogs dialogs;
    model.setFileDialogs(&dialogs);
    const QString file = root.filePath(QStringLiteral("foto.png"));
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(file));
    dialogs.answers = {QUrl::fromLocalFile(file)};

    addDeck();
    NoteEditor* editor = open();
    type(editor, EditorSide::back, QStringLiteral("Guarda: "));
    QTest::mouseClick(editor->toolbar()->tool(QStringLiteral("photo")), Qt::LeftButton);
    // Insertion is asynchronous; the wait ends once the back document reports a media ID.
    ASSERT_TRUE(waitUntil([&] { return !editor->state().backDocument.mediaIDs().isEmpty(); }));
    // The image occupies exactly one object replacement character after the typed text, and
    // nothing reaches the front.
    EXPECT_EQ(editor->state().backDocument.sourceText(),
              QStringLiteral("Guarda: ") + QChar::ObjectReplacementCharacter);
    EXPECT_TRUE(editor->state().frontDocument.sourceText().isEmpty());
    const QString identifier = *editor->state().backDocument.mediaIDs().begin();
    // The chosen file is copied into the model's media directory under its media identifier.
    EXPECT_TRUE(QFile::exists(QDir(model.mediaDirectory()).filePath(identifier)));

    // Cancelling the chooser changes nothing and gives the keyboard back to the text.
    editor->previewButton()->setFocus();
    QTest::mouseClick(editor->toolbar()->tool(QStringLiteral("photo")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return editor->focusWidget() == textView(editor, EditorSide::back); }));
    EXPECT_EQ(editor->state().backDocument.mediaIDs().size(), 1);
    // Both chooser requests are recorded, while the media count stays at one.
    EXPECT_EQ(dialogs.opened.size(), 2);
}

TEST_F(NoteEditorToolsTest, AnEditorsErrorAppearsInTheFooter) {
    addDeck();
    NoteEditor* editor = open();
    // The clipboard carries only the editor's own rich-text MIME type with malformed JSON. Pasting
    // must fail, and the validation message must appear word for word in the footer line. The
    // front document must stay empty.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("app.quenda.rich-text"), QByteArrayLiteral("{not json"));
    QGuiApplication::clipboard()->setMimeData(data);
    textView(editor, EditorSide::front)->pasteClipboard();
    ASSERT_TRUE(editor->validationMessage().has_value());
    EXPECT_EQ(editor->footerLine()->text(), *editor->validationMessage());
    EXPECT_TRUE(editor->state().frontDocument.sourceText().isEmpty());
}

} // namespace

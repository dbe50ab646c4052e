/*
 * Drives the rich text editor through the system clipboard. Each test either fills a QMimeData,
 * puts it on the clipboard and presses Ctrl+V, or copies with Ctrl+C or Ctrl+X. It then checks the
 * session's last document, the top undo label and the reported errors. SetUp installs a fake math
 * typesetter so formula runs can be drawn. It also installs image importers that pass bytes or
 * files to a MediaStore over the fixture's media folder, counting each byte import in imports.
 * TearDown clears the typesetter, because FormulaRenderer holds it through a static setter rather
 * than the test owning it.
 */
#include "EditorFixture.h"

#include "app/services/FormulaRenderer.h"
#include "app/services/MediaStore.h"
#include "app/services/RtfWriter.h"
#include "core/RecordJson.h"
#include "support/FakeMathTypesetter.h"
#include "support/ImageFixtures.h"

#include <QClipboard>
#include <QMimeData>

namespace {

// The object replacement character is what the text holds for each formula or image run.
const QString kObject = QString(QChar::ObjectReplacementCharacter);

class RichClipboardTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Formula runs need a typesetter to render. TearDown resets it, so no later test keeps a
        // pointer to this member once the fixture is destroyed.
        FormulaRenderer::setTypesetter(&typesetter);
        // Only byte imports (clipboard image data, RTF pictures, data URLs) bump imports, so tests
        // can tell which sources really reached the store. File imports are not counted.
        editor->setImageImporters({.data =
                                       [this](const QByteArray& bytes, const std::optional<QString>& extension) {
                                           ++imports;
                                           return store().importImage(bytes, extension);
                                       },
                                   .file = [this](const QUrl& file) { return store().importImage(file); }});
    }
    void TearDown() override { FormulaRenderer::setTypesetter(nullptr); }

    // Builds a new MediaStore over the same folder on each call. Tests that import fixtures
    // through it bypass the imports counter.
    MediaStore store() const { return MediaStore(media.path()); }

    // Puts `data` on the clipboard and presses Ctrl+V.
    void paste(QMimeData* data) {
        // QClipboard takes ownership of the mime data, which is why callers allocate it with new
        // and never delete it.
        QGuiApplication::clipboard()->setMimeData(data);
        press(Qt::Key_V, Qt::ControlModifier);
    }
    void pasteText(const QString& text) {
        auto* data = new QMimeData;
        data->setText(text);
        paste(data);
    }

    FakeMathTypesetter typesetter;
    int imports = 0;
};

// select(0, 9) covers all nine characters: "Vedi " is 5, "qui" is 3 and the formula's object
// character is 1. The formats must come in this order, plain text first. The plain text spells the
// link as its text followed by the bracketed address, and the formula inside \( \) delimiters. The
// private format decodes back to the exact document, and only the RTF header is checked.
TEST_F(RichClipboardTest, CopyWritesPlainTextThenTheDocumentThenRtf) {
    const RichTextDocument document{
        {{.text = QStringLiteral("Vedi ")},
         {.text = QStringLiteral("qui"), .bold = true, .link = QStringLiteral("https://a.it")},
         {.text = kObject, .latex = QStringLiteral("x^2")}}};
    load(document);
    select(0, 9);
    press(Qt::Key_C, Qt::ControlModifier);

    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_GE(copied->formats().size(), 3);
    EXPECT_EQ(copied->formats().mid(0, 3),
              (QStringList{QStringLiteral("text/plain"), QStringLiteral("app.quenda.rich-text"),
                           QStringLiteral("text/rtf")}));
    EXPECT_EQ(copied->text(), QStringLiteral("Vedi qui (https://a.it)\\(x^2\\)"));
    EXPECT_EQ(
        RecordJson::decode<RichTextDocument>(copied->data(QStringLiteral("app.quenda.rich-text")), JsonForm::database),
        document);
    EXPECT_TRUE(copied->data(QStringLiteral("text/rtf")).startsWith("{\\rtf1"));

    // Copying a part copies that part only; cutting it is one step.
    select(0, 4);
    press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Vedi"));
    // The four cut characters leave " qui" followed by the formula's object character.
    EXPECT_EQ(text(), QStringLiteral(" qui") + kObject);
    EXPECT_EQ(undo().undoText(), QStringLiteral("Taglia"));
}

// The first document's image was imported into this media folder, so it pastes whole under the
// "Incolla" step. The second names an image of 64 'b' characters that was never stored; that paste
// is refused with one error and the earlier document stays as it was.
TEST_F(RichClipboardTest, ACopiedDocumentNeedsItsImagesInThisLibrary) {
    const QString identifier = store().importImage(ImageFixtures::encoded("png"), QStringLiteral("png"));
    const RichTextDocument document{{{.text = QStringLiteral("foto ")}, {.text = kObject, .imageID = identifier}}};
    paste(RichClipboard::mimeData(document, media.path()).release());
    EXPECT_EQ(session.lastDocument(), document);
    EXPECT_EQ(undo().undoText(), QStringLiteral("Incolla"));

    const RichTextDocument elsewhere{{{.text = kObject, .imageID = QString(64, u'b') + QStringLiteral(".png")}}};
    paste(RichClipboard::mimeData(elsewhere, media.path()).release());
    EXPECT_EQ(errors,
              QStringList{QStringLiteral("Un’immagine copiata non è disponibile. Importa il mazzo Quenda completo.")});
    EXPECT_EQ(session.lastDocument(), document);
}

TEST_F(RichClipboardTest, PastedTextBecomesAFormulaALinkOrText) {
    struct Case {
        QString pasted;
        RichTextDocument expected;
    };
    const QList<Case> cases = {
        {QStringLiteral(" \\(x^2\\)\n"), {{{.text = kObject, .latex = QStringLiteral("x^2")}}}},
        {QStringLiteral("$y$"), {{{.text = kObject, .latex = QStringLiteral("y")}}}},
        {QStringLiteral("$$"), plain(QStringLiteral("$$"))},
        {QStringLiteral("https://example.com/a"),
         {{{.text = QStringLiteral("https://example.com/a"), .link = QStringLiteral("https://example.com/a")}}}},
        {QStringLiteral("https://"), plain(QStringLiteral("https://"))},
        {QStringLiteral("riga uno\nriga due"), plain(QStringLiteral("riga uno\nriga due"))},
    };
    for (const Case& pasted : cases) {
        // Each case starts from an empty document, so the result holds only what was pasted.
        load({});
        pasteText(pasted.pasted);
        EXPECT_EQ(session.lastDocument(), pasted.expected) << pasted.pasted.toStdString();
    }
    EXPECT_TRUE(errors.isEmpty());

    // An address pasted over a selected word links the word.
    load(plain(QStringLiteral("il gatto")));
    // select(3, 5) picks "gatto" out of "il gatto", so the address becomes that word's link
    // instead of being inserted.
    select(3, 5);
    pasteText(QStringLiteral("https://gatti.it"));
    EXPECT_EQ(session.lastDocument(),
              (RichTextDocument{{{.text = QStringLiteral("il ")},
                                 {.text = QStringLiteral("gatto"), .link = QStringLiteral("https://gatti.it")}}}));
}

TEST_F(RichClipboardTest, PlainTextIsPastedUpToOneMebibyte) {
    // Short lines, so that laying the text out stays quick.
    const QString mebibyte = (QString(63, u'a') + u'\n').repeated(16384);
    // Each line is 63 letters plus a newline, 64 characters, and 64 × 16384 = 1,048,576: exactly
    // one mebibyte, which is accepted whole.
    pasteText(mebibyte);
    EXPECT_EQ(text(), mebibyte);
    EXPECT_TRUE(errors.isEmpty());

    load({});
    // One character over the limit is refused with an error and nothing is inserted.
    pasteText(mebibyte + u'a');
    EXPECT_EQ(errors, QStringList{QStringLiteral("Il testo incollato supera 1 MiB.")});
    // Ctrl+Shift+V pastes as plain text. The oversized text is still on the clipboard, so this
    // paste inserts nothing either, yet it adds no second error.
    press(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(text(), QString());

    // Ctrl+V turns "$x$" into a formula. Ctrl+Shift+V then inserts the same characters verbatim
    // after it, under its own undo label.
    pasteText(QStringLiteral("$x$"));
    press(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(text(), kObject + QStringLiteral("$x$"));
    EXPECT_EQ(undo().undoText(), QStringLiteral("Incolla testo"));
}

// A valid PNG goes through the data importer and becomes one image run whose identifier resolves
// in the store.
TEST_F(RichClipboardTest, PastedImagesAreStoredOrRefused) {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), ImageFixtures::encoded("png"));
    paste(data);
    ASSERT_EQ(session.lastDocument().runs.size(), 1);
    EXPECT_TRUE(store().imageURL(*session.lastDocument().runs[0].imageID));
    EXPECT_EQ(undo().undoText(), QStringLiteral("Inserisci immagine"));

    auto* damaged = new QMimeData;
    // Bytes that start with a PNG signature but hold no image give one error and add no run.
    damaged->setData(QStringLiteral("image/png"), QByteArray("\x89PNG broken"));
    paste(damaged);
    EXPECT_EQ(errors.size(), 1);

    // With the importers cleared, even a valid image cannot be stored. The paste reports that the
    // image could not be read, and the document keeps its single run.
    editor->setImageImporters({});
    auto* again = new QMimeData;
    again->setData(QStringLiteral("image/png"), ImageFixtures::encoded("png"));
    paste(again);
    EXPECT_EQ(errors.back(), QStringLiteral("Impossibile leggere l’immagine."));
    EXPECT_EQ(session.lastDocument().runs.size(), 1);
}

// The document is written by RtfWriter and read back through the paste path. Bold, italic,
// underline, braces, backslash, a character outside the Basic Multilingual Plane, a link with a
// query, paragraph alignment and a picture must all survive, run for run.
TEST_F(RichClipboardTest, RtfKeepsFormattingLinksUnicodeAndPictures) {
    // This import goes straight to the store, so imports == 1 below counts only the picture read
    // from the RTF.
    const QString identifier = store().importImage(ImageFixtures::encoded("png", 30, 20), QStringLiteral("png"));
    const RichTextDocument document{
        {{.text = QStringLiteral("Città "), .bold = true},
         {.text = QStringLiteral("perché 😀{\\}"), .italic = true, .underline = true},
         {.text = QStringLiteral(" link"), .link = QStringLiteral("https://example.com/a?b=c")},
         {.text = QStringLiteral("\n"), .link = std::nullopt},
         {.text = QStringLiteral("centro\n"), .alignment = RichTextAlignment::center},
         {.text = kObject, .alignment = RichTextAlignment::trailing, .imageID = identifier}}};
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/rtf"), RtfWriter::write(document, media.path()));
    paste(data);
    const QList<RichTextRun> runs = session.lastDocument().runs;
    ASSERT_EQ(runs.size(), document.runs.size());
    for (qsizetype i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i], document.runs[i]) << i;
    EXPECT_EQ(imports, 1);
}

// The HTML refers to a stored local file, a remote address and an inline data URL. Only the data
// URL is imported, which is why imports is 1. The other two each become placeholder text, merged
// into one run, and the inline picture becomes the fifth run.
TEST_F(RichClipboardTest, HtmlIsPastedWithoutLoadingAnything) {
    const QString stored = store().importImage(ImageFixtures::encoded("png"), QStringLiteral("png"));
    const QString local = QUrl::fromLocalFile(*store().imageURL(stored)).toString();
    const QString inline_ = QStringLiteral("data:image/png;base64,") + ImageFixtures::encoded("png", 8, 8).toBase64();
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<p><b>uno</b> <a href=\"https://a.it\">due</a><img src=\"%1\"><img "
                                 "src=\"http://127.0.0.1:9/x.png\"><img src=\"%2\"></p>")
                      .arg(local, inline_));
    paste(data);
    EXPECT_EQ(imports, 1);
    const QList<RichTextRun> runs = session.lastDocument().runs;
    ASSERT_EQ(runs.size(), 5);
    EXPECT_EQ(runs[0], (RichTextRun{.text = QStringLiteral("uno"), .bold = true}));
    EXPECT_EQ(runs[1], (RichTextRun{.text = QStringLiteral(" ")}));
    // Qt's HTML import underlines links, as browsers show them.
    EXPECT_EQ(runs[2],
              (RichTextRun{.text = QStringLiteral("due"), .underline = true, .link = QStringLiteral("https://a.it")}));
    // Neither the local file nor the remote address was read.
    EXPECT_EQ(runs[3], (RichTextRun{.text = QStringLiteral("[Immagine non importata][Immagine non importata]")}));
    EXPECT_TRUE(runs[4].imageID && store().imageURL(*runs[4].imageID));
}

} // namespace

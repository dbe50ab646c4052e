/*
 * Moves rich text between the editor session and the system clipboard. Copy offers plain text, the
 * app's own JSON type and RTF. Paste picks one representation in a fixed order of preference: own
 * JSON, local files, PNG, TIFF, a formula, a safe address, RTF, HTML, then plain text. Every
 * failure is reported through the session instead of thrown, and each branch inserts at most once,
 * under an undo name.
 */
#include "app/services/RichClipboard.h"

#include "app/services/AppModel.h"
#include "app/services/FormulaRenderer.h"
#include "app/services/MediaStore.h"
#include "app/services/PastedRichText.h"
#include "app/services/RichEditorSession.h"
#include "app/services/RichTextCodec.h"
#include "app/services/RtfWriter.h"
#include "app/services/StyledText.h"
#include "core/RecordJson.h"

#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTextDocument>

namespace {

const QString kPaste = QStringLiteral("Incolla");
const QString kUnreadableImage = QStringLiteral("Impossibile leggere l’immagine.");
const QString kRtfType = QStringLiteral("text/rtf");

// Reports the failure being handled, as the user reads it.
void reportCurrent(RichEditorSession& session) {
    // Only valid inside a catch block, where current_exception is the exception being handled.
    session.reportError(messageOf(std::current_exception()));
}

RichTextDocument selectedDocument(RichEditorSession& session) {
    const QTextCursor selection = session.host()->selection();
    // The copy covers the selection from its start, for its length, whichever way the selection
    // was made.
    const auto copied = StyledText::copy(session.host()->content(), selection.selectionStart(),
                                         selection.selectionEnd() - selection.selectionStart());
    return RichTextCodec::document(*copied);
}

void insertChecked(RichEditorSession& session, const RichTextDocument& document) {
    try {
        document.validate();
    } catch (const std::exception&) {
        reportCurrent(session);
        return;
    }
    session.insertDocument(document, kPaste);
}

// Our own type, copied from this or another library.
void pasteDocument(RichEditorSession& session, const QByteArray& json) {
    RichTextDocument document;
    try {
        // Images travel as identifiers only, so they resolve only if this library's media folder
        // already holds the files.
        document = RecordJson::decode<RichTextDocument>(json, JsonForm::database);
        document.validate();
    } catch (const std::exception&) {
        reportCurrent(session);
        return;
    }
    const MediaStore store(session.mediaDirectory);
    // One missing image refuses the whole paste rather than inserting a broken reference.
    for (const QString& identifier : document.mediaIDs())
        if (!store.imageURL(identifier)) {
            session.reportError(
                QStringLiteral("Un’immagine copiata non è disponibile. Importa il mazzo Quenda completo."));
            return;
        }
    session.insertDocument(document, kPaste);
}

void pasteFiles(RichEditorSession& session, const QList<QUrl>& files, const ImageImporters& importers) {
    if (!importers.file) {
        session.reportError(kUnreadableImage);
        return;
    }
    RichTextDocument document;
    // Each file becomes one object-replacement character with its image. The first failure reports
    // and inserts nothing, even if earlier files were already imported.
    for (const QUrl& file : files) {
        try {
            document.runs.append({.text = QString(QChar::ObjectReplacementCharacter), .imageID = importers.file(file)});
        } catch (const std::exception&) {
            reportCurrent(session);
            return;
        }
    }
    session.insertDocument(document, kPaste);
}

void pasteImage(RichEditorSession& session, const QByteArray& data, const QString& extension,
                const ImageImporters& importers) {
    if (!importers.data) {
        session.reportError(kUnreadableImage);
        return;
    }
    QString identifier;
    try {
        identifier = importers.data(data, extension);
    } catch (const std::exception&) {
        reportCurrent(session);
        return;
    }
    session.insertImage(identifier);
}

// The PNG bytes on the clipboard: as offered, or encoded from the image Qt holds.
QByteArray pngData(const QMimeData& data) {
    // PNG bytes offered as such are used unchanged; otherwise the QImage is re-encoded as PNG in
    // memory. No image at all gives empty bytes, which makes paste move on.
    if (data.hasFormat(QStringLiteral("image/png")))
        return data.data(QStringLiteral("image/png"));
    if (!data.hasImage())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    qvariant_cast<QImage>(data.imageData()).save(&buffer, "PNG");
    return bytes;
}

bool onlyLocalFiles(const QList<QUrl>& urls) {
    // An empty list is false, so a clipboard without URLs falls through to the next format.
    return !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

} // namespace

std::unique_ptr<QMimeData> RichClipboard::mimeData(const RichTextDocument& document, const QString& mediaDirectory) {
    auto data = std::make_unique<QMimeData>();
    data->setText(document.exportText());
    try {
        // An encoding failure only leaves out our own type; plain text and RTF are still offered.
        data->setData(kDocumentType, RecordJson::encode(document, JsonForm::database));
    } catch (const std::exception&) {
    }
    data->setData(kRtfType, RtfWriter::write(document, mediaDirectory));
    return data;
}

void RichClipboard::copy(RichEditorSession& session, QClipboard& clipboard) {
    if (!session.host() || !session.host()->selection().hasSelection())
        return;
    // QClipboard takes ownership of the mime data, hence the release.
    clipboard.clear();
    clipboard.setMimeData(mimeData(selectedDocument(session), session.mediaDirectory).release());
}

void RichClipboard::cut(RichEditorSession& session, QClipboard& clipboard) {
    if (!session.host() || !session.host()->selection().hasSelection())
        return;
    copy(session, clipboard);
    const QTextCursor selection = session.host()->selection();
    // Runs after copy, so the text is on the clipboard before the replacement with nothing deletes
    // it.
    session.replace(selection.selectionStart(), selection.selectionEnd() - selection.selectionStart(), nullptr,
                    QStringLiteral("Taglia"));
}

void RichClipboard::paste(RichEditorSession& session, const QMimeData& data, const ImageImporters& importers) {
    if (!session.host())
        return;
    if (data.hasFormat(kDocumentType)) {
        const QByteArray json = data.data(kDocumentType);
        // JSON above the size limit is skipped, not refused, so a smaller representation of the
        // same copy can still paste.
        if (json.size() <= kMaximumDocumentBytes)
            return pasteDocument(session, json);
    }
    if (const QList<QUrl> urls = data.urls(); onlyLocalFiles(urls))
        return pasteFiles(session, urls, importers);
    if (const QByteArray png = pngData(data); !png.isEmpty())
        return pasteImage(session, png, QStringLiteral("png"), importers);
    if (data.hasFormat(QStringLiteral("image/tiff")))
        return pasteImage(session, data.data(QStringLiteral("image/tiff")), QStringLiteral("tiff"), importers);
    const QString text = data.hasText() ? data.text() : QString();
    // A text that parses as a formula but fails to render is reported and goes no further. It is
    // not pasted as plain text.
    if (const std::optional<QString> formula = data.hasText() ? pastedFormula(text) : std::nullopt) {
        if (const std::optional<QString> message = FormulaRenderer::error(*formula))
            return session.reportError(*message);
        return session.insertFormula(*formula);
    }
    // An address pasted over selected words links them.
    if (const QString address = text.trimmed(); data.hasText() && RichTextCodec::safeLink(address))
        return session.insertLink(session.state().selectedText, address);
    if (data.hasFormat(kRtfType)) {
        const QByteArray rtf = data.data(kRtfType);
        // RTF above the limit falls through to HTML and then plain text.
        if (rtf.size() <= kMaximumRichTextBytes) {
            RichTextDocument document;
            try {
                document = PastedRichText::fromRtf(rtf, importers);
            } catch (const std::exception&) {
                return reportCurrent(session);
            }
            return insertChecked(session, document);
        }
    }
    if (data.hasHtml()) {
        const QByteArray html = data.data(QStringLiteral("text/html"));
        if (html.size() <= kMaximumRichTextBytes)
            return insertChecked(session, PastedRichText::fromHtml(QString::fromUtf8(html), importers));
    }
    if (!data.hasText())
        return;
    // The limit is counted in UTF-8 bytes, not characters.
    if (text.toUtf8().size() > kMaximumPlainTextBytes)
        return session.reportError(QStringLiteral("Il testo incollato supera 1 MiB."));
    session.insertPlainText(text, kPaste);
}

void RichClipboard::pastePlainText(RichEditorSession& session, const QMimeData& data) {
    if (!data.hasText())
        return;
    const QString text = data.text();
    // Unlike paste, oversized text is dropped here without a message.
    if (text.toUtf8().size() <= kMaximumPlainTextBytes)
        session.insertPlainText(text, QStringLiteral("Incolla testo"));
}

std::optional<QString> RichClipboard::pastedFormula(const QString& text) {
    const QString trimmed = text.trimmed();
    // "$$" precedes "$", so "$$x$$" yields "x" rather than "$x$".
    static const std::array<std::pair<QString, QString>, 4> delimiters = {
        {{QStringLiteral("\\("), QStringLiteral("\\)")},
         {QStringLiteral("\\["), QStringLiteral("\\]")},
         {QStringLiteral("$$"), QStringLiteral("$$")},
         {QStringLiteral("$"), QStringLiteral("$")}}};
    for (const auto& [open, close] : delimiters)
        if (trimmed.size() > open.size() + close.size() && trimmed.startsWith(open) && trimmed.endsWith(close))
            return trimmed.mid(open.size(), trimmed.size() - open.size() - close.size());
    // Undelimited text counts only when it starts with a backslash and the renderer reports no
    // error.
    if (trimmed.startsWith(u'\\') && !FormulaRenderer::error(trimmed))
        return trimmed;
    return std::nullopt;
}

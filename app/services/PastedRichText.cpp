/*
 * Turns pasted RTF or HTML into a RichTextDocument. Each embedded picture with bytes goes through
 * the data importer and becomes an attachment run. fromRtf walks the runs RtfReader yields and
 * sanitises every run without a stored picture. fromHtml lets Qt parse the HTML into a document
 * that loads nothing, puts attachment formats on the picture characters, and hands the result to
 * RichTextCodec::document.
 */
#include "app/services/PastedRichText.h"

#include "app/services/QuendaTextAttachment.h"
#include "app/services/RichTextCodec.h"
#include "app/services/RtfReader.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// An identifier for the bytes of a pasted picture, or nothing when it cannot be stored.
std::optional<QString> imported(const QByteArray& bytes, const ImageImporters& importers) {
    // Empty bytes and a missing importer give nothing at once, without calling anything.
    if (bytes.isEmpty() || !importers.data)
        return std::nullopt;
    try {
        // No extension is offered, so the importer detects the format from the bytes alone.
        return importers.data(bytes, std::nullopt);
    } catch (const std::exception&) {
        // Any import failure counts as "not stored", so one bad picture never aborts the paste.
        return std::nullopt;
    }
}

// A text document that loads no resource: no file, no network address, no style sheet.
class SealedTextDocument : public QTextDocument {
protected:
    // Returning an empty variant for every resource request is what keeps remote images, files and
    // style sheets from being fetched during setHtml.
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// The bytes of a "data:" address in base64 or percent-encoding; empty for any other address.
QByteArray dataOf(const QString& address) {
    if (!address.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive))
        return {};
    const qsizetype comma = address.indexOf(u',');
    if (comma < 0)
        return {};
    // The header is whatever sits between "data:" and the first comma. In
    // "data:image/png;base64,AAAA" it is "image/png;base64", and the payload is "AAAA".
    const QStringView header = QStringView(address).mid(5, comma - 5);
    const QByteArray payload = QStringView(address).mid(comma + 1).toLatin1();
    if (header.endsWith(u";base64", Qt::CaseInsensitive)) {
        // Invalid base64 yields empty bytes, which imported turns into no identifier.
        const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
        return decoded ? *decoded : QByteArray();
    }
    return QByteArray::fromPercentEncoding(payload);
}

} // namespace

RichTextDocument PastedRichText::fromRtf(const QByteArray& rtf, const ImageImporters& importers) {
    QList<RichTextRun> runs;
    for (const RtfRun& read : RtfReader::read(rtf)) {
        RichTextRun run = read.run;
        if (const std::optional<QString> identifier = imported(read.picture, importers)) {
            // A stored picture drops its link and bypasses sanitising, keeping its other
            // formatting.
            run.link.reset();
            run.imageID = identifier;
            runs.append(run);
        } else {
            runs.append(RichTextCodec::sanitized(run));
        }
    }
    return {RichTextCodec::coalesced(runs)};
}

RichTextDocument PastedRichText::fromHtml(const QString& html, const ImageImporters& importers) {
    SealedTextDocument styled;
    // The document is a scratch copy, so no undo history is kept.
    styled.setUndoRedoEnabled(false);
    styled.setHtml(html);
    // Pictures with their bytes become our attachments; the rest stay foreign objects.
    QList<std::pair<int, QTextCharFormat>> pictures;
    for (QTextBlock block = styled.begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            const QString name = fragment.charFormat().toImageFormat().name();
            // Every character of an image fragment gets its own attachment format and its own
            // position.
            for (int i = 0; i < fragment.length(); ++i)
                if (const std::optional<QString> identifier = imported(dataOf(name), importers)) {
                    QTextCharFormat format = fragment.charFormat();
                    QuendaTextAttachment{.imageID = identifier}.applyTo(format);
                    pictures.append({fragment.position() + i, format});
                }
        }
    // Formats change only after the walk, because setting a character format can merge or split
    // the fragments being iterated. Each cursor selects exactly one character.
    for (const auto& [position, format] : pictures) {
        QTextCursor cursor(&styled);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
    return RichTextCodec::document(styled);
}

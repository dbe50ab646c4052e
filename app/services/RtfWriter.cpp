/*
 * Builds RTF from a document's runs in one pass. `write` opens each paragraph lazily with its
 * alignment, splits each run's text at paragraph ends and passes each piece to `appendStyled`,
 * which wraps it in a formatting group and, for links, a HYPERLINK field. Image runs go to
 * `appendImage`, which embeds PNG or JPEG bytes found through MediaStore or writes a styled
 * placeholder instead. All text, link targets included, passes through `appendText`, which escapes
 * RTF's special characters and every non-ASCII unit.
 */
#include "app/services/RtfWriter.h"

#include "app/services/MediaStore.h"
#include "app/services/RichTextCodec.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace {

// These are the characters `write` turns into a \par, so "\r\n" yields two paragraph ends.
bool endsParagraph(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
}

void appendText(QByteArray& out, QStringView text) {
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'\\' || unit == u'{' || unit == u'}') {
            out += '\\';
            out += char(unit);
        } else if (unit == u'\t') {
            out += "\\tab ";
        } else if (unit >= 0x20 && unit < 0x80) {
            out += char(unit);
        } else if (unit >= 0x80) {
            // A signed 16-bit code unit, then the one fallback character readers without Unicode show.
            out += "\\u" + QByteArray::number(qint16(unit)) + '?';
        }
    }
}

// Leading, and any value the switch does not name, falls through to \ql.
const char* alignmentWord(RichTextAlignment alignment) {
    switch (alignment) {
    case RichTextAlignment::center:
        return "\\qc";
    case RichTextAlignment::trailing:
        return "\\qr";
    case RichTextAlignment::leading:
        break;
    }
    return "\\ql";
}

// The trailing space ends the last control word, so the text written after it is not read as part
// of that word.
QByteArray formatting(const RichTextRun& run) {
    QByteArray words;
    if (run.bold)
        words += "\\b";
    if (run.italic)
        words += "\\i";
    if (run.underline)
        words += "\\ul";
    // The size the editor shows the style at, in half points.
    const double points = RichTextCodec::attributes({.style = run.style}, 14, QColor()).character.fontPointSize();
    // The size is doubled and rounded, so 10.5 points gives \fs21.
    return words + "\\fs" + QByteArray::number(qRound(2 * points)) + ' ';
}

// The field instruction holds the link escaped like any text. The result group holds the styled
// text, and the two closing braces end \fldrslt and \field.
void appendStyled(QByteArray& out, const RichTextRun& run, QStringView text) {
    if (run.link) {
        out += "{\\field{\\*\\fldinst{HYPERLINK \"";
        appendText(out, *run.link);
        out += "\"}}{\\fldrslt";
    }
    out += '{' + formatting(run);
    appendText(out, text);
    out += '}';
    if (run.link)
        out += "}}";
}

// A PNG or JPEG image with its bytes and its size in twips at 96 pixels an inch; "[Immagine]" otherwise.
void appendImage(QByteArray& out, const RichTextRun& run, const QString& mediaDirectory) {
    // Stays empty when there is no path, the file cannot be opened or it exceeds the store's
    // limit. `kind` is then null and the placeholder is written.
    QByteArray bytes;
    if (const std::optional<QString> path = MediaStore(mediaDirectory).imageURL(*run.imageID)) {
        QFile file(*path);
        if (file.open(QIODevice::ReadOnly) && file.size() <= MediaStore::kMaximumImageBytes)
            bytes = file.readAll();
    }
    // Only the leading signature bytes decide the picture kind.
    const char* kind = bytes.startsWith("\x89PNG")        ? "\\pngblip"
                       : bytes.startsWith("\xFF\xD8\xFF") ? "\\jpegblip"
                                                          : nullptr;
    QBuffer buffer(&bytes);
    // Reads the image header for its pixel size, and an unreadable header also ends in the
    // placeholder.
    const QSize size = kind ? QImageReader(&buffer).size() : QSize();
    if (!size.isValid()) {
        appendStyled(out, run, u"[Immagine]");
        return;
    }
    out += "{\\pict";
    out += kind;
    // Goal sizes use 15 twips a pixel (1440 twips an inch over 96 pixels), so 200×100 pixels give
    // \picwgoal3000\pichgoal1500.
    out += "\\picw" + QByteArray::number(size.width()) + "\\pich" + QByteArray::number(size.height()) + "\\picwgoal" +
           QByteArray::number(size.width() * 15) + "\\pichgoal" + QByteArray::number(size.height() * 15) + '\n';
    const QByteArray hex = bytes.toHex();
    // Each hex line holds 128 digits, or 64 bytes.
    for (qsizetype at = 0; at < hex.size(); at += 128)
        out += hex.mid(at, 128) + '\n';
    out += '}';
}

} // namespace

QByteArray RtfWriter::write(const RichTextDocument& document, const QString& mediaDirectory) {
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Sans;}}\n";
    bool inParagraph = false;
    // Emits \pard once per paragraph, so a paragraph takes the alignment of the first run that
    // writes into it.
    const auto enterParagraph = [&](RichTextAlignment alignment) {
        if (inParagraph)
            return;
        out += "\\pard";
        out += alignmentWord(alignment);
        out += ' ';
        inParagraph = true;
    };
    for (const RichTextRun& run : document.runs) {
        if (run.imageID) {
            enterParagraph(run.alignment);
            appendImage(out, run, mediaDirectory);
            continue;
        }
        // A formula's source is written as text, and appendText then escapes the backslashes of
        // its delimiters.
        const QString text = run.latex ? QStringLiteral("\\(") + *run.latex + QStringLiteral("\\)") : run.text;
        qsizetype start = 0;
        // Running up to text.size() flushes the piece after the last paragraph end. An empty run
        // writes nothing.
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i < text.size() && !endsParagraph(text[i]))
                continue;
            if (i > start) {
                enterParagraph(run.alignment);
                appendStyled(out, run, QStringView(text).mid(start, i - start));
            }
            if (i < text.size()) {
                // Two paragraph ends in a row still give the empty paragraph its \pard before
                // \par.
                enterParagraph(run.alignment);
                out += "\\par\n";
                inParagraph = false;
            }
            start = i + 1;
        }
    }
    // The last paragraph gets no closing \par. The brace closes the group the header opened.
    return out + '}';
}

/*
 * Checks rich-text documents and derives plain forms from their runs. `validate` refuses an
 * oversized run list, then walks the runs in order, keeping a running UTF-8 byte total and
 * checking each run either as an attachment or as text with an optional link. Links are parsed as
 * URI references and held to the http, https and mailto schemes. Every refusal throws
 * QuendaError::invalidContent through `fail`. `validateMatchingDocument` runs `validate`, then
 * compares the concatenated run texts with the note's plain field.
 */
#include "core/RichTextDocument.h"

#include "core/MediaIdentifier.h"
#include "core/PlainText.h"
#include "core/QuendaError.h"
#include "core/UriReference.h"

#include <QChar>

namespace {

constexpr qsizetype kMaxRuns = 10'000;
// Counts the UTF-8 bytes of run texts, formulas and links together, across the whole document.
constexpr qsizetype kMaxContentBytes = 1'048'576;
constexpr qsizetype kMaxFormulaBytes = 8'192;
constexpr qsizetype kMaxLinkBytes = 8'192;

[[noreturn]] void fail(const QString& message) {
    throw QuendaError::invalidContent(message);
}

// White space, line breaks (Zs, Zl, Zp and the C0/C1 breaks, which are Cc) and every control or format
// character (Cc, Cf), tested per Unicode scalar so that format characters outside the BMP count too.
bool hasSpaceOrControlCharacter(QStringView text) {
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t scalar = text[i].unicode();
        // A surrogate pair is joined into one scalar, so a format character outside the BMP is
        // classified correctly. A lone surrogate is classified by itself and is not among the
        // refused categories.
        if (QChar::isHighSurrogate(scalar) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        switch (QChar::category(scalar)) {
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Control:
        case QChar::Other_Format:
            return true;
        default:
            break;
        }
    }
    return false;
}

bool isUsablePort(QStringView digits) {
    qsizetype significant = 0;
    // Leading zeros are skipped, so "00080" reads as 80 and "000" reads as an empty number, which
    // `toInt` gives as 0.
    while (significant < digits.size() && digits[significant] == u'0')
        ++significant;
    const QStringView number = digits.sliced(significant);
    // The length test comes first so that `toInt` never sees more than five digits; for example
    // "065536" becomes "65536", which has five digits but exceeds 65535.
    return number.size() <= 5 && number.toInt() <= 65'535;
}

void validateLink(const QString& link) {
    static const QString invalid = QStringLiteral("Il collegamento non è valido.");
    static const QString unsupported = QStringLiteral("Usa un collegamento http, https o mailto valido.");
    // Both cheap checks run before parsing, so an overlong link or one with spaces is refused
    // without building a reference.
    if (PlainText::utf8Size(link) > kMaxLinkBytes || hasSpaceOrControlCharacter(link))
        fail(invalid);
    const std::optional<UriReference> reference = UriReference::parse(link);
    if (!reference || !reference->scheme)
        fail(invalid);

    // The scheme is compared in lower case, so "HTTPS:" is accepted.
    const QString scheme = reference->scheme->toLower();
    const bool hasHost = !reference->host.isEmpty();
    if (scheme == u"http" || scheme == u"https") {
        if (!hasHost)
            fail(unsupported);
    } else if (scheme == u"mailto") {
        // For example, "mailto:" with neither a path nor a host is refused.
        if (reference->path.isEmpty() && !hasHost)
            fail(unsupported);
    } else {
        fail(unsupported);
    }
    // A complete URL also needs a port that a connection can use: the grammar allows any digits, but no
    // address opens with a port above 65535, and the platform's URL type refuses one.
    if (reference->port && !reference->port->isEmpty() && !isUsablePort(*reference->port))
        fail(unsupported);
}

void validateAttachment(const RichTextRun& run) {
    // An attachment must be exactly one U+FFFC with no link, and a run cannot be both an image and
    // a formula.
    if (run.text.size() != 1 || run.text[0] != QChar(kObjectReplacementCharacter) || run.link ||
        (run.imageID && run.latex))
        fail(QStringLiteral("Ogni immagine o formula deve occupare un solo allegato, senza collegamenti."));
    if (run.imageID && !MediaIdentifier::isValid(*run.imageID))
        fail(QStringLiteral("Il riferimento dell’immagine non è valido."));
    if (run.latex && (PlainText::isBlank(*run.latex) || PlainText::utf8Size(*run.latex) > kMaxFormulaBytes))
        fail(QStringLiteral("La formula deve contenere del testo e non superare 8 KiB."));
}

} // namespace

std::string_view rawValue(RichTextStyle style) {
    switch (style) {
    case RichTextStyle::body:
        return "body";
    case RichTextStyle::heading:
        return "heading";
    case RichTextStyle::caption:
        return "caption";
    }
    // Every enumerator returns inside the switch.
    Q_UNREACHABLE();
}

std::optional<RichTextStyle> richTextStyleFromRawValue(std::string_view text) {
    for (RichTextStyle style : {RichTextStyle::body, RichTextStyle::heading, RichTextStyle::caption})
        if (text == rawValue(style))
            return style;
    return std::nullopt;
}

QString RichTextDocument::sourceText() const {
    QString text;
    for (const RichTextRun& run : runs)
        text += run.text;
    return text;
}

QString RichTextDocument::exportText() const {
    QString text;
    for (const RichTextRun& run : runs) {
        if (run.imageID) {
            text += QStringLiteral("[Immagine]");
        } else if (run.latex) {
            text += QStringLiteral("\\(") + *run.latex + QStringLiteral("\\)");
        } else if (run.link && *run.link != run.text) {
            text += run.text + QStringLiteral(" (") + *run.link + u')';
        } else {
            text += run.text;
        }
    }
    return text;
}

QSet<QString> RichTextDocument::mediaIDs() const {
    QSet<QString> ids;
    for (const RichTextRun& run : runs)
        if (run.imageID)
            ids.insert(*run.imageID);
    return ids;
}

void RichTextDocument::validate() const {
    // Counted before any run is read, so that an oversized list costs nothing to refuse.
    if (runs.size() > kMaxRuns)
        fail(QStringLiteral("Il contenuto contiene troppi frammenti di formattazione."));

    qsizetype totalBytes = 0;
    for (const RichTextRun& run : runs) {
        totalBytes += PlainText::utf8Size(run.text);
        if (run.latex)
            totalBytes += PlainText::utf8Size(*run.latex);
        if (run.link)
            totalBytes += PlainText::utf8Size(*run.link);
        // The limit is checked after each run, so the run that crosses 1 MiB is refused before its
        // own content checks.
        if (totalBytes > kMaxContentBytes)
            fail(QStringLiteral("Il contenuto della carta supera il limite di 1 MiB."));

        if (run.isAttachment()) {
            validateAttachment(run);
        } else {
            // A text run holding U+FFFC would show an attachment with nothing behind it.
            if (run.text.contains(QChar(kObjectReplacementCharacter)))
                fail(QStringLiteral("Il contenuto contiene un allegato senza immagine o formula."));
            if (run.link)
                validateLink(*run.link);
        }
    }
}

void validateMatchingDocument(const std::optional<RichTextDocument>& document, const QString& text,
                              const QString& mismatchMessage) {
    // An absent document always passes, whatever the text.
    if (!document)
        return;
    document->validate();
    const QString source = document->sourceText();
    // Exact equality is tried first; NFD is computed only on a mismatch. Precomposed "é" and "e"
    // followed by a combining acute accent compare equal this way.
    if (source != text &&
        source.normalized(QString::NormalizationForm_D) != text.normalized(QString::NormalizationForm_D))
        throw QuendaError::invalidContent(mismatchMessage);
}

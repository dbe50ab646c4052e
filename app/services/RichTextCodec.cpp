/*
 * Converts between Qt's QTextDocument and RichTextDocument runs, in both directions. To write,
 * `attributed` feeds each run to StyledTextWriter inside one edit block, which splits run text at
 * block-breaking characters and turns each attachment run into a U+FFFC carrying the attachment
 * and how it is shown; then it registers the attachment handler and restarts the layout. To read,
 * `document` walks each block's fragments and the separator after it through appendRange, and
 * `coalesced` merges neighbours with equal formatting. Links pass `safeLink` (through linkText) in
 * both directions.
 */
#include "app/services/RichTextCodec.h"

#include "app/services/FormulaRenderer.h"
#include "app/services/InlineMarkdown.h"
#include "app/services/MediaStore.h"
#include "app/services/QuendaTextAttachment.h"
#include "app/services/RichTextProperties.h"
#include "core/UriReference.h"

#include <QFile>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// Replaces every U+FFFC in a run that `sanitized` handles, that is, an object that carries no
// QuendaTextAttachment.
const QString kForeignAttachment = QStringLiteral("[Immagine non importata]");

// Text of another origin, or none, is body text.
RichTextStyle styleOf(const QTextCharFormat& format) {
    // The property is turned into Latin-1 bytes so that it can be matched as a std::string_view;
    // an absent property gives an empty name, which value_or turns into body.
    const QByteArray name = format.stringProperty(RichTextProperty::textStyle).toLatin1();
    return richTextStyleFromRawValue(std::string_view(name.data(), size_t(name.size()))).value_or(RichTextStyle::body);
}

// Font size multipliers: at a base of 24 points a heading is 32.4 points, a caption 20.4 and body
// 24.
double styleScale(RichTextStyle style) {
    switch (style) {
    case RichTextStyle::heading:
        return 1.35;
    case RichTextStyle::caption:
        return 0.85;
    case RichTextStyle::body:
        break;
    }
    // Body, and any value outside the switch, keeps the base size.
    return 1;
}

Qt::Alignment qtAlignment(RichTextAlignment alignment) {
    switch (alignment) {
    case RichTextAlignment::center:
        return Qt::AlignHCenter;
    case RichTextAlignment::trailing:
        return Qt::AlignRight;
    case RichTextAlignment::leading:
        break;
    }
    return Qt::AlignLeft;
}

// Justified, natural and left paragraphs all read as leading.
RichTextAlignment alignmentOf(const QTextBlockFormat& format) {
    // Centre is tested before right, so a format carrying both bits reads as centre.
    const Qt::Alignment alignment = format.alignment();
    if (alignment & Qt::AlignHCenter)
        return RichTextAlignment::center;
    if (alignment & Qt::AlignRight)
        return RichTextAlignment::trailing;
    return RichTextAlignment::leading;
}

// The characters QTextCursor turns into block boundaries. A line feed is the usual one; the others are
// remembered on the separator's format so that they come back as written.
bool breaksBlock(QChar c) {
    // The same set decides where StyledTextWriter splits a run and which stored separator
    // characters separatorText accepts.
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

QString separatorText(const QTextCharFormat& format) {
    const QString written = format.stringProperty(RichTextProperty::separatorCharacter);
    // Only a single block-breaking character is trusted. An absent property (the writer stores
    // none for a line feed) or any other value gives a line feed.
    return written.size() == 1 && breaksBlock(written[0]) ? written : QStringLiteral("\n");
}

std::optional<QString> linkText(const QString& text) {
    // Returns the FullyEncoded text of an accepted link, so stored links keep one normalised form;
    // a refused link gives nullopt.
    const std::optional<QUrl> url = RichTextCodec::safeLink(text);
    if (!url)
        return std::nullopt;
    return url->toString(QUrl::FullyEncoded);
}

// An image is never enlarged, never wider than max(w, 40) and never taller than 320 points.
QSizeF fitted(QSizeF size, double maximumWidth) {
    // The scale only ever shrinks. Example: 800 × 600 at a maximum width of 420 gives min(1,
    // 0.525, 0.533) = 0.525, so 420 × 315. A side shorter than 1 is skipped, which avoids dividing
    // by zero.
    double scale = 1;
    if (size.width() >= 1)
        scale = std::min(scale, std::max(maximumWidth, 40.0) / size.width());
    if (size.height() >= 1)
        scale = std::min(scale, 320 / size.height());
    return size * scale;
}

// The thumbnail of a stored image at twice the width it may take (at least 200, at most 1600 pixels),
// one point per pixel, so that it stays sharp on dense screens. The file is read afresh every time.
std::optional<QImage> thumbnail(const QString& identifier, const RichTextRendering& rendering) {
    // The MediaStore is built from the rendering on every call. An identifier it cannot resolve
    // gives no picture, so the caller shows the placeholder.
    const std::optional<QString> path = MediaStore(rendering.mediaDirectory, *rendering.decoder).imageURL(identifier);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    // An oversized file is refused by its size before any byte is read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MediaStore::kMaximumImageBytes)
        return std::nullopt;
    // At a maximum width of 420 the decoder is asked for 840 pixels; at 50 it is asked for 200
    // (the lower bound); at 1000 it is asked for 1600 (the upper bound).
    const double pixels = std::max(std::min(2 * rendering.maximumImageWidth, 1600.0), 200.0);
    QImage image = rendering.decoder->thumbnail(file.readAll(), int(pixels));
    if (image.isNull())
        return std::nullopt;
    // A ratio of 1 makes deviceIndependentSize equal the pixel size; fitted then shrinks it to the
    // display size.
    image.setDevicePixelRatio(1);
    return image;
}

AttachmentAppearance appearance(const RichTextRun& run, const RichTextRendering& rendering) {
    const double baseFontSize = rendering.baseFontSize;
    // An image identifier wins. Otherwise the formula source is dereferenced, so callers must pass
    // a run that has one or the other.
    const std::optional<QImage> picture =
        run.imageID
            ? thumbnail(*run.imageID, rendering)
            : FormulaRenderer::image(*run.latex, 1.2 * baseFontSize, rendering.textColor, rendering.maximumImageWidth);
    AttachmentAppearance shown;
    // The placeholder size still goes through fitted. At a maximum width of 100 it becomes 100 ×
    // about 19.
    QSizeF size(210, 40);
    if (picture) {
        shown.picture = *picture;
        size = picture->deviceIndependentSize();
    } else {
        shown.placeholder =
            run.imageID ? QStringLiteral("Immagine non disponibile") : QStringLiteral("Formula non disponibile");
        shown.placeholderColor = rendering.secondaryTextColor;
    }
    shown.size = fitted(size, rendering.maximumImageWidth);
    // How far below the baseline the attachment is drawn: 4 points for images, and 0.2 × the base
    // size (4.8 at 24) for formulas.
    shown.drop = run.imageID ? 4 : 0.2 * baseFontSize;
    return shown;
}

// Builds the blocks of the styled text run after run. Qt keeps alignment per block, so the first run
// that reaches a block decides its alignment.
class StyledTextWriter {
public:
    // One edit block, so that the layout hears of the whole text once.
    StyledTextWriter(QTextDocument& target, const RichTextRendering& rendering)
        : m_cursor(&target), m_rendering(rendering) {
        // Must be paired with the destructor's endEditBlock; `attributed` scopes the writer so
        // that the block closes before the handler is registered.
        m_cursor.beginEditBlock();
    }
    ~StyledTextWriter() { m_cursor.endEditBlock(); }
    StyledTextWriter(const StyledTextWriter&) = delete;
    StyledTextWriter& operator=(const StyledTextWriter&) = delete;

    // Runs are written in order at the cursor, which always stays at the end of the text.
    void write(const RichTextRun& run) {
        // The link colour replaces the text colour only when the link survived safeLink, because
        // only then is the anchor set.
        RichTextAttributes attributes = RichTextCodec::attributes(run, m_rendering.baseFontSize, m_rendering.textColor);
        if (attributes.character.isAnchor() && m_rendering.linkColor.isValid())
            attributes.character.setForeground(m_rendering.linkColor);
        // An attachment ignores its run text and always inserts exactly one U+FFFC. enterBlock
        // comes first so that a paragraph opening with an attachment still takes its alignment.
        if (run.isAttachment()) {
            enterBlock(attributes.paragraph);
            QTextCharFormat format = attributes.character;
            QuendaTextAttachment{run.imageID, run.latex}.applyTo(format);
            appearance(run, m_rendering).applyTo(format);
            m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
            return;
        }
        // Example: "ab\ncd" inserts "ab", closes the block at the line feed, then inserts "cd"
        // into the new block after the loop. A lone "\n" only closes the block, after aligning it.
        qsizetype start = 0;
        for (qsizetype i = 0; i < run.text.size(); ++i) {
            if (!breaksBlock(run.text[i]))
                continue;
            // The block is aligned before it is closed, so even an empty paragraph takes this
            // run's alignment.
            enterBlock(attributes.paragraph);
            if (i > start)
                m_cursor.insertText(run.text.mid(start, i - start), attributes.character);
            QTextCharFormat separator = attributes.character;
            // Only separators other than a line feed are recorded; separatorText reads them back.
            if (run.text[i] != u'\n')
                separator.setProperty(RichTextProperty::separatorCharacter, QString(run.text[i]));
            // The new block starts with this run's paragraph format, but clearing the flag lets
            // the next run that writes into it replace that format.
            m_cursor.insertBlock(attributes.paragraph, separator);
            m_blockAligned = false;
            start = i + 1;
        }
        if (start < run.text.size()) {
            enterBlock(attributes.paragraph);
            m_cursor.insertText(run.text.mid(start), attributes.character);
        }
    }

private:
    // setBlockFormat replaces the whole format, so it runs once per block. Later runs in the same
    // block cannot change its alignment.
    void enterBlock(const QTextBlockFormat& paragraph) {
        if (m_blockAligned)
            return;
        m_cursor.setBlockFormat(paragraph);
        m_blockAligned = true;
    }

    QTextCursor m_cursor;
    const RichTextRendering& m_rendering;
    // Starts false so that the document's first block is formatted by the first run.
    bool m_blockAligned = false;
};

// Reads runs from the ranges of styled text.
void appendRange(QList<RichTextRun>& runs, const QString& text, const QTextCharFormat& format,
                 const QTextBlockFormat& paragraph) {
    // Within an attachment fragment, every U+FFFC becomes its own attachment run without a link.
    // Any other character keeps only the style and alignment and loses bold, italic, underline and
    // link. The runs are one character long; coalesced joins them again.
    RichTextRun run = RichTextCodec::formatting(format, paragraph);
    const RichTextAlignment alignment = run.alignment;
    if (const std::optional<QuendaTextAttachment> attachment = QuendaTextAttachment::in(format)) {
        run.link.reset();
        for (const QChar c : text) {
            if (c == QChar::ObjectReplacementCharacter) {
                RichTextRun object = run;
                object.text = c;
                object.imageID = attachment->imageID;
                object.latex = attachment->latex;
                runs.append(object);
            } else {
                runs.append({.text = c, .style = run.style, .alignment = alignment});
            }
        }
        return;
    }
    // Every other fragment goes through sanitized: a foreign object becomes placeholder text, and
    // the link is checked again.
    run.text = text;
    runs.append(RichTextCodec::sanitized(run));
}

// Text and attachment fields are not compared; coalesced keeps attachments apart itself.
bool sameFormatting(const RichTextRun& a, const RichTextRun& b) {
    return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline && a.style == b.style &&
           a.alignment == b.alignment && a.link == b.link;
}

} // namespace

RichTextAttributes RichTextCodec::attributes(const RichTextRun& run, double baseFontSize, const QColor& textColor) {
    RichTextAttributes attributes;
    QTextCharFormat& character = attributes.character;
    // Starting from the application font makes the family follow the application; only the size,
    // weight and italic are set from the run.
    character.setFont(QGuiApplication::font());
    character.setFontPointSize(baseFontSize * styleScale(run.style));
    character.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
    character.setFontItalic(run.italic);
    character.setForeground(textColor);
    const std::string_view style = rawValue(run.style);
    character.setProperty(RichTextProperty::textStyle, QString::fromLatin1(style.data(), qsizetype(style.size())));
    // Underline is set only when true; otherwise the format leaves it unset.
    if (run.underline)
        character.setFontUnderline(true);
    // A link that safeLink refuses leaves the text without an anchor. An accepted one is stored in
    // its FullyEncoded form.
    if (const std::optional<QString> link = run.link ? linkText(*run.link) : std::nullopt) {
        character.setAnchor(true);
        character.setAnchorHref(*link);
    }

    QTextBlockFormat& paragraph = attributes.paragraph;
    paragraph.setAlignment(qtAlignment(run.alignment));
    // At 24 points this adds 4.32 points between lines and 8.4 after the paragraph. At 10 points,
    // 1.8 is raised to the minimum of 2.
    paragraph.setLineHeight(std::max(0.18 * baseFontSize, 2.0), QTextBlockFormat::LineDistanceHeight);
    paragraph.setBottomMargin(0.35 * baseFontSize);
    return attributes;
}

std::unique_ptr<QTextDocument> RichTextCodec::attributed(const RichTextDocument& document,
                                                         const RichTextRendering& rendering) {
    auto styled = std::make_unique<QTextDocument>();
    // With undo disabled during writing, the edit block leaves no history, so the returned
    // document starts with an empty undo stack.
    styled->setUndoRedoEnabled(false);
    styled->setDocumentMargin(0);
    {
        // The scope ends the writer's edit block before the attachments are registered.
        StyledTextWriter writer(*styled, rendering);
        for (const RichTextRun& run : document.runs)
            writer.write(run);
    }
    styled->setUndoRedoEnabled(true);
    // The layout comes with the handler. Made before the text was written, it would lay out every paragraph
    // at once; made now, it lays out the first screen and the rest when the event loop is idle. That first
    // screen was laid out before the handler could measure attachments: the page size starts it afresh.
    registerAttachments(*styled);
    styled->setPageSize(styled->pageSize());
    return styled;
}

RichTextRun RichTextCodec::formatting(const QTextCharFormat& character, const QTextBlockFormat& paragraph) {
    // Bold means heavier than Medium, so DemiBold and heavier read as bold while Medium does not.
    // The link is taken as written; sanitized or appendRange decide whether it is kept.
    return {.bold = character.fontWeight() > QFont::Medium,
            .italic = character.fontItalic(),
            .underline = character.underlineStyle() != QTextCharFormat::NoUnderline,
            .style = styleOf(character),
            .alignment = alignmentOf(paragraph),
            .link = character.isAnchor() ? std::optional(character.anchorHref()) : std::nullopt};
}

// A refused link becomes nullopt, because linkText returns nothing for it.
RichTextRun RichTextCodec::sanitized(RichTextRun run) {
    run.text.replace(QChar::ObjectReplacementCharacter, kForeignAttachment);
    if (run.link)
        run.link = linkText(*run.link);
    return run;
}

RichTextDocument RichTextCodec::document(const QTextDocument& styledText) {
    QList<RichTextRun> runs;
    // Round trip example: writing "ab\n" gives blocks "ab" and "". Reading gives "ab", then the
    // separator "\n" taken from the empty block's format, then nothing, which is "ab\n" again.
    for (QTextBlock block = styledText.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat paragraph = block.blockFormat();
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            appendRange(runs, it.fragment().text(), it.fragment().charFormat(), paragraph);
        // The boundary belongs to the paragraph it ends; its format is the next block's character format.
        if (const QTextBlock next = block.next(); next.isValid())
            appendRange(runs, separatorText(next.charFormat()), next.charFormat(), paragraph);
    }
    return {coalesced(runs)};
}

// Each Markdown span becomes one run with only bold, italic and link set; coalesced then merges
// neighbouring spans that have equal formatting.
RichTextDocument RichTextCodec::legacyDocument(const QString& text) {
    QList<RichTextRun> runs;
    for (const MarkdownSpan& span : InlineMarkdown::parse(text))
        runs.append({.text = span.text,
                     .bold = span.strong,
                     .italic = span.emphasis,
                     .link = span.destination ? linkText(*span.destination) : std::nullopt});
    return {coalesced(runs)};
}

// Two checks apply. UriReference supplies the scheme and host; the scheme is compared in lower
// case, so "HTTPS" passes, and only web links need a host. Then QUrl in strict mode must also
// accept the text.
std::optional<QUrl> RichTextCodec::safeLink(const QString& text) {
    const std::optional<UriReference> reference = UriReference::parse(text);
    if (!reference || !reference->scheme)
        return std::nullopt;
    const QString scheme = reference->scheme->toLower();
    const bool web = scheme == u"http" || scheme == u"https";
    if (!(web || scheme == u"mailto") || (web && reference->host.isEmpty()))
        return std::nullopt;
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// Empty runs are dropped before any comparison, so an empty run between two equally formatted runs
// does not stop them from merging. Two adjacent attachments are never merged, even when identical.
QList<RichTextRun> RichTextCodec::coalesced(const QList<RichTextRun>& runs) {
    QList<RichTextRun> result;
    for (const RichTextRun& run : runs) {
        if (run.text.isEmpty())
            continue;
        if (!result.isEmpty() && !run.isAttachment() && !result.back().isAttachment() &&
            sameFormatting(result.back(), run))
            result.back().text += run.text;
        else
            result.append(run);
    }
    return result;
}

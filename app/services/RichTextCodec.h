#pragma once

#include "app/services/ImageDecoder.h"
#include "core/RichTextDocument.h"

#include <QColor>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QUrl>

#include <memory>
#include <optional>

class QTextDocument;

/// What styled text made from a document depends on besides the document itself.
struct RichTextRendering {
    /// The media folder that image identifiers name files in.
    QString mediaDirectory;
    /// The size of body text in points; headings are 1.35 times it, captions 0.85 times.
    double baseFontSize = 24;
    /// The widest an image or formula may be shown, in points (at least 40 is always allowed).
    double maximumImageWidth = 420;
    /// The primary text colour of the current appearance: text and formulas.
    QColor textColor = Qt::black;
    /// The secondary text colour of the current appearance: the placeholder of a missing picture.
    QColor secondaryTextColor = Qt::darkGray;
    /// The colour of linked text; the text colour when not valid.
    QColor linkColor;
    /// Makes the thumbnails of images.
    const ImageDecoder* decoder = &ImageDecoder::system();
};

/// The formats of one run in Qt's text system.
struct RichTextAttributes {
    /// Font (application font at the style's size, bold and italic), colour, underline, link (as an
    /// anchor) and the text style under RichTextProperty::textStyle.
    QTextCharFormat character;
    /// Alignment, line spacing and spacing after the paragraph.
    QTextBlockFormat paragraph;
};

/// Converts between RichTextDocument and Qt's styled text (QTextDocument), in both directions, so that
/// editing never loses what a document can hold and never keeps what it cannot; and turns the plain
/// text of older notes into documents.
///
/// Positions agree: every character of a run is one character of the styled text, so a UTF-16 position
/// in `sourceText` is the same position in the QTextDocument. A line feed is a block boundary; so are a
/// carriage return and a paragraph separator, which come back as written.
/// Alignment belongs to paragraphs in Qt: each paragraph takes the alignment of its first run, so a
/// document round trips exactly when the runs of each paragraph (up to and including its line feed)
/// share one alignment.
///
/// Everything runs on the user-interface thread (fonts and pictures need the GUI application). Nothing
/// here throws.
namespace RichTextCodec {

/// The formats of `run` at `baseFontSize`: heading 1.35 ×, caption 0.85 ×, line spacing
/// max(0.18 × size, 2) and 0.35 × size after each paragraph (from the base size for every style). A link
/// is kept only when `safeLink` accepts it.
RichTextAttributes attributes(const RichTextRun& run, double baseFontSize, const QColor& textColor);

/// The styled text of `document`. An image or formula run becomes one U+FFFC carrying a
/// QuendaTextAttachment, shown as the image's thumbnail or the formula's picture (at 1.2 × the base
/// size), never enlarged, never wider than max(maximumImageWidth, 40) and never taller than 320 points;
/// what cannot be shown gets a 210 × 40 placeholder ("Immagine non disponibile", "Formula non
/// disponibile"). The result has no margin around the text, the attachment handler registered and an
/// empty undo history.
std::unique_ptr<QTextDocument> attributed(const RichTextDocument& document, const RichTextRendering& rendering);

/// The document that styled text holds: bold and italic from the font weight and style, the style from
/// the text-style property (body when absent), the alignment from the paragraph (centre, right, and
/// leading for anything else), underline when set, links that `safeLink` accepts (in its text form),
/// attachments from QuendaTextAttachment. An object of another kind becomes the text
/// "[Immagine non importata]". The runs are `coalesced`.
RichTextDocument document(const QTextDocument& styledText);

/// The formatting of styled text in `character` within a paragraph of `paragraph`, as `document` reads
/// it: bold, italic, underline, style, alignment, and the link as written (`sanitized` checks it). No text.
RichTextRun formatting(const QTextCharFormat& character, const QTextBlockFormat& paragraph);

/// A plain run of other origin as `document` would read it: a link only when `safeLink` accepts it (in
/// its text form), and "[Immagine non importata]" for every U+FFFC.
RichTextRun sanitized(RichTextRun run);

/// The document of a note written before documents existed: `text` read as inline Markdown with its
/// white space kept. Strong emphasis gives bold, emphasis italic, a link its target when `safeLink`
/// accepts it; code, strikethrough and images keep their text. Everything else stays as written.
RichTextDocument legacyDocument(const QString& text);

/// `text` as a location a link may open: an absolute URI with the scheme http or https and a host, or
/// mailto; nothing otherwise. The URL's `toString(QUrl::FullyEncoded)` is the text form documents keep.
std::optional<QUrl> safeLink(const QString& text);

/// `runs` without empty runs, each run merged into the one before it when neither is an attachment and
/// all their formatting (bold, italic, underline, style, alignment, link) is equal.
QList<RichTextRun> coalesced(const QList<RichTextRun>& runs);

} // namespace RichTextCodec

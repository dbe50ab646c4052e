#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QTextCharFormat>

#include <optional>

class QTextDocument;

/// An image or a formula inside Qt's styled text: one U+FFFC whose character format has the object type
/// `QuendaTextAttachment::objectType` and carries the image identifier or the formula source. Everything
/// lives in the format, so an attachment survives copying between documents (QTextDocumentFragment) and
/// undo like any other formatted character.
struct QuendaTextAttachment {
    /// An image identifier of the media store.
    std::optional<QString> imageID;
    /// A formula source.
    std::optional<QString> latex;

    static constexpr int objectType = QTextFormat::UserObject + 1;

    /// Makes `format` the format of this attachment's character: the object type and the two fields.
    void applyTo(QTextCharFormat& format) const;

    /// The attachment `format` carries; nothing for text, for objects of other kinds (an image pasted from
    /// another application) and for an object of ours that holds neither field.
    static std::optional<QuendaTextAttachment> in(const QTextFormat& format);

    friend bool operator==(const QuendaTextAttachment&, const QuendaTextAttachment&) = default;
};

/// How an attachment is shown, decided by the codec when it builds the styled text.
struct AttachmentAppearance {
    /// Drawn scaled into `size` (a picture with a device pixel ratio above 1 stays sharp on dense screens).
    /// When null, `placeholder` is drawn instead.
    QImage picture;
    /// Drawn in the application font at 12 points, inset by 8 points horizontally and 11 vertically.
    QString placeholder;
    QColor placeholderColor;
    /// The attachment's size in points. An attachment never given an appearance measures 120 × 42.
    QSizeF size;
    /// How far below the baseline the attachment is drawn, in points.
    double drop = 0;

    /// Records this appearance in the format of an attachment's character.
    void applyTo(QTextCharFormat& format) const;
};

/// Lets the layout of `document` measure and draw Quenda attachments (once per layout; calling it again is
/// harmless). Documents made by RichTextCodec::attributed are registered already; a view that gives its
/// document a new layout registers again.
void registerAttachments(QTextDocument& document);

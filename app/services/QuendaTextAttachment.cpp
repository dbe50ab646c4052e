/*
 * Stores Quenda attachments (image identifiers and formula sources) as properties of an object
 * character's format. A handler registered on a document's layout sizes and paints them from those
 * properties alone. QuendaTextAttachment::applyTo and in write and read the identity, and
 * AttachmentAppearance::applyTo writes how the handler draws it. registerAttachments installs one
 * handler per layout, parented to the document.
 */
#include "app/services/QuendaTextAttachment.h"

#include "app/services/RichTextProperties.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTextDocument>

namespace {

// A property that is absent gives nothing, while one set to an empty string gives an empty string,
// so the two stay distinct.
std::optional<QString> optionalText(const QTextFormat& format, int property) {
    if (!format.hasProperty(property))
        return std::nullopt;
    return format.stringProperty(property);
}

// One per document, owned by it: measures and draws the attachments from their formats alone.
class AttachmentHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    // Parented to the document, so the handler is deleted with it.
    explicit AttachmentHandler(QObject* parent) : QObject(parent) {}

    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override {
        const QSizeF size = format.property(RichTextProperty::attachmentSize).toSizeF();
        // An invalid size, as when no appearance was applied, falls back to 120 × 42.
        return size.isValid() ? size : QSizeF(120, 42);
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format) override {
        // Qt sits every inline object on the baseline; the drop moves the drawing below it.
        const QRectF frame = rect.translated(0, format.doubleProperty(RichTextProperty::attachmentDrop));
        const QImage picture = format.property(RichTextProperty::attachmentPicture).value<QImage>();
        // Saving and restoring keeps the render hint, font and pen from leaking into the rest of
        // the layout's painting.
        painter->save();
        if (!picture.isNull()) {
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(frame, picture);
        } else {
            // Twelve logical pixels on one line: a point-sized font wraps the text out of its 18-pixel band.
            QFont font = QGuiApplication::font();
            font.setPixelSize(12);
            painter->setFont(font);
            painter->setPen(format.colorProperty(RichTextProperty::attachmentPlaceholderColor));
            // The band is the frame inset by 8 on each side and 11 at top and bottom: a 200 × 40
            // frame gives a 184 × 18 band.
            const QRectF band = frame.adjusted(8, 11, -8, -11);
            const QString text = QFontMetricsF(font).elidedText(
                format.stringProperty(RichTextProperty::attachmentPlaceholder), Qt::ElideRight, band.width());
            painter->drawText(band, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
        painter->restore();
    }
};

} // namespace

void QuendaTextAttachment::applyTo(QTextCharFormat& format) const {
    format.setObjectType(objectType);
    // Absent fields are cleared rather than left alone, so a format reused from another attachment
    // carries no stale identifier or formula.
    if (imageID)
        format.setProperty(RichTextProperty::imageID, *imageID);
    else
        format.clearProperty(RichTextProperty::imageID);
    if (latex)
        format.setProperty(RichTextProperty::latex, *latex);
    else
        format.clearProperty(RichTextProperty::latex);
}

std::optional<QuendaTextAttachment> QuendaTextAttachment::in(const QTextFormat& format) {
    if (format.objectType() != objectType)
        return std::nullopt;
    QuendaTextAttachment attachment{optionalText(format, RichTextProperty::imageID),
                                    optionalText(format, RichTextProperty::latex)};
    // An object of our type that holds neither field is treated as no attachment.
    if (!attachment.imageID && !attachment.latex)
        return std::nullopt;
    return attachment;
}

void AttachmentAppearance::applyTo(QTextCharFormat& format) const {
    // A null picture is cleared so the handler falls back to drawing the placeholder.
    if (picture.isNull())
        format.clearProperty(RichTextProperty::attachmentPicture);
    else
        format.setProperty(RichTextProperty::attachmentPicture, picture);
    format.setProperty(RichTextProperty::attachmentPlaceholder, placeholder);
    format.setProperty(RichTextProperty::attachmentPlaceholderColor, placeholderColor);
    format.setProperty(RichTextProperty::attachmentSize, size);
    format.setProperty(RichTextProperty::attachmentDrop, drop);
}

void registerAttachments(QTextDocument& document) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    // The existing-handler check makes repeat calls do nothing; registering again would replace
    // the handler and create another object parented to the document.
    if (layout->handlerForObject(QuendaTextAttachment::objectType))
        return;
    layout->registerHandler(QuendaTextAttachment::objectType, new AttachmentHandler(&document));
}

#include "QuendaTextAttachment.moc"

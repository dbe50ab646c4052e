/*
 * Imports a painted PNG into a temporary media folder and loads the editor with a document that
 * mixes a heading, list lines, a link, formulas, that image and a caption. It then renders the
 * editor into pixmaps at two device pixel ratios. The editor stands alone as a window, so it is
 * given the scheme's palette directly.
 */
#include "EditorScenes.h"

#include "ScreenCatalog.h"

#include "app/services/MediaStore.h"
#include "app/services/RichEditorSession.h"
#include "app/ui/RichTextEditor.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>

namespace {

// A landscape of two bands, so that scaling and sharpness show.
QByteArray pictureBytes() {
    // Encoded to PNG bytes in memory, because MediaStore imports bytes rather than a QImage.
    QImage image(480, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 160);
    sky.setColorAt(0, QColor(0x7c, 0xb8, 0xf0));
    sky.setColorAt(1, QColor(0xdc, 0xee, 0xfb));
    painter.fillRect(0, 0, 480, 160, sky);
    painter.fillRect(0, 160, 480, 80, QColor(0x5f, 0x9e, 0x54));
    painter.setBrush(QColor(0xf6, 0xc3, 0x43));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(380, 70), 36, 36);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

RichTextDocument richDocument(const QString& image) {
    const QString object(QChar::ObjectReplacementCharacter);
    return {{{.text = QStringLiteral("Il sistema solare\n"), .bold = true, .style = RichTextStyle::heading},
             {.text = QStringLiteral("I pianeti interni:\n• Mercurio, il più vicino al Sole\n• Venere, vedi ")},
             {.text = QStringLiteral("la scheda della NASA"), .link = QStringLiteral("https://science.nasa.gov")},
             {.text = QStringLiteral("\n• Terra e Marte\nL’energia: ")},
             {.text = object, .latex = QStringLiteral("E = mc^2")},
             {.text = QStringLiteral(", dove "), .italic = true},
             {.text = object, .latex = QStringLiteral("c")},
             {.text = QStringLiteral(" è la velocità della luce.\n"), .italic = true},
             {.text = object, .imageID = image},
             {.text = QStringLiteral("\nUna foto della missione andata persa.\n"),
              .style = RichTextStyle::caption,
              .alignment = RichTextAlignment::center},
             {.text = object, .imageID = QString(64, u'0') + QStringLiteral(".png")},
             {.text = QStringLiteral(" ")},
             {.text = object, .latex = QStringLiteral("\\frac{")}}};
}

} // namespace

bool renderEditorScenes(const QDir& folder, QuendaTheme::Scheme scheme) {
    // The folder and the image imported into it are removed when this function returns, which is
    // after both files have been written.
    QTemporaryDir media;
    const QString image = MediaStore(media.path()).importImage(pictureBytes(), QStringLiteral("png"));
    RichEditorSession session;
    RichTextEditor editor(session);
    editor.setMediaDirectory(media.path());
    editor.setLabel(QStringLiteral("Fronte"));
    editor.setPalette(QuendaTheme::palette(scheme));
    editor.resize(520, 640);
    editor.show();
    editor.setDocument(richDocument(image));
    // Lets pending events run so that the document is laid out before the first render.
    ScreenCatalog::settle();

    const QString appearance = scheme == QuendaTheme::Scheme::light ? QStringLiteral("light") : QStringLiteral("dark");
    bool written = true;
    for (const int ratio : {1, 2}) {
        // At ratio 2 the 520 by 640 editor gives a 1040 by 1280 pixmap. The device pixel ratio
        // keeps painting in logical coordinates, so the render covers the whole pixmap.
        QPixmap picture(editor.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        // render gets only DrawChildren and not DrawWindowBackground, so this fill is what
        // supplies the background.
        picture.fill(QuendaTheme::surface(scheme));
        editor.render(&picture, {}, {}, QWidget::DrawChildren);
        const QString name =
            ratio == 1 ? QStringLiteral("editor-rich-%1.png") : QStringLiteral("editor-rich@2x-%1.png");
        // Saving first means the second ratio is still written even when the first save failed.
        written = picture.save(folder.filePath(name.arg(appearance))) && written;
    }
    return written;
}

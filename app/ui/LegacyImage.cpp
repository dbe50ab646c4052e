/*
 * Resolves a legacy image identifier to a file through the media store and shows that file in a
 * label, turned upright and fitted to a bound, hiding the label whenever nothing loads.
 */
#include "app/ui/LegacyImage.h"

#include "app/services/MediaStore.h"

#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

namespace LegacyImage {

QString path(const QString& mediaDirectory, const QString& identifier) {
    return MediaStore(mediaDirectory)
        .imageURL(identifier)
        .value_or(QDir(mediaDirectory).filePath(QStringLiteral(".missing-image")));
}

bool show(QLabel* label, const std::optional<QString>& path, QSize largest) {
    QImage image;
    if (path) {
        QImageReader reader(*path);
        reader.setAutoTransform(true);
        image = reader.read();
    }
    if (image.isNull()) {
        label->clear();
        label->hide();
        return false;
    }
    const qreal ratio = label->devicePixelRatioF();
    // Fits in device pixels so the image stays sharp: 2000×1000 into 400×300 at ratio 2 gives
    // 800×400 device pixels, shown as 400×200.
    QPixmap pixmap = QPixmap::fromImage(image.scaled(largest * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    label->setPixmap(pixmap);
    label->show();
    return true;
}

} // namespace LegacyImage

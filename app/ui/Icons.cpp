#include "app/ui/Icons.h"

#include <QPainter>

namespace Icons {

QPixmap pixmap(const QString& symbol, const QColor& color, qreal size, qreal devicePixelRatio) {
    Q_UNUSED(symbol);
    QPixmap result(qMax(1, qRound(size * devicePixelRatio)), qMax(1, qRound(size * devicePixelRatio)));
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, qMax(1.0, size / 12)));
    painter.drawEllipse(QRectF(0, 0, size, size).adjusted(size / 6, size / 6, -size / 6, -size / 6));
    return result;
}

QIcon icon(const QString& symbol, const QColor& color, qreal size) {
    QIcon result;
    for (qreal ratio : {1.0, 2.0})
        result.addPixmap(pixmap(symbol, color, size, ratio));
    return result;
}

} // namespace Icons

/*
 * Draws a named SVG picture from the ":/brand/" resources, scaled to fit the widget and centred.
 * No renderer is kept: every query and every paint builds a fresh QSvgRenderer from the name, so
 * changing the name only needs a repaint.
 */
#include "app/ui/BrandImage.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace {

QString resourcePath(const QString& name) {
    // For example, "wordmark" gives ":/brand/wordmark.svg".
    return QStringLiteral(":/brand/%1.svg").arg(name);
}

} // namespace

BrandImage::BrandImage(const QString& name, QWidget* parent) : QWidget(parent), m_name(name) {}

void BrandImage::setName(const QString& name) {
    m_name = name;
    update();
}

bool BrandImage::isLoaded() const {
    // Checks that the resource exists, then parses it to confirm it is readable SVG.
    return QFile::exists(resourcePath(m_name)) && QSvgRenderer(resourcePath(m_name)).isValid();
}

QSize BrandImage::sizeHint() const {
    QSvgRenderer renderer(resourcePath(m_name));
    // An unreadable picture asks for no space at all.
    return renderer.isValid() ? renderer.defaultSize() : QSize(0, 0);
}

void BrandImage::paintEvent(QPaintEvent*) {
    QSvgRenderer renderer(resourcePath(m_name));
    if (!renderer.isValid())
        return;
    QSizeF size = renderer.defaultSize();
    // The picture keeps its proportions. For example, a 200×100 picture in a 300×300 widget
    // becomes 300×150 and is placed at y 75.
    size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    QPainter painter(this);
    renderer.render(&painter, target);
}

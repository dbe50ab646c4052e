/*
 * Turns symbol names into tinted pictures. A table read once from a resource maps each name to an
 * SVG file and a filled flag. pixmap loads that SVG, rewrites its stroke width and colours,
 * renders it in black, then recolours every drawn pixel. Results are kept in QPixmapCache under a
 * key built from every parameter. A name missing from the table, or an SVG that fails to load,
 * draws a circle instead.
 */
#include "app/ui/Icons.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <algorithm>

namespace {

struct Picture {
    QString file;
    bool filled = false;
};

struct SymbolTable {
    QHash<QString, Picture> pictures;
    QStringList order;
};

// Rows of "symbol<TAB>icon[<TAB>filled]"; lines starting with "#" are comments.
const SymbolTable& table() {
    // The table is built on the first call by a function-local static and then reused. A resource
    // that fails to open leaves the table empty, so every symbol draws the fallback.
    static const SymbolTable loaded = [] {
        SymbolTable result;
        QFile file(QStringLiteral(":/icons/symbols.tsv"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return result;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            // Requiring two fields skips blank lines, including the one after a final newline.
            if (line.startsWith(QLatin1Char('#')) || fields.size() < 2)
                continue;
            result.pictures.insert(fields[0], {QStringLiteral(":/icons/%1.svg").arg(fields[1]),
                                               fields.value(2) == QLatin1String("filled")});
            result.order.append(fields[0]);
        }
        return result;
    }();
    return loaded;
}

qreal weightFactor(Icons::Weight weight) {
    switch (weight) {
    case Icons::Weight::light:
        return 0.8;
    case Icons::Weight::regular:
        break;
    case Icons::Weight::medium:
        return 1.12;
    case Icons::Weight::semibold:
        return 1.25;
    case Icons::Weight::bold:
        return 1.45;
    }
    return 1;
}

// The set is drawn on a 24-unit grid with 2-unit lines; small pictures get relatively thicker lines and
// large ones thinner, so that regular lines stay between 1.25 and 2 pixels wide.
QByteArray prepared(const Picture& picture, qreal size, Icons::Weight weight) {
    QFile file(picture.file);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    // At 24 pixels regular the width is clamp(2) = 2 pixels, written as 2 × 24 / 24 = 2 units,
    // unchanged. At 12 pixels it is 1.25 pixels, written as 1.25 × 24 / 12 = 2.5 units, because
    // the SVG is scaled by size / 24.
    const qreal line = std::clamp(size / 12, 1.25, 2.0) * weightFactor(weight);
    svg.replace("stroke-width=\"2\"", QByteArray("stroke-width=\"") + QByteArray::number(line * 24 / size) + '"');
    // The symbol is drawn in black so the tint step can recolour it; filled symbols also get black
    // fill where the file has none.
    svg.replace("currentColor", "#000000");
    if (picture.filled)
        svg.replace("fill=\"none\"", "fill=\"#000000\"");
    return svg;
}

void drawFallback(QPainter& painter, qreal size) {
    painter.setPen(QPen(Qt::black, std::max(1.25, size / 12)));
    painter.drawEllipse(QRectF(0, 0, size, size).adjusted(size / 6, size / 6, -size / 6, -size / 6));
}

} // namespace

namespace Icons {

QPixmap pixmap(const QString& symbol, const QColor& color, qreal size, qreal devicePixelRatio, Weight weight) {
    const QString key = QStringLiteral("quenda-symbol:%1:%2:%3:%4:%5")
                            .arg(symbol, QString::number(color.rgba(), 16), QString::number(size),
                                 QString::number(devicePixelRatio), QString::number(int(weight)));
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    // At least one pixel, so a zero or tiny size still gives a valid image.
    const int pixels = std::max(1, qRound(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto found = table().pictures.constFind(symbol);
    QSvgRenderer renderer;
    if (found != table().pictures.cend() && renderer.load(prepared(*found, size, weight)))
        renderer.render(&painter, QRectF(0, 0, size, size));
    else
        drawFallback(painter, size);
    // Drawn in black, then tinted: the colour replaces every drawn pixel, keeping its coverage.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(0, 0, size, size), color);
    painter.end();
    result = QPixmap::fromImage(image);
    QPixmapCache::insert(key, result);
    return result;
}

QIcon icon(const QString& symbol, const QColor& color, qreal size, Weight weight) {
    QIcon result;
    // Pixmaps at ratios 1 and 2 let the icon pick the sharper one on high-density screens.
    for (qreal ratio : {1.0, 2.0})
        result.addPixmap(pixmap(symbol, color, size, ratio, weight));
    return result;
}

bool isKnown(const QString& symbol) {
    return table().pictures.contains(symbol);
}

QStringList symbols() {
    return table().order;
}

} // namespace Icons

#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

/// The pictures behind symbol names (deck symbols stored in the library and the icons the screens use),
/// drawn from one open SVG icon set and tinted. An unknown name draws a neutral fallback.
namespace Icons {

/// The symbol at `size` logical pixels in `color`, rendered for `devicePixelRatio`.
QPixmap pixmap(const QString& symbol, const QColor& color, qreal size, qreal devicePixelRatio);

/// The symbol as an icon for Qt's own buttons and actions.
QIcon icon(const QString& symbol, const QColor& color, qreal size);

} // namespace Icons

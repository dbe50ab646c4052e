#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

/// The pictures behind symbol names (deck symbols stored in the library and the icons the screens use),
/// drawn from one open SVG icon set and tinted. The names map to the set in resources/icons/symbols.tsv.
/// An unknown name draws a neutral fallback. User-interface thread only (pictures are cached).
namespace Icons {

/// How heavy the lines of a symbol are drawn, as a font's weights are.
enum class Weight { light, regular, medium, semibold, bold };

/// The symbol at `size` logical pixels in `color`, rendered for `devicePixelRatio`. Lines keep about the
/// same visual weight at every size.
QPixmap pixmap(const QString& symbol, const QColor& color, qreal size, qreal devicePixelRatio,
               Weight weight = Weight::regular);

/// The symbol as an icon for Qt's own buttons and actions.
QIcon icon(const QString& symbol, const QColor& color, qreal size, Weight weight = Weight::regular);

/// Whether `symbol` names a picture of the set (otherwise it draws the fallback).
bool isKnown(const QString& symbol);

/// Every symbol name with a picture, in the order of the table.
QStringList symbols();

} // namespace Icons

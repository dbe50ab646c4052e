#pragma once

#include <QFont>

/// The typefaces of the interface: the display face (Manrope) for page and sheet titles, the application
/// font for everything else.
namespace Fonts {

/// Registers the display face for the process; call once at start-up. Without it titles fall back to the
/// application font.
void registerDisplayFace();

/// The display face, semibold, at `pointSize`.
QFont display(qreal pointSize);

/// The application font at `pointSize` and `weight`.
QFont system(qreal pointSize, QFont::Weight weight = QFont::Normal);

} // namespace Fonts

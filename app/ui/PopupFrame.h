#pragma once

#include <QPoint>

class QWidget;

/// Where a popup of its current size opens for `anchor`: `gap` points below it, or above it when the
/// screen has no room below, moved sideways to stay on the screen.
QPoint popupPosition(const QWidget& anchor, const QWidget& popup, int gap);

/// Draws a popup's background: `surface` with a one-point `line` border. For the popup's paintEvent.
void paintPopupFrame(QWidget& popup);

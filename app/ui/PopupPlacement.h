#pragma once

#include <QPoint>

class QWidget;

/// Where a popup of its current size opens for `anchor`: `gap` points below it, or above it when the
/// screen has no room below, moved sideways to stay on the screen.
QPoint popupPosition(const QWidget& anchor, const QWidget& popup, int gap);

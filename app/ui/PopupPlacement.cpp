/*
 * Computes a popup's global top-left beside an anchor widget: below it by gap, flipped above it
 * near the screen's bottom, and clamped sideways to the anchor's screen.
 */
#include "app/ui/PopupPlacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint popupPosition(const QWidget& anchor, const QWidget& popup, int gap) {
    QPoint position = anchor.mapToGlobal(QPoint(0, anchor.height() + gap));
    if (const QScreen* screen = anchor.screen()) {
        const QRect available = screen->availableGeometry();
        if (position.y() + popup.height() > available.bottom())
            position.setY(anchor.mapToGlobal(QPoint(0, 0)).y() - gap - popup.height());
        position.setX(
            std::clamp(position.x(), available.left(), std::max(available.left(), available.right() - popup.width())));
    }
    return position;
}

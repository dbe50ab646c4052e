/*
 * Places and paints popups. popupPosition gives a popup's global top-left next to an anchor, and
 * paintPopupFrame draws the background and border from a popup's paintEvent.
 */
#include "app/ui/PopupFrame.h"

#include "app/ui/QuendaTheme.h"

#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint popupPosition(const QWidget& anchor, const QWidget& popup, int gap) {
    QPoint position = anchor.mapToGlobal(QPoint(0, anchor.height() + gap));
    if (const QScreen* screen = anchor.screen()) {
        const QRect available = screen->availableGeometry();
        // If the popup would pass the screen's bottom, it flips up to end gap points above the
        // anchor's top.
        if (position.y() + popup.height() > available.bottom())
            position.setY(anchor.mapToGlobal(QPoint(0, 0)).y() - gap - popup.height());
        position.setX(
            std::clamp(position.x(), available.left(), std::max(available.left(), available.right() - popup.width())));
    }
    return position;
}

void paintPopupFrame(QWidget& popup) {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(popup.palette());
    QPainter painter(&popup);
    painter.fillRect(popup.rect(), QuendaTheme::surface(scheme));
    painter.setPen(QPen(QuendaTheme::line(scheme), 1));
    painter.drawRect(QRectF(popup.rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

/*
 * Paints a square button. It is dimmed to half opacity when disabled, gets a rounded highlight
 * while hovered, focused or pressed, and shows its symbol centred at about half the button's size.
 */
#include "app/ui/IconButton.h"

#include "app/ui/Icons.h"
#include "app/ui/QuendaTheme.h"

#include <QPainter>
#include <QPainterPath>

IconButton::IconButton(const QString& symbol, const QString& tooltip, int size, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_size(size) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover); // repaints as the pointer enters and leaves
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(size, size);
}

QSize IconButton::sizeHint() const {
    return QSize(m_size, m_size);
}

void IconButton::paintEvent(QPaintEvent*) {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    // The highlight also requires isEnabled, so a disabled button shows only the dimmed symbol.
    if ((underMouse() || hasFocus() || isDown()) && isEnabled()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(path, isDown() ? QuendaTheme::line(scheme) : QuendaTheme::soft(scheme));
    }
    // A 30-pixel button gets a 15.9-pixel symbol, placed at (7.05, 7.05) to centre it.
    const qreal symbolSize = m_size * 0.53;
    // Pressed turns the symbol to the accent colour; every other state uses the muted colour.
    const QColor color = isDown() ? QuendaTheme::accent(scheme) : QuendaTheme::muted(scheme);
    const QPointF origin((width() - symbolSize) / 2, (height() - symbolSize) / 2);
    painter.drawPixmap(origin, Icons::pixmap(m_symbol, color, symbolSize, devicePixelRatioF()));
}

/*
 * Paints the frame as a rounded rectangle with the radius given at construction, filled in the
 * surface colour and outlined in the line colour.
 */
#include "app/ui/SurfaceFrame.h"

#include "app/ui/QuendaTheme.h"

#include <QPainter>
#include <QPainterPath>

SurfaceFrame::SurfaceFrame(qreal radius, QWidget* parent) : QWidget(parent), m_radius(radius) {}

void SurfaceFrame::paintEvent(QPaintEvent*) {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset keeps the one-pixel pen inside the widget instead of clipping half of
    // it at the edges.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    painter.fillPath(path, QuendaTheme::surface(scheme));
    painter.setPen(QPen(QuendaTheme::line(scheme), 1));
    painter.drawPath(path);
}

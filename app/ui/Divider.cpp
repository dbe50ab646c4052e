/*
 * Paints a one-pixel line in the theme's line colour, fixing its thickness across the given
 * orientation.
 */
#include "app/ui/Divider.h"

#include "app/ui/QuendaTheme.h"

#include <QPainter>

Divider::Divider(Qt::Orientation orientation, QWidget* parent) : QWidget(parent) {
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QuendaTheme::line(QuendaTheme::scheme(palette())));
}

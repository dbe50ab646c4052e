/*
 * Shows a named symbol as a fixed-size pixmap in one theme colour, chosen by the tint, and renders
 * it again on each palette change so it follows the appearance.
 */
#include "app/ui/SymbolLabel.h"

#include "app/ui/Icons.h"
#include "app/ui/QuendaTheme.h"

#include <QEvent>

SymbolLabel::SymbolLabel(const QString& symbol, qreal size, Tint tint, QWidget* parent)
    : QLabel(parent), m_symbol(symbol), m_size(size), m_tint(tint) {
    // Rounding up gives a fractional size such as 14.5 a 15×15 box, enough to hold the whole
    // pixmap.
    setFixedSize(qCeil(size), qCeil(size));
    redraw();
}

void SymbolLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        redraw();
}

void SymbolLabel::redraw() {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    QColor color;
    switch (m_tint) {
    case Tint::accent:
        color = QuendaTheme::accent(scheme);
        break;
    case Tint::muted:
        color = QuendaTheme::muted(scheme);
        break;
    case Tint::ink:
        color = QuendaTheme::ink(scheme);
        break;
    case Tint::background:
        color = QuendaTheme::background(scheme);
        break;
    case Tint::green:
        color = QuendaTheme::green(scheme);
        break;
    }
    // Rendering at devicePixelRatioF keeps the symbol sharp on high-density screens.
    setPixmap(Icons::pixmap(m_symbol, color, m_size, devicePixelRatioF()));
}

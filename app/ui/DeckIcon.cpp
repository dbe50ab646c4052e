/*
 * Draws a deck's icon, both as a widget and through the static paint into any painter. The widget
 * keeps only the symbol and parsed colour, and repaints on setDeck.
 */
#include "app/ui/DeckIcon.h"

#include "app/ui/Icons.h"
#include "app/ui/QuendaTheme.h"
#include "core/LibraryRecords.h"

#include <QPainter>
#include <QPainterPath>

DeckIcon::DeckIcon(const Deck& deck, qreal size, QWidget* parent) : QWidget(parent), m_size(size) {
    setDeck(deck);
    setFixedSize(sizeHint());
}

void DeckIcon::setDeck(const Deck& deck) {
    m_symbol = deck.symbol;
    m_color = QuendaTheme::colorFromHex(deck.colorHex);
    update();
}

QSize DeckIcon::sizeHint() const {
    return QSize(qCeil(m_size), qCeil(m_size));
}

void DeckIcon::paint(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color) {
    // save and restore keep the antialiasing hint from leaking into callers' painters.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = color;
    fill.setAlphaF(0.15f);
    QPainterPath path;
    const qreal size = qMin(rect.width(), rect.height());
    // Corners and glyph scale with the shorter side. At 58 the radius is about 15.1 and the glyph
    // about 24.4.
    path.addRoundedRect(rect, size * 0.26, size * 0.26);
    painter.fillPath(path, fill);
    const qreal glyph = size * 0.42;
    QPixmap picture = Icons::pixmap(symbol, color, glyph, painter.device()->devicePixelRatioF(), Icons::Weight::medium);
    painter.drawPixmap(QPointF(rect.center().x() - glyph / 2, rect.center().y() - glyph / 2), picture);
    painter.restore();
}

void DeckIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size), m_symbol, m_color);
}

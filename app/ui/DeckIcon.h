#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

struct Deck;

/// A deck's symbol in the deck's colour on a rounded square of that colour at 15 % opacity.
class DeckIcon : public QWidget {
    Q_OBJECT

public:
    /// A square of `size` logical pixels.
    DeckIcon(const Deck& deck, qreal size, QWidget* parent = nullptr);

    void setDeck(const Deck& deck);
    QString symbol() const { return m_symbol; }
    QColor color() const { return m_color; }

    /// Draws the icon of `symbol` in `color` into `rect` (also used by rows that paint themselves).
    static void paint(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QColor m_color;
    qreal m_size;
};

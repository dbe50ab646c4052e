/*
 * A deck's tile in the library, drawn as a card-style button 176 points tall, with a child face
 * widget filling it. The button supplies the click, focus, lift on hover and shared feedback. The
 * face paints the rounded panel, the deck icon, an arrow, the name, a detail line and a footer
 * with counts, reading the deck and its texts back from the button. The same three texts also form
 * the button's accessible description.
 */
#include "app/ui/DeckCard.h"

#include "app/ui/DeckIcon.h"
#include "app/ui/Fonts.h"
#include "app/ui/Icons.h"
#include "app/ui/LibraryFigures.h"
#include "app/ui/QuendaTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int cardHeight = 176;
constexpr qreal padding = 20;

// The card's drawing; the button around it gives the click, focus and the shared feedback.
class DeckCardFace : public QWidget {
public:
    // The face is the card's child, so the card outlives it. The const_cast only lets the card be
    // passed as its parent.
    explicit DeckCardFace(const DeckCard& card) : QWidget(const_cast<DeckCard*>(&card)), m_card(card) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Insetting by half a point puts the 1-point stroke on whole pixels inside the widget.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(frame, 16, 16);
        painter.fillPath(path, QuendaTheme::surface(scheme));
        // Focus belongs to the button, not the face. A focused card gets a 2-point accent border.
        painter.setPen(QPen(m_card.hasFocus() ? QuendaTheme::accent(scheme) : QuendaTheme::line(scheme),
                            m_card.hasFocus() ? 2 : 1));
        painter.drawPath(path);

        const Deck& deck = m_card.deck();
        DeckIcon::paint(painter, QRectF(padding, padding, 42, 42), deck.symbol,
                        QuendaTheme::colorFromHex(deck.colorHex));
        // The 16-point arrow is placed so its right edge meets the padding: x is the width minus
        // 36.
        painter.drawPixmap(
            QPointF(width() - padding - 16, padding + 2),
            Icons::pixmap(QStringLiteral("arrow.up.right"), QuendaTheme::muted(scheme), 16, devicePixelRatioF()));

        // The text spans the width between the two paddings. For example, a 300-point card gives
        // 260.
        const qreal textWidth = width() - 2 * padding;
        QFont nameFont = Fonts::system(15, QFont::DemiBold);
        painter.setFont(nameFont);
        painter.setPen(QuendaTheme::ink(scheme));
        // Rows from the top: the icon at 20 to 62, the name at 76 to 98, the detail at 100 to 118.
        painter.drawText(QRectF(padding, padding + 56, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(nameFont).elidedText(deck.name, Qt::ElideRight, int(textWidth)));
        const QFont detailFont = Fonts::system(12);
        painter.setFont(detailFont);
        painter.setPen(QuendaTheme::muted(scheme));
        painter.drawText(QRectF(padding, padding + 80, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(detailFont).elidedText(m_card.detailText(), Qt::ElideRight, int(textWidth)));

        // At the fixed 176-point height, bottom is 140, so the divider sits at 128 and the counts
        // fill 140 to 156.
        const qreal bottom = height() - padding - 16;
        painter.setPen(QPen(QuendaTheme::line(scheme), 1));
        painter.drawLine(QPointF(padding, bottom - 12), QPointF(width() - padding, bottom - 12));
        const QFont countFont = Fonts::system(12, QFont::Medium);
        painter.setFont(countFont);
        painter.setPen(QuendaTheme::muted(scheme));
        painter.drawText(QRectF(padding, bottom, textWidth, 16), Qt::AlignLeft | Qt::AlignVCenter, m_card.countText());
        // The ready text turns to the accent colour only when some cards are ready.
        painter.setPen(m_card.readyCount() > 0 ? QuendaTheme::accent(scheme) : QuendaTheme::muted(scheme));
        painter.drawText(QRectF(padding, bottom, textWidth, 16), Qt::AlignRight | Qt::AlignVCenter, m_card.readyText());
    }

private:
    const DeckCard& m_card;
};

} // namespace

DeckCard::DeckCard(const Deck& deck, qsizetype cardCount, qsizetype readyCount, QWidget* parent)
    : QuendaButton(Style::card, deck.name, parent), m_deck(deck), m_cards(cardCount), m_ready(readyCount) {
    setLiftOnHover(true);
    setFixedHeight(cardHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(deck.name);
    // Joins the detail, count and ready texts with ". ", in the same order the face draws them.
    setAccessibleDescription(QStringLiteral("%1. %2. %3").arg(detailText(), countText(), readyText()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DeckCardFace(*this));
}

QString DeckCard::detailText() const {
    // A subtitle takes the place of the collection sentence.
    if (!m_deck.subtitle.isEmpty())
        return m_deck.subtitle;
    return QStringLiteral("%1 %2 nella tua raccolta").arg(m_cards).arg(LibraryFigures::cardWord(m_cards));
}

QString DeckCard::countText() const {
    return QStringLiteral("%1 %2").arg(m_cards).arg(LibraryFigures::cardWord(m_cards));
}

QString DeckCard::readyText() const {
    // When no cards are ready, "Al tuo ritmo" is shown instead of a count.
    if (m_ready == 0)
        return QStringLiteral("Al tuo ritmo");
    return QStringLiteral("%1 %2").arg(m_ready).arg(LibraryFigures::readyWord(m_ready));
}

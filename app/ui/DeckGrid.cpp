/*
 * Lays deck cards into a grid whose column count follows the width. setDecks replaces every card,
 * taking counts from the library and the model's queue and forwarding each click as deckChosen.
 * arrange places cards row by row, and a resize re-places them only when the column count changes.
 */
#include "app/ui/DeckGrid.h"

#include "app/services/AppModel.h"
#include "app/ui/DeckCard.h"
#include "app/ui/LibraryFigures.h"

#include <QGridLayout>
#include <QResizeEvent>

namespace {

constexpr int spacing = 18;
constexpr int minimumCardWidth = 220;

} // namespace

DeckGrid::DeckGrid(QWidget* parent) : QWidget(parent), m_layout(new QGridLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
}

void DeckGrid::setDecks(const QList<Deck>& decks, const AppModel& model) {
    // The card being clicked may be the one that asked for this refresh, so old cards go later.
    for (DeckCard* card : std::as_const(m_cards)) {
        m_layout->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    const QHash<Uuid, qsizetype> cardCounts = LibraryFigures::cardCounts(model.library());
    for (const Deck& deck : decks) {
        auto* card = new DeckCard(deck, cardCounts.value(deck.id), model.queue(deck.id).size(), this);
        connect(card, &DeckCard::clicked, this, [this, id = deck.id] { emit deckChosen(id); });
        m_cards.append(card);
    }
    // Reset so that arrange cannot skip placing the new cards when the column count matches the
    // old one.
    m_columns = 0;
    arrange();
}

void DeckGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void DeckGrid::arrange() {
    // Adding one spacing to the width accounts for the gap the last column lacks. At width 700
    // this gives 718 / 238 = 3 columns, and below 220 there is always one.
    const int columns = std::max(1, (width() + spacing) / (minimumCardWidth + spacing));
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (DeckCard* card : std::as_const(m_cards))
        m_layout->removeWidget(card);
    // Stretches left by a wider arrangement are cleared so no empty column takes space.
    for (int i = 0; i < m_layout->columnCount(); ++i)
        m_layout->setColumnStretch(i, 0);
    for (qsizetype i = 0; i < m_cards.size(); ++i)
        m_layout->addWidget(m_cards[i], int(i / columns), int(i % columns));
    for (int i = 0; i < columns; ++i)
        m_layout->setColumnStretch(i, 1);
}

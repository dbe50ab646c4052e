#pragma once

#include "app/ui/QuendaButton.h"
#include "core/LibraryRecords.h"

/// A deck in the deck grid: its icon, an up-right arrow, its name, its subtitle (or how many cards it
/// collects) and a bottom line with the card count and, on the right, the ready cards in the accent
/// colour or "Al tuo ritmo" when none is ready. Clicking it selects the deck.
class DeckCard : public QuendaButton {
    Q_OBJECT

public:
    DeckCard(const Deck& deck, qsizetype cardCount, qsizetype readyCount, QWidget* parent = nullptr);

    const Deck& deck() const { return m_deck; }
    /// The subtitle, or "N carte nella tua raccolta" when the deck has none.
    QString detailText() const;
    /// "N carte".
    QString countText() const;
    /// "N pronte", or "Al tuo ritmo" with nothing ready.
    QString readyText() const;
    qsizetype readyCount() const { return m_ready; }

private:
    Deck m_deck;
    qsizetype m_cards;
    qsizetype m_ready;
};

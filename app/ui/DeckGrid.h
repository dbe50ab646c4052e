#pragma once

#include "core/LibraryRecords.h"

#include <QList>
#include <QWidget>

class AppModel;
class DeckCard;
class QGridLayout;

/// Deck cards in an adaptive grid: as many columns as fit at 220 pixels or more each, 18 pixels apart.
class DeckGrid : public QWidget {
    Q_OBJECT

public:
    explicit DeckGrid(QWidget* parent = nullptr);

    /// Shows `decks` in their order, with their card and ready counts from `model`.
    void setDecks(const QList<Deck>& decks, const AppModel& model);
    const QList<DeckCard*>& cards() const { return m_cards; }

signals:
    void deckChosen(const Uuid& deckID);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QGridLayout* m_layout;
    QList<DeckCard*> m_cards;
    int m_columns = 0;
};

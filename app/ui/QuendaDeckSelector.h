#pragma once

#include "core/LibraryRecords.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class DeckSelectionPopover;
class QAbstractButton;

/// The label "Mazzo" over a field-like button showing the selected deck's icon and name ("Scegli un
/// mazzo" when no deck of the list has the selected identifier) and a chevron.
///
/// Clicking the field, or the down arrow while it has the focus, opens a `DeckSelectionPopover` under it;
/// choosing a deck there sets the selection. Accessibility: the field is a combo box named "Mazzo" whose
/// value is the selected deck's name or "Nessun mazzo selezionato".
class QuendaDeckSelector : public QWidget {
    Q_OBJECT

public:
    explicit QuendaDeckSelector(QWidget* parent = nullptr);

    const QList<Deck>& decks() const { return m_decks; }
    void setDecks(const QList<Deck>& decks);

    Uuid selection() const { return m_selection; }
    void setSelection(const Uuid& id);
    /// The selected deck, when the list has it.
    const Deck* selectedDeck() const;

    /// Opens the popover (nothing when it is open already or the selector is disabled).
    void openPopover();
    /// The open popover, or null.
    DeckSelectionPopover* popover() const { return m_popover; }
    QAbstractButton* field() const { return m_field; }

signals:
    /// The user chose a deck, or `setSelection` changed it.
    void selectionChanged(const Uuid& id);

private:
    void refresh();

    QList<Deck> m_decks;
    Uuid m_selection;
    QAbstractButton* m_field;
    QPointer<DeckSelectionPopover> m_popover;
};

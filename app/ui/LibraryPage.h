#pragma once

#include "core/Uuid.h"

#include <QWidget>

class AppModel;
class DeckGrid;
class EmptyState;
class NoteList;
class QuendaButton;

/// The "Libreria" page: its title and "Nuovo mazzo", then the empty state (no decks), the grid of all
/// decks (empty search), or the notes of every deck that match the search.
class LibraryPage : public QWidget {
    Q_OBJECT

public:
    explicit LibraryPage(AppModel& model, QWidget* parent = nullptr);

    /// Redraws everything from the model.
    void refresh();

    QuendaButton* newDeckButton() const { return m_newDeck; }
    /// Each is visible only in its state.
    EmptyState* emptyState() const { return m_empty; }
    DeckGrid* deckGrid() const { return m_grid; }
    NoteList* noteList() const { return m_notes; }

signals:
    void newDeckRequested();
    void deckChosen(const Uuid& deckID);

private:
    AppModel& m_model;
    QuendaButton* m_newDeck;
    EmptyState* m_empty;
    DeckGrid* m_grid;
    NoteList* m_notes;
};

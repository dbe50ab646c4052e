#pragma once

#include "core/LibraryRecords.h"

#include <QWidget>

#include <optional>

class AppModel;
class DeckIcon;
class EmptyState;
class IconButton;
class NoteList;
class QLabel;
class QMenu;
class QuendaButton;

/// The page of the selected deck: its icon, name and subtitle with the deck's menu ("Modifica mazzo",
/// "Condividi file Quenda…", "Esporta CSV…", "Elimina mazzo…"), the counts with "Ripassa N carte" when
/// cards are ready, and its notes matching the search, or an empty state. Empty while no deck is selected.
class DeckPage : public QWidget {
    Q_OBJECT

public:
    explicit DeckPage(AppModel& model, QWidget* parent = nullptr);

    /// Redraws everything from the model's selected deck.
    void refresh();

    /// The deck shown, if the selection names one that exists.
    const std::optional<Deck>& deck() const { return m_deck; }
    QString name() const;
    QString subtitle() const;
    /// "N contenuti · M carte".
    QString countsText() const;
    /// "Ripassa N carte": visible only when a card of the deck is ready.
    QuendaButton* reviewButton() const { return m_review; }
    QMenu* deckMenu() const { return m_menu; }
    IconButton* menuButton() const { return m_menuButton; }
    NoteList* noteList() const { return m_notes; }
    /// The empty state shown instead of the notes, if any.
    EmptyState* emptyState() const;
    /// "Crea una carta", shown with the empty state of a deck without notes.
    QuendaButton* createCardButton() const { return m_createCard; }

signals:
    void editDeckRequested(const Deck& deck);
    void deleteDeckRequested(const Deck& deck);
    void reviewRequested(const Uuid& deckID);
    void newCardRequested();

private:
    QWidget* buildHeader();
    void buildMenu();

    AppModel& m_model;
    std::optional<Deck> m_deck;
    QWidget* m_content = nullptr;
    DeckIcon* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_subtitle = nullptr;
    IconButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    QLabel* m_counts = nullptr;
    QuendaButton* m_review = nullptr;
    NoteList* m_notes = nullptr;
    EmptyState* m_noMatch = nullptr;
    EmptyState* m_noNotes = nullptr;
    QuendaButton* m_createCard = nullptr;
};

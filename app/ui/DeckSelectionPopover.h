#pragma once

#include "core/LibraryRecords.h"

#include <QFrame>
#include <QList>

#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

/// The searchable list of decks that a deck selector opens (a popup, 360 points wide).
///
/// The search field has the focus when it opens. Its query filters the decks by name, ignoring case and
/// diacritics in the user's locale, keeping their order; "Nessun mazzo con questo nome." takes the list's
/// place when nothing matches. One row is highlighted: at first the current selection, then the first
/// match whenever the query changes, the row under the pointer, and the row with the keyboard focus.
/// Keys: in the search field the down and up arrows move the highlight and Return chooses the highlighted
/// deck; on a row they move the highlight and the focus; Escape closes the popup from anywhere. Clicking a
/// row chooses its deck. Choosing closes the popup.
class DeckSelectionPopover : public QFrame {
    Q_OBJECT

public:
    DeckSelectionPopover(const QList<Deck>& decks, const Uuid& selection, QWidget* parent = nullptr);

    /// Shows the popup under `anchor` (above it when the screen has no room below).
    void popUp(QWidget* anchor);

    QLineEdit* searchField() const { return m_search; }
    QString query() const;
    /// The decks the query leaves, in their given order.
    QList<Deck> filteredDecks() const { return m_filtered; }
    /// Whether the no-match message stands in place of the list.
    bool isShowingNoMatch() const;

    std::optional<Uuid> highlightedID() const { return m_highlighted; }
    void setHighlightedID(const std::optional<Uuid>& id);
    /// Moves the highlight by `delta` rows from the focused row (with `moveFocus`) or from the highlighted
    /// one; from outside the list, +1 reaches the first row and -1 the last. With `moveFocus` the focus
    /// follows. Nothing happens when the list is empty.
    void moveHighlight(int delta, bool moveFocus);
    /// Chooses the highlighted deck when it is in the list; otherwise nothing.
    void selectHighlighted();
    /// Chooses `id` and closes the popup.
    void choose(const Uuid& id);

    QSize sizeHint() const override;

signals:
    void deckChosen(const Uuid& id);
    /// The popup closed, with or without a choice.
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void filter();
    QWidget* rowOf(const Uuid& id) const;

    QList<Deck> m_decks;
    Uuid m_selection;
    QList<Deck> m_filtered;
    std::optional<Uuid> m_highlighted;
    QLineEdit* m_search;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_rows;
    QLabel* m_noMatch;
};

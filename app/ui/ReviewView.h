#pragma once

#include "core/LibraryRecords.h"
#include "core/Uuid.h"

#include <QWidget>

#include <optional>

class AppModel;
class QLabel;
class QStackedLayout;
class QToolButton;
class ReviewCardPanel;
class ReviewCompletionPanel;
class ReviewProgressBar;

/// The study screen: the cards of one deck (or of every deck) one at a time from the model's study
/// queue, the question, the answer on request (Space), four ratings (keys 1 to 4) with the interval each
/// would give, a one-step undo (Ctrl+Z and the buttons) and a completion panel. A question-mark button
/// opens the help sheet on the rating scale.
///
/// Every change goes through the model; the next card is always taken afresh from its queue. Ratings and
/// undos run asynchronously: the screen never waits on the user-interface thread, and shows the next card
/// as soon as the model answers. The screen's counters live as long as the widget; the main window makes
/// a new one for every review.
class ReviewView : public QWidget {
    Q_OBJECT

public:
    /// A review of the deck `deckID`, or of every deck when it is absent.
    ReviewView(AppModel& model, std::optional<Uuid> deckID, QWidget* parent = nullptr);

signals:
    /// "Esci dal ripasso" or "Torna al tuo spazio": the main window hides the screen.
    void closeRequested();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void open();
    void tick();
    void refresh();
    void reveal();
    void grade(ReviewRating rating);
    void undo();
    void showHelp();
    void tintHelpIcon();
    std::optional<Uuid> firstInQueue() const;
    const Flashcard* currentCard() const;

    AppModel& m_model;
    const std::optional<Uuid> m_deckID;

    // The screen's state; everything else is derived from the model on every refresh.
    std::optional<Uuid> m_currentID;
    bool m_revealed = false;
    qsizetype m_completed = 0;
    qsizetype m_initialCount = 0;
    bool m_canUndo = false;
    // Off while the screen opens, which happens without animation.
    bool m_animated = false;

    QLabel* m_title;
    ReviewProgressBar* m_progress;
    QStackedLayout* m_panels;
    ReviewCardPanel* m_cardPanel;
    ReviewCompletionPanel* m_completionPanel;
    QToolButton* m_help;
};

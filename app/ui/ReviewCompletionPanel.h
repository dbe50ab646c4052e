#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QuendaButton;

/// The end of a review session: a check-mark badge, "Un passo in più", a title and summary that depend
/// on how many ratings were made, the time of the next review when one is known, "Torna al tuo spazio"
/// and, while the last rating can still be undone, "Annulla l’ultimo ripasso".
class ReviewCompletionPanel : public QWidget {
    Q_OBJECT

public:
    explicit ReviewCompletionPanel(QWidget* parent = nullptr);

    /// `nextReview` is the next due date in words ("domani"), absent when nothing is scheduled.
    void display(qsizetype completed, const std::optional<QString>& nextReview, bool canUndo, bool working);

signals:
    void closeRequested();
    void undoRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void drawBadge();

    QLabel* m_badge;
    QLabel* m_title;
    QLabel* m_summary;
    QLabel* m_nextReview;
    QuendaButton* m_undo;
};

#pragma once

#include <QWidget>

class AppModel;
class QLabel;
class WeekChart;

/// The activity page: the header, three figures about the whole study history ("Ripassi totali",
/// "Carte incontrate", "Risposte ricordate"), the week card with the total and the bar chart of the last
/// seven days, and, while no review stands, the card inviting a first review below it.
///
/// It holds no state of its own: it redraws from the model whenever the library or the current date
/// changes while it is shown, and on each showing, so the week rolls over at midnight and the figures
/// follow every review, undo and import.
class ActivityView : public QWidget {
    Q_OBJECT

public:
    /// A page over `model`, which must outlive it.
    explicit ActivityView(AppModel& model, QWidget* parent = nullptr);

    /// The value shown by the tile titled `title`, or empty for an unknown title.
    QString tileValue(const QString& title) const;
    /// The week total on the right of the week card ("12 ripassi").
    QString weekTotal() const;
    WeekChart* chart() const { return m_chart; }
    /// The card shown while no review stands.
    QWidget* emptyCard() const { return m_emptyCard; }

    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildTile(const QString& title, const QString& detail, QLabel*& value);
    QWidget* buildWeek();
    QWidget* buildEmptyCard();

    AppModel& m_model;
    QLabel* m_totalReviews = nullptr;
    QLabel* m_cardsEncountered = nullptr;
    QLabel* m_remembered = nullptr;
    QLabel* m_weekTotal = nullptr;
    WeekChart* m_chart = nullptr;
    QWidget* m_emptyCard = nullptr;
};

#pragma once

#include "core/Uuid.h"

#include <QWidget>

class AppModel;
class BrandImage;
class DeckGrid;
class Eyebrow;
class QLabel;
class QuendaButton;

/// The "Oggi" page: the hero with today's date, then either the onboarding (no decks yet: the first
/// buttons, three steps and the promise that the cards stay here) or the study banner, the three metric
/// tiles and the first four decks with "Vedi tutti →".
class TodayPage : public QWidget {
    Q_OBJECT

public:
    explicit TodayPage(AppModel& model, QWidget* parent = nullptr);

    /// Redraws everything from the model.
    void refresh();

    // What the page shows, for tests and the screen catalog.
    QString dateText() const;
    QString title() const;
    QString subtitle() const;
    bool showsBrandImage() const;
    bool showsOnboarding() const;
    QuendaButton* firstDeckButton() const { return m_firstDeck; }
    QuendaButton* exampleDeckButton() const { return m_exampleDeck; }
    QString bannerEyebrow() const;
    QString bannerTitle() const;
    QString bannerDetail() const;
    /// "Inizia il ripasso": visible only when a card is ready.
    QuendaButton* startButton() const { return m_start; }
    /// The numbers of the tiles "RIPASSI DI OGGI", "DA RIPASSARE" and "DA SCOPRIRE".
    QStringList metricValues() const;
    DeckGrid* deckGrid() const { return m_grid; }
    QuendaButton* seeAllButton() const { return m_seeAll; }

signals:
    void startReviewRequested();
    void newDeckRequested();
    void libraryRequested();
    void deckChosen(const Uuid& deckID);

private:
    QWidget* buildHero();
    QWidget* buildOnboarding();
    QWidget* buildStep(const QString& symbol, const QString& title, const QString& text);
    QWidget* buildStudy();
    QWidget* buildMetric(const QString& label, const QString& symbol, const QString& caption, QLabel*& value);

    AppModel& m_model;
    QLabel* m_date = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    BrandImage* m_appIcon = nullptr;
    QWidget* m_onboarding = nullptr;
    QuendaButton* m_firstDeck = nullptr;
    QuendaButton* m_exampleDeck = nullptr;
    QWidget* m_study = nullptr;
    Eyebrow* m_bannerEyebrow = nullptr;
    QLabel* m_bannerTitle = nullptr;
    QLabel* m_bannerDetail = nullptr;
    QuendaButton* m_start = nullptr;
    QLabel* m_reviewsToday = nullptr;
    QLabel* m_due = nullptr;
    QLabel* m_new = nullptr;
    DeckGrid* m_grid = nullptr;
    QuendaButton* m_seeAll = nullptr;
};

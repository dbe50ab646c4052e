/*
 * Checks the activity page's tiles, weekly chart and scale against reviews made through the model,
 * using the shared window fixture for the model, clock and helpers. Before each rating the test
 * clock and the model's current date are set to an exact Rome time, which lets day boundaries and
 * the seven-day window be tested. The figure helpers and the chart are also checked on their own
 * with hand-made data.
 */
#include "app/ui/ActivityView.h"
#include "app/ui/WeekChart.h"
#include "window/WindowFixture.h"

#include <QDateTime>

namespace {

class ActivityViewTest : public WindowTest {
protected:
    // The model must have started before any test saves or reads.
    ActivityViewTest() { EXPECT_TRUE(waitFor(model.start()).isFinished()); }

    // Finds the flashcard made for a note. If no card matches, a default-constructed card comes
    // back.
    Flashcard cardOf(const Note& note) const {
        for (const Flashcard& card : model.library().cards)
            if (card.noteID == note.id)
                return card;
        return {};
    }

    /// Rates the card of `note` at `when` (Rome time) and makes that the model's current date.
    void rate(const Note& note, ReviewRating rating, const QDateTime& when) {
        // The clock and the model's date move together, so the review is stamped at `when` and the
        // week runs up to that day.
        clock.setNow(Instant::fromUnixMilliseconds(double(when.toMSecsSinceEpoch())));
        model.setCurrentDate(clock.now());
        ASSERT_TRUE(act(model.review(cardOf(note), rating)));
    }

    static QDateTime rome(int day, int hour, int minute) {
        // December 2025 in Europe/Rome fixes the calendar that the expected days are written
        // against.
        return QDateTime(QDate(2025, 12, day), QTime(hour, minute), QTimeZone("Europe/Rome"));
    }
};

TEST_F(ActivityViewTest, WithoutReviewsShowsZerosAQuietScaleAndTheInvitation) {
    ActivityView view(model);
    view.resize(900, 900);
    view.show();
    EXPECT_EQ(view.tileValue("Ripassi totali"), "0");
    EXPECT_EQ(view.tileValue("Carte incontrate"), "0");
    // With no reviews the remembered share has no value and shows a dash rather than 0%.
    EXPECT_EQ(view.tileValue("Risposte ricordate"), "—");
    EXPECT_EQ(view.weekTotal(), "0 ripassi");
    ASSERT_EQ(view.chart()->days().size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(view.chart()->barRect(i).isEmpty());
    // An empty week still gets a scale up to 5, marked at every unit.
    EXPECT_EQ(ActivityFigures::scaleMarks(ActivityFigures::scaleMaximum(view.chart()->days())),
              (QList<qsizetype>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(view.emptyCard()->isVisible());
}

// An undone review counts nowhere; two ratings of one card count twice as reviews but once as a card; a
// review at 23:59 belongs to its own day; the week rolls over with the model's date.
TEST_F(ActivityViewTest, FiguresAndWeekFollowTheStandingReviews) {
    const Deck deck = addDeck();
    const Note first = addNote(deck, "Uno");
    const Note second = addNote(deck, "Due");
    const Note third = addNote(deck, "Tre");
    ActivityView view(model);
    view.resize(900, 900);
    view.show();

    // Four ratings are made, then the last one (third, hard) is undone. Three reviews stand on two
    // cards: good on first, then again and good on second. The remembered share is 2 of 3, shown
    // as 67%, with one review on Dec 9 and two on Dec 11.
    rate(first, ReviewRating::good, rome(9, 23, 59));
    rate(second, ReviewRating::again, rome(11, 12, 0));
    rate(second, ReviewRating::good, rome(11, 12, 5));
    rate(third, ReviewRating::hard, rome(11, 12, 10));
    ASSERT_TRUE(waitFor(model.undoReview()).result().has_value());

    EXPECT_EQ(view.tileValue("Ripassi totali"), "3");
    EXPECT_EQ(view.tileValue("Carte incontrate"), "2");
    EXPECT_EQ(view.tileValue("Risposte ricordate"), "67%");
    EXPECT_EQ(view.weekTotal(), "3 ripassi");
    EXPECT_FALSE(view.emptyCard()->isVisible());
    const QList<ActivityDay> expected{{QDate(2025, 12, 5), 0}, {QDate(2025, 12, 6), 0}, {QDate(2025, 12, 7), 0},
                                      {QDate(2025, 12, 8), 0}, {QDate(2025, 12, 9), 1}, {QDate(2025, 12, 10), 0},
                                      {QDate(2025, 12, 11), 2}};
    EXPECT_EQ(view.chart()->days(), expected);

    // One minute past midnight into Dec 12 slides the window: Dec 12 is last with 0, and Dec 11
    // moves to index 5.
    clock.setNow(Instant::fromUnixMilliseconds(double(rome(12, 0, 1).toMSecsSinceEpoch())));
    model.setCurrentDate(clock.now());
    EXPECT_EQ(view.chart()->days().last(), (ActivityDay{QDate(2025, 12, 12), 0}));
    EXPECT_EQ(view.chart()->days().at(5), (ActivityDay{QDate(2025, 12, 11), 2}));
}

TEST_F(ActivityViewTest, RememberedShareRoundsHalvesUp) {
    const auto reviews = [](std::initializer_list<ReviewRating> ratings) {
        QList<ReviewEvent> result;
        for (ReviewRating rating : ratings)
            result.append(ReviewEvent{.rating = rating});
        return result;
    };
    using enum ReviewRating;
    // Again counts as not remembered, so again plus good is 50%. Adding an undone good leaves the
    // share unchanged.
    EXPECT_EQ(ActivityFigures::rememberedText(reviews({again, good})), "50%");
    QList<ReviewEvent> withUndone = reviews({again, good});
    withUndone.append(ReviewEvent{.rating = good, .undoneAt = Instant::fromUnixSeconds(0)});
    EXPECT_EQ(ActivityFigures::rememberedText(withUndone), "50%");
    EXPECT_EQ(ActivityFigures::rememberedText(reviews({})), "—");
    // 2 of 3 is 66.67, shown as 67. 5 of 8 is 62.5, which rounds half up to 63.
    EXPECT_EQ(ActivityFigures::rememberedText(reviews({again, easy, hard})), "67%");
    EXPECT_EQ(ActivityFigures::rememberedText(reviews({again, again, again, good, good, good, good, good})), "63%");
}

// The scale runs from 0 to the larger of 5 and the busiest day; bars stand on 0 at that scale.
TEST_F(ActivityViewTest, ChartScaleStretchesToTheBusiestDay) {
    // The chart is tested alone with hand-made days. The busiest day has 3, which is below 5, so
    // the scale stays at 5 and that bar takes 3/5 of the plot's height, standing on its bottom
    // edge.
    WeekChart chart;
    chart.resize(600, 220);
    QList<ActivityDay> days;
    for (int i = 0; i < 7; ++i)
        days.append({QDate(2025, 12, 5 + i), 0});
    days[2].count = 3;
    chart.setDays(days);
    const QRectF plot = chart.plotRect();
    EXPECT_DOUBLE_EQ(chart.barRect(2).height(), plot.height() * 3 / 5);
    EXPECT_DOUBLE_EQ(chart.barRect(2).bottom(), plot.bottom());

    // A day of 12 stretches the scale to 12. That bar fills the plot, the day of 3 shrinks to
    // 3/12, and the marks step by 2.
    days[4].count = 12;
    chart.setDays(days);
    EXPECT_DOUBLE_EQ(chart.barRect(4).height(), chart.plotRect().height());
    EXPECT_DOUBLE_EQ(chart.barRect(2).height(), chart.plotRect().height() * 3 / 12);
    EXPECT_EQ(ActivityFigures::scaleMarks(12), (QList<qsizetype>{0, 2, 4, 6, 8, 10, 12}));
    // Each bar takes 0.45 of its day, centred on it.
    const qreal dayWidth = chart.plotRect().width() / 7;
    EXPECT_NEAR(chart.barRect(4).width(), 0.45 * dayWidth, 1e-9);
    // Day 4's centre sits 4.5 day widths from the plot's left edge, that is, in the middle of its
    // fifth slot.
    EXPECT_NEAR(chart.barRect(4).center().x(), chart.plotRect().left() + 4.5 * dayWidth, 1e-9);
}

// Hidden behind another page, the activity page catches up when it is shown.
TEST_F(ActivityViewTest, TheWindowsActivityPageShowsReviewsMadeWhileItWasHidden) {
    auto root = openView();
    const Note note = addNote(addDeck());
    // The review is made before the activity page is selected, so showing the page must pick it
    // up.
    rate(note, ReviewRating::good, rome(11, 12, 0));
    root->select(NavigationItem::activity());
    ASSERT_TRUE(root->activityPage()->isVisible());
    EXPECT_EQ(root->activityPage()->tileValue("Ripassi totali"), "1");
    EXPECT_EQ(root->activityPage()->weekTotal(), "1 ripassi");
}

} // namespace

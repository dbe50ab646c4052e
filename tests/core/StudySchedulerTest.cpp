/*
 * Tests StudyScheduler through its review and preview calls. The first test uses a table of cases,
 * each changing one valid learning card, to check that input checks run in a fixed order and that
 * the first failure decides the QuendaError::invalidContent message. Both review, for every
 * rating, and preview must throw that same message. Other tests check the first outcomes of a new
 * card, the fields of the returned ReviewEvent, that preview matches review for each rating, and
 * that a card can be reviewed again at the same instant when that instant falls between two
 * milliseconds.
 */
#include "core/StudyScheduler.h"
#include "core/QuendaError.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// These messages are compared word for word with the scheduler's errors, so any change to its
// wording fails these tests.
const QString kRetention = QStringLiteral("L’obiettivo di ricordo deve essere compreso fra 0 e 100%, estremi esclusi.");
const QString kSuspended = QStringLiteral("Riattiva la carta prima di ripassarla.");
const QString kInvalidState = QStringLiteral("Lo stato di ripasso della carta non è valido.");
const QString kFuture = QStringLiteral("L’ultimo ripasso risulta nel futuro. Controlla data e ora del Mac.");
const QString kIncomplete = QStringLiteral("La cronologia di questa carta è incompleta.");
const QString kNoInterval = QStringLiteral("Non è stato possibile calcolare un intervallo valido per questa carta.");

// NaN and infinity probe the finiteness checks on retention, instants and numeric memory fields.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const Instant kNow = Instant::fromUnixMilliseconds(1735732800000); // 2025-01-01T12:00:00Z

// Random identifiers keep each card distinct. The memory comes from MemoryState::newCard, so only
// its due instant varies.
Flashcard newCard(Instant due = kNow) {
    return Flashcard{.id = Uuid::createRandom(),
                     .noteID = Uuid::createRandom(),
                     .deckID = Uuid::createRandom(),
                     .ordinal = 0,
                     .memory = MemoryState::newCard(due),
                     .isSuspended = false};
}

// A card in learning as a first "good" leaves it, reviewed an hour before kNow.
Flashcard learningCard() {
    Flashcard card = newCard();
    // Every field here is one the checks accept, as the "learning card passes" case confirms, so
    // each case can break a single field and reach a single check.
    card.memory = MemoryState{.due = kNow,
                              .stability = 0.2,
                              .difficulty = 5,
                              .learningSteps = 1,
                              .reps = 1,
                              .stage = MemoryStage::learning,
                              .lastReview = kNow.addingSeconds(-3600)};
    return card;
}

// Built from the learning card, with its last review set eight days before kNow; the later test
// expects elapsedDays of 8 from this gap.
Flashcard reviewCard() {
    Flashcard card = learningCard();
    card.memory.stage = MemoryStage::review;
    card.memory.stability = 8.2956;
    card.memory.difficulty = 1;
    card.memory.learningSteps = 0;
    card.memory.lastReview = kNow.addingSeconds(-8 * 86400);
    return card;
}

struct Case {
    const char* name;
    double retention;
    std::function<void(Flashcard&)> change;
    Instant now;
    // A QString, so an empty brace initializer marks a case that must succeed.
    QString message; ///< empty: the review succeeds
};

} // namespace

// Cases named "X beats Y" fix the order of the checks: retention first, then suspension, then
// state validity (a NaN now included), then a last review in the future, then incomplete learning
// history, then values the algorithm refuses, and last whether an interval can be computed.
TEST(StudySchedulerTest, ChecksRunInOrderAndTheFirstFailureDecides) {
    auto suspend = [](Flashcard& c) { c.isSuspended = true; };
    auto none = [](Flashcard&) {};
    // An instant that is not a number, used as "now" to reach the invalid-state check.
    const Instant nan = Instant::fromReferenceSeconds(kNaN);
    // clang-format off
    const Case cases[] = {
        {"retention 1 beats suspension",     1.0,  suspend, kNow, kRetention},
        {"retention 0",                      0.0,  none, kNow, kRetention},
        {"negative retention",               -0.5, none, kNow, kRetention},
        {"retention NaN",                    kNaN, none, kNow, kRetention},
        {"retention infinite",               kInf, none, kNow, kRetention},
        {"suspended beats a bad state",      0.9,  [](Flashcard& c) { c.isSuspended = true; c.memory.stability = -1; }, nan, kSuspended},
        {"now NaN",                          0.9,  none, nan, kInvalidState},
        {"now NaN beats a future review",    0.9,  [](Flashcard& c) { c.memory.lastReview = kNow.addingSeconds(1); }, nan, kInvalidState},
        {"due infinite",                     0.9,  [](Flashcard& c) { c.memory.due = Instant::fromReferenceSeconds(kInf); }, kNow, kInvalidState},
        {"negative stability",               0.9,  [](Flashcard& c) { c.memory.stability = -0.1; }, kNow, kInvalidState},
        {"difficulty NaN",                   0.9,  [](Flashcard& c) { c.memory.difficulty = kNaN; }, kNow, kInvalidState},
        {"difficulty above 10",              0.9,  [](Flashcard& c) { c.memory.difficulty = 10.01; }, kNow, kInvalidState},
        {"elapsedDays infinite",             0.9,  [](Flashcard& c) { c.memory.elapsedDays = kInf; }, kNow, kInvalidState},
        {"negative scheduledDays",           0.9,  [](Flashcard& c) { c.memory.scheduledDays = -1; }, kNow, kInvalidState},
        {"negative reps",                    0.9,  [](Flashcard& c) { c.memory.reps = -1; }, kNow, kInvalidState},
        {"negative lapses",                  0.9,  [](Flashcard& c) { c.memory.lapses = -1; }, kNow, kInvalidState},
        {"negative step",                    0.9,  [](Flashcard& c) { c.memory.learningSteps = -1; }, kNow, kInvalidState},
        {"bad state beats a future review",  0.9,  [](Flashcard& c) { c.memory.reps = -1; c.memory.lastReview = kNow.addingSeconds(1); }, kNow, kInvalidState},
        {"last review a second ahead",       0.9,  [](Flashcard& c) { c.memory.lastReview = kNow.addingSeconds(1); }, kNow, kFuture},
        {"last review NaN",                  0.9,  [](Flashcard& c) { c.memory.lastReview = Instant::fromReferenceSeconds(kNaN); }, kNow, kFuture},
        {"future beats incomplete",          0.9,  [](Flashcard& c) { c.memory.reps = 0; c.memory.lastReview = kNow.addingSeconds(1); }, kNow, kFuture},
        {"learning without last review",     0.9,  [](Flashcard& c) { c.memory.lastReview.reset(); }, kNow, kIncomplete},
        {"learning without repetitions",     0.9,  [](Flashcard& c) { c.memory.reps = 0; }, kNow, kIncomplete},
        {"learning with zero stability",     0.9,  [](Flashcard& c) { c.memory.stability = 0; }, kNow, kIncomplete},
        {"learning with difficulty below 1", 0.9,  [](Flashcard& c) { c.memory.difficulty = 0.99; }, kNow, kIncomplete},
        {"stability the algorithm refuses",  0.9,  [](Flashcard& c) { c.memory.stability = 0.0005; }, kNow, kInvalidState},
        {"now beyond any date",              0.9,  none, Instant::fromReferenceSeconds(1e300), kNoInterval},
        {"learning card passes",             0.9,  none, kNow, {}},
        {"last review equal to now passes",  0.9,  [](Flashcard& c) { c.memory.lastReview = kNow; }, kNow, {}},
        {"difficulty exactly 10 passes",     0.9,  [](Flashcard& c) { c.memory.difficulty = 10; }, kNow, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flashcard card = learningCard();
        c.change(card);
        // The constructor must accept retention 0, 1, NaN and infinity, since these cases expect
        // the error from review and preview instead.
        const StudyScheduler scheduler(c.retention);
        if (c.message.isEmpty()) {
            EXPECT_NO_THROW(scheduler.review(card, ReviewRating::good, c.now));
            continue;
        }
        // Every rating must fail with the same message, which shows the checks run before any work
        // that depends on the rating.
        for (ReviewRating rating : kAllReviewRatings) {
            try {
                scheduler.review(card, rating, c.now);
                ADD_FAILURE() << "review succeeded";
            } catch (const QuendaError& error) {
                EXPECT_EQ(error, QuendaError::invalidContent(c.message));
            }
        }
        // Preview must throw exactly what review throws for the same card and instant.
        try {
            scheduler.preview(card, c.now);
            ADD_FAILURE() << "preview succeeded";
        } catch (const QuendaError& error) {
            EXPECT_EQ(error, QuendaError::invalidContent(c.message));
        }
    }
}

TEST(StudySchedulerTest, NewCardPassesWhateverItsDueAndOtherFields) {
    const StudyScheduler scheduler(0.9);
    // Due dates from 400 days before to 30 days after now are all accepted for a new card.
    for (double offset : {-86400.0 * 400, 0.0, 86400.0 * 30}) {
        EXPECT_NO_THROW(scheduler.review(newCard(kNow.addingSeconds(offset)), ReviewRating::good, kNow));
    }
    // Stage new is exempt from the history check even with repetitions and a last review set.
    Flashcard odd = newCard();
    // Repetitions and a last review are set on a card still in stage new; the history check must
    // not apply to it.
    odd.memory.reps = 3;
    odd.memory.lastReview = kNow.addingSeconds(-60);
    EXPECT_NO_THROW(scheduler.review(odd, ReviewRating::again, kNow));
}

TEST(StudySchedulerTest, NewCardOutcomes) {
    const StudyScheduler scheduler(0.9);
    struct Outcome {
        ReviewRating rating;
        MemoryStage stage;
        double secondsUntilDue;
    };
    // Expected first intervals: again is 60 s, hard 360 s and good 600 s, all still in learning,
    // while easy moves straight to review with 8 days.
    const Outcome outcomes[] = {{ReviewRating::again, MemoryStage::learning, 60},
                                {ReviewRating::hard, MemoryStage::learning, 360},
                                {ReviewRating::good, MemoryStage::learning, 600},
                                {ReviewRating::easy, MemoryStage::review, 8 * 86400}};
    for (const Outcome& o : outcomes) {
        const MemoryState after = scheduler.review(newCard(), o.rating, kNow).after;
        EXPECT_EQ(after.stage, o.stage) << static_cast<int>(o.rating);
        // Exact equality works because kNow lies on a whole millisecond.
        EXPECT_EQ(after.due.secondsSince(kNow), o.secondsUntilDue) << static_cast<int>(o.rating);
        EXPECT_EQ(after.reps, 1);
        EXPECT_EQ(after.lastReview, kNow);
    }
}

TEST(StudySchedulerTest, EventCarriesTheReviewAndTheStatesBeforeAndAfter) {
    const StudyScheduler scheduler(0.85);
    EXPECT_EQ(scheduler.retention(), 0.85);
    const Flashcard card = reviewCard();
    const ReviewEvent event = scheduler.review(card, ReviewRating::hard, kNow);
    EXPECT_FALSE(event.id.isNull());
    EXPECT_EQ(event.cardID, card.id);
    EXPECT_EQ(event.reviewedAt, kNow);
    EXPECT_EQ(event.rating, ReviewRating::hard);
    // The event keeps the input memory unchanged as its before state.
    EXPECT_EQ(event.before, card.memory);
    EXPECT_EQ(event.after.stage, MemoryStage::review);
    EXPECT_EQ(event.after.elapsedDays, 8);
    EXPECT_GE(event.after.scheduledDays, 1);
    EXPECT_EQ(event.algorithm, QStringLiteral("fsrs-6-default-v1"));
    EXPECT_EQ(event.retention, 0.85);
    EXPECT_FALSE(event.undoneAt.has_value());
    // Two reviews of the same card at the same instant still get different event ids.
    EXPECT_NE(scheduler.review(card, ReviewRating::hard, kNow).id, event.id);
}

TEST(StudySchedulerTest, PreviewEqualsReviewForEachRating) {
    const StudyScheduler scheduler(0.9);
    for (const Flashcard& card : {newCard(), learningCard(), reviewCard()}) {
        // Preview must give exactly four states, one per rating, each equal to the after state of
        // a review with that rating.
        const std::map<ReviewRating, MemoryState> preview = scheduler.preview(card, kNow);
        ASSERT_EQ(preview.size(), 4u);
        for (ReviewRating rating : kAllReviewRatings)
            EXPECT_EQ(preview.at(rating), scheduler.review(card, rating, kNow).after) << static_cast<int>(rating);
    }
}

// An instant between two milliseconds: the component works on the rounded value, yet the outcome keeps
// the exact instant, so the card can be rated again at that very instant (undo-and-redo, double taps).
TEST(StudySchedulerTest, SubMillisecondInstantCanBeReviewedAgainAtOnce) {
    const StudyScheduler scheduler(0.9);
    // 0.7 ms past kNow, so the instant does not lie on a millisecond.
    const Instant now = kNow.addingSeconds(0.0007);
    const MemoryState first = scheduler.review(newCard(), ReviewRating::good, now).after;
    EXPECT_EQ(first.lastReview, now);
    // A near-equality check, because the difference is computed from an instant that is not a
    // whole millisecond.
    EXPECT_DOUBLE_EQ(first.due.secondsSince(now), 600);
    Flashcard again = newCard();
    again.memory = first;
    // This works only because lastReview holds the exact instant. Rounded to the nearest
    // millisecond, it would be 0.3 ms after now, and the future-review check would reject the
    // card.
    const MemoryState second = scheduler.review(again, ReviewRating::good, now).after;
    // A second good review at the same instant moves the card from learning to review and counts
    // two repetitions.
    EXPECT_EQ(second.stage, MemoryStage::review);
    EXPECT_EQ(second.reps, 2);
}

/*
 * Computes the activity page's figures from the library's reviews and cards. week sorts standing
 * reviews into the last seven local days by comparing their instants with day starts worked out in
 * advance. The other functions count cards and reviews, format the remembered share, and give the
 * chart's scale: scaleMaximum sets its top and scaleMarks divides it.
 */
#include "app/ui/ActivityFigures.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QDate dayOf(Instant instant, const QTimeZone& zone) {
    return QDateTime::fromMSecsSinceEpoch(qint64(instant.unixMilliseconds()), zone).date();
}

} // namespace

namespace ActivityFigures {

QList<ActivityDay> week(const QList<ReviewEvent>& reviews, Instant now, const QTimeZone& zone) {
    const QDate today = dayOf(now, zone);
    QList<ActivityDay> days;
    QList<Instant> starts; // the start of each day, then the end of today
    // Eight dates: the six days before today, today, and tomorrow, whose start closes today. A
    // date that is not valid is skipped in both lists, so starts[i] stays the start of days[i].
    for (int offset = -6; offset <= 1; ++offset) {
        const QDate date = today.addDays(offset);
        if (!date.isValid())
            continue;
        starts.append(Instant::fromUnixMilliseconds(double(date.startOfDay(zone).toMSecsSinceEpoch())));
        if (offset <= 0)
            days.append({date, 0});
    }
    // Only a missing tomorrow leaves starts one short; an instant later than any review then
    // closes today.
    if (starts.size() != days.size() + 1)
        starts.append(Instant::fromReferenceSeconds(std::numeric_limits<double>::infinity()));
    // Comparing instants with the day boundaries keeps a long history cheap: no review is converted to a date.
    for (const ReviewEvent& review : reviews) {
        if (review.undoneAt || review.reviewedAt < starts.first() || review.reviewedAt >= starts.last())
            continue;
        // The first start after the review belongs to the next day, so the one before it starts
        // the review's day: a review at noon today finds tomorrow's start at index 7 and counts on
        // days[6].
        const auto next = std::upper_bound(starts.cbegin(), starts.cend(), review.reviewedAt);
        ++days[next - starts.cbegin() - 1].count;
    }
    return days;
}

qsizetype cardsEncountered(const LibrarySnapshot& library) {
    return std::count_if(library.cards.cbegin(), library.cards.cend(),
                         [](const Flashcard& card) { return card.memory.reps >= 1; });
}

qsizetype standingCount(const QList<ReviewEvent>& reviews) {
    return std::count_if(reviews.cbegin(), reviews.cend(), [](const ReviewEvent& review) { return !review.undoneAt; });
}

QString rememberedText(const QList<ReviewEvent>& reviews) {
    const qsizetype standing = standingCount(reviews);
    if (standing == 0)
        return QStringLiteral("—");
    // Counted in a second pass over the same list: 5 remembered of 6 standing gives 83.3, shown as
    // 83%.
    const auto remembered = std::count_if(reviews.cbegin(), reviews.cend(), [](const ReviewEvent& review) {
        return !review.undoneAt && review.rating != ReviewRating::again;
    });
    // std::round rounds halves away from zero.
    const auto percent = qint64(std::round(100.0 * double(remembered) / double(standing)));
    return QString::number(percent) + QLatin1Char('%');
}

qsizetype scaleMaximum(const QList<ActivityDay>& week) {
    qsizetype maximum = 5;
    for (const ActivityDay& day : week)
        maximum = std::max(maximum, day.count);
    return maximum;
}

QList<qsizetype> scaleMarks(qsizetype maximum) {
    qsizetype step = 1;
    // Tries steps 1, 2, 5, 10, 20, 50… and keeps the first that fits at most six whole steps into
    // maximum. For 13, step 1 gives 13 and step 2 gives 6, so the marks run from 0 to 12 by 2; the
    // last mark can fall short of maximum.
    for (qsizetype power = 1;; power *= 10) {
        const auto fits = [&](qsizetype candidate) { return maximum / candidate <= 6; };
        if (fits(power)) {
            step = power;
            break;
        }
        if (fits(2 * power)) {
            step = 2 * power;
            break;
        }
        if (fits(5 * power)) {
            step = 5 * power;
            break;
        }
    }
    QList<qsizetype> marks;
    for (qsizetype mark = 0; mark <= maximum; mark += step)
        marks.append(mark);
    return marks;
}

} // namespace ActivityFigures

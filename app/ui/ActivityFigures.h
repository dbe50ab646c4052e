#pragma once

#include "core/Instant.h"
#include "core/LibraryRecords.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTimeZone>

/// One bar of the activity chart: a calendar day and the reviews made on it.
struct ActivityDay {
    QDate date;
    qsizetype count = 0;

    friend bool operator==(const ActivityDay&, const ActivityDay&) = default;
};

/// The figures of the activity page, computed from the library. They take the library's reviews as they
/// are and count only the standing ones (not undone), so a long history is never copied.
namespace ActivityFigures {

/// The seven calendar days ending with the day of `now` in `zone`, oldest first, each with the number of
/// standing `reviews` made on it; a day the calendar cannot form is left out.
QList<ActivityDay> week(const QList<ReviewEvent>& reviews, Instant now, const QTimeZone& zone);

/// Cards studied at least once, suspended ones included.
qsizetype cardsEncountered(const LibrarySnapshot& library);

/// The reviews not undone.
qsizetype standingCount(const QList<ReviewEvent>& reviews);

/// The share of standing `reviews` not rated again, as a whole percentage ("83%"), or "—" without reviews.
QString rememberedText(const QList<ReviewEvent>& reviews);

/// The top of the chart's scale: the largest day count, and never less than 5 so a quiet week keeps a
/// scale.
qsizetype scaleMaximum(const QList<ActivityDay>& week);

/// The counts marked on the chart's scale, from 0 to `maximum`, on a step of 1, 2 or 5 times a power of
/// ten chosen so there are at most seven marks.
QList<qsizetype> scaleMarks(qsizetype maximum);

} // namespace ActivityFigures

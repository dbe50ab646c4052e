/*
 * Turns instants into Italian texts about study times. `intervalText` rounds the seconds ahead
 * into minutes, hours or days. `relativeDate` converts both instants to the given zone, finds the
 * largest calendar unit between them with `largestUnit` and lets ICU's relative-date formatter put
 * it into words.
 */
#include "app/services/StudyTexts.h"

#include <QDateTime>

#include <unicode/reldatefmt.h>

#include <cmath>
#include <memory>

namespace {

QDateTime dateTimeOf(Instant instant, const QTimeZone& zone) {
    // Fractional milliseconds are floored.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(instant.unixMilliseconds())), zone);
}

struct Difference {
    qint64 amount;
    URelativeDateTimeUnit unit;
};

// The largest calendar unit by which `later` lies after `earlier`, counted as a calendar counts whole
// months and days (so 23 hours is "23 ore", never a day).
Difference largestUnit(const QDateTime& earlier, const QDateTime& later) {
    // Starts from the difference in calendar months and steps back one when adding it overshoots.
    // From 31 January to 1 March this gives 2, but adding 2 months passes 1 March, so it becomes
    // 1.
    qint64 months = (later.date().year() - earlier.date().year()) * 12 + later.date().month() - earlier.date().month();
    if (earlier.addMonths(int(months)) > later)
        --months;
    const QDateTime afterMonths = earlier.addMonths(int(months));
    qint64 days = afterMonths.date().daysTo(later.date());
    // Steps back a day when the time of day of `later` comes before that of `earlier`.
    if (afterMonths.addDays(days) > later)
        --days;
    const qint64 seconds = afterMonths.addDays(days).secsTo(later);
    if (months >= 12)
        return {months / 12, UDAT_REL_UNIT_YEAR};
    if (months > 0)
        return {months, UDAT_REL_UNIT_MONTH};
    // Whole weeks come from integer division, so 13 days give 1 week.
    if (days >= 7)
        return {days / 7, UDAT_REL_UNIT_WEEK};
    if (days > 0)
        return {days, UDAT_REL_UNIT_DAY};
    if (seconds >= 3600)
        return {seconds / 3600, UDAT_REL_UNIT_HOUR};
    if (seconds >= 60)
        return {seconds / 60, UDAT_REL_UNIT_MINUTE};
    return {seconds, UDAT_REL_UNIT_SECOND};
}

} // namespace

QString StudyTexts::intervalText(const std::optional<Instant>& date, Instant now) {
    if (!date)
        return QStringLiteral("\u2014");
    const double seconds = std::max(0.0, date->secondsSince(now));
    // std::round rounds halves away from zero, as the texts require.
    if (seconds < 3600)
        return QStringLiteral("tra %1 min").arg(qint64(std::max(1.0, std::round(seconds / 60))));
    if (seconds < 86400)
        return QStringLiteral("tra %1 ore").arg(qint64(std::round(seconds / 3600)));
    // Only a rounded count of exactly 1 takes the singular, so 129600 seconds (1.5 days) give "tra
    // 2 giorni".
    const double days = std::round(seconds / 86400);
    return QStringLiteral("tra %1 %2")
        .arg(qint64(days))
        .arg(days == 1 ? QStringLiteral("giorno") : QStringLiteral("giorni"));
}

QString StudyTexts::relativeDate(Instant date, Instant now, const QTimeZone& zone) {
    const QDateTime from = dateTimeOf(now, zone);
    const QDateTime to = dateTimeOf(date, zone);
    const bool past = to < from;
    // A past date is measured from it up to `now`, so largestUnit always receives the earlier time
    // first. The sign is restored afterwards.
    Difference difference = past ? largestUnit(to, from) : largestUnit(from, to);
    if (past)
        difference.amount = -difference.amount;
    UErrorCode status = U_ZERO_ERROR;
    // A new formatter is made for each call. If creating it or formatting fails, status is set to
    // failure and an empty string is returned.
    icu::RelativeDateTimeFormatter formatter(icu::Locale("it"), nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE,
                                             status);
    icu::UnicodeString text;
    formatter.format(double(difference.amount), difference.unit, text, status);
    if (U_FAILURE(status))
        return {};
    // ICU's UnicodeString holds UTF-16 units, as QChar does, so its buffer is copied unit for
    // unit.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

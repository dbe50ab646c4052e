#include "app/services/StudyTexts.h"

#include <QDateTime>

#include <unicode/reldatefmt.h>

#include <cmath>

QString StudyTexts::intervalText(const std::optional<Instant>& date, Instant now) {
    if (!date)
        return QStringLiteral("\u2014");
    const double seconds = std::max(0.0, date->secondsSince(now));
    // std::round rounds halves away from zero, as the texts require.
    if (seconds < 3600)
        return QStringLiteral("tra %1 min").arg(qint64(std::max(1.0, std::round(seconds / 60))));
    if (seconds < 86400)
        return QStringLiteral("tra %1 ore").arg(qint64(std::round(seconds / 3600)));
    const double days = std::round(seconds / 86400);
    return QStringLiteral("tra %1 %2")
        .arg(qint64(days))
        .arg(days == 1 ? QStringLiteral("giorno") : QStringLiteral("giorni"));
}

namespace {

QDateTime dateTime(Instant instant, const QTimeZone& zone) {
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(instant.unixMilliseconds())), zone);
}

// Whole calendar units from `from` to `to` (from <= to), the largest unit first, as a calendar counts
// elapsed components: 23:00 to 01:00 the next day is two hours, not one day.
std::pair<double, URelativeDateTimeUnit> largestUnit(const QDateTime& from, const QDateTime& to) {
    int years = 0;
    while (from.addYears(years + 1) <= to)
        ++years;
    if (years > 0)
        return {years, UDAT_REL_UNIT_YEAR};
    int months = 0;
    while (from.addMonths(months + 1) <= to)
        ++months;
    if (months > 0)
        return {months, UDAT_REL_UNIT_MONTH};
    int days = 0;
    while (from.addDays(days + 1) <= to)
        ++days;
    if (days >= 7)
        return {days / 7, UDAT_REL_UNIT_WEEK};
    if (days > 0)
        return {days, UDAT_REL_UNIT_DAY};
    const qint64 seconds = from.secsTo(to);
    if (seconds >= 3600)
        return {double(seconds / 3600), UDAT_REL_UNIT_HOUR};
    if (seconds >= 60)
        return {double(seconds / 60), UDAT_REL_UNIT_MINUTE};
    return {double(seconds), UDAT_REL_UNIT_SECOND};
}

} // namespace

QString StudyTexts::relativeDateText(Instant date, Instant now, const QTimeZone& zone) {
    const QDateTime from = dateTime(now, zone);
    const QDateTime to = dateTime(date, zone);
    const bool past = to < from;
    auto [count, unit] = past ? largestUnit(to, from) : largestUnit(from, to);
    UErrorCode status = U_ZERO_ERROR;
    const icu::RelativeDateTimeFormatter formatter(icu::Locale("it"), nullptr, UDAT_STYLE_LONG,
                                                   UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString text;
    formatter.format(past ? -count : count, unit, text, status);
    if (U_FAILURE(status))
        return intervalText(date, now);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

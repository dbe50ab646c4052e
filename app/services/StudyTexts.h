#pragma once

#include "core/Instant.h"

#include <QString>
#include <QTimeZone>

#include <optional>

/// Texts about study times, shared by the review screen and quenda-cli.
namespace StudyTexts {

/// How far `date` lies after `now`, as the rating buttons show it: "tra 10 min", "tra 5 ore",
/// "tra 1 giorno", "tra 12 giorni"; an em dash when there is no date. Past dates count as now.
QString intervalText(const std::optional<Instant>& date, Instant now);

/// `date` in words relative to `now`, in Italian, as the calendar of `zone` counts: the largest unit of
/// the difference that is not zero (years, months, weeks, days, hours, minutes, seconds), named where the
/// language has a name ("domani", "dopodomani", "la settimana prossima"), else "tra 3 giorni",
/// "tra 5 ore"; "ora" when the two are the same second.
QString relativeDate(Instant date, Instant now, const QTimeZone& zone);

} // namespace StudyTexts

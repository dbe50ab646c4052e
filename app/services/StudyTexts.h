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

/// `date` seen from `now` as Italian words, in the largest calendar unit that separates them in `zone`:
/// "domani", "dopodomani", "tra 3 giorni", "settimana prossima", "tra 2 ore", "ieri".
QString relativeDateText(Instant date, Instant now, const QTimeZone& zone);

} // namespace StudyTexts

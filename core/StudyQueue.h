#pragma once

#include "core/Instant.h"
#include "core/LibraryRecords.h"
#include "core/Uuid.h"

#include <QList>
#include <QTimeZone>

#include <optional>
#include <vector>

/// Decides which cards the user studies now and in which order.
///
/// Pure functions of their arguments: they keep no state, never touch the store and may run on any
/// thread. Neither throws.
namespace StudyQueue {

/// The cards available now, in study order: the first is the card to show next.
///
/// - Cards in learning, review or relearning are offered once their `due` is at or before `now`; new
///   cards are always eligible, but at most `dailyNewLimit` new cards are introduced per calendar day,
///   counting the distinct new cards among today's standing reviews.
/// - At most one card per note is offered; once a card of a note was reviewed today, only that card
///   of the note is offered until the day changes (an undone review locks nothing).
/// - Due cards come first by `due`, then new cards by the age of their note; ties go to the older
///   note, then, within a note, to the lower ordinal; notes still tied are ordered by the identifier
///   of the card each offers (identifiers compare like their canonical text).
/// - Suspended cards, cards whose deck or note is missing and cards whose deck differs from their
///   note's are never offered. With `deckID`, only that deck's cards are offered, but the budget and
///   the note locks still count the reviews of every deck.
///
/// Days are those of the Gregorian calendar in `timeZone` (see `startOfDay`). A non-finite `now`
/// yields an empty list. Linear in the size of the snapshot plus the sort of the candidates.
QList<Flashcard> cards(const LibrarySnapshot& snapshot, std::optional<Uuid> deckID, Instant now,
                       const QTimeZone& timeZone);

/// The reviews of one calendar day, found once so that the queue need not look through the whole
/// history again: a caller that keeps them (appending the reviews it adds) pays for the day's reviews
/// only.
struct DayReviews {
    Instant start; ///< the day's first instant (see `startOfDay`)
    Instant end;   ///< the next day's first instant
    /// Positions in `LibrarySnapshot::reviews` of every review made from `start` up to `end`, undone
    /// ones included, in list order.
    std::vector<qsizetype> positions;

    /// Whether `time` falls on this day.
    bool contains(Instant time) const { return time >= start && time < end; }
};

/// The reviews of `snapshot` made on the calendar day that contains `now`. Linear in the reviews.
DayReviews reviewsOfDay(const LibrarySnapshot& snapshot, Instant now, const QTimeZone& timeZone);

/// As `cards` above, with the day's reviews already found: `day` must equal `reviewsOfDay(snapshot, now,
/// timeZone)` (kept up to date by its owner). Linear in the cards, notes and the day's reviews.
QList<Flashcard> cards(const LibrarySnapshot& snapshot, const DayReviews& day, std::optional<Uuid> deckID, Instant now);

/// The first instant of the calendar day that contains `now` in `timeZone`: local midnight, or the
/// first instant after it on a day whose midnight does not exist. An invalid zone counts as UTC. A
/// `now` too far from today for the calendar to place gives `now` itself.
Instant startOfDay(Instant now, const QTimeZone& timeZone);

} // namespace StudyQueue

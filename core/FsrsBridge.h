#pragma once

#include "core/Fsrs6.h"
#include "core/LibraryRecords.h"

#include <cstdint>
#include <optional>

/// The one translation between Quenda's memory states and the FSRS-6 component's cards (core/Fsrs6.h).
/// Stages map by number; times cross as whole milliseconds since 1970, rounded to the nearest one
/// (halves upwards), so calendar days are those of the rounded values. Pure functions, inline: each
/// review crosses here several times, and an optional returned from a call is rebuilt through memory.
namespace FsrsBridge {

/// The component's times are those of the reference's dates: whole milliseconds within ±8.64e15
/// (about ±270,000 years around 1970).
inline constexpr double kMaxMilliseconds = 8.64e15;

/// `instant` to the nearest millisecond since 1970; nothing when it lies outside the component's range
/// or is not finite.
inline std::optional<std::int64_t> toMilliseconds(Instant instant) {
    const double ms = Fsrs6::roundHalfUp(instant.unixMilliseconds());
    if (!(ms >= -kMaxMilliseconds && ms <= kMaxMilliseconds))
        return std::nullopt;
    return static_cast<std::int64_t>(ms);
}

inline Instant toInstant(std::int64_t milliseconds) {
    return Instant::fromUnixMilliseconds(static_cast<double>(milliseconds));
}

/// The component's card of `state`; nothing when `due` or `lastReview` cannot be represented.
inline std::optional<Fsrs6::Card> toCard(const MemoryState& state) {
    const std::optional<std::int64_t> dueMs = toMilliseconds(state.due);
    const std::optional<std::int64_t> lastReviewMs =
        state.lastReview ? toMilliseconds(*state.lastReview) : std::optional<std::int64_t>();
    if (!dueMs || (state.lastReview && !lastReviewMs))
        return std::nullopt;
    return Fsrs6::Card{
        .dueMs = *dueMs,
        .stability = state.stability,
        .difficulty = state.difficulty,
        .elapsedDays = state.elapsedDays,
        .scheduledDays = state.scheduledDays,
        .learningSteps = state.learningSteps,
        .reps = state.reps,
        .lapses = state.lapses,
        .state = static_cast<Fsrs6::State>(static_cast<int>(state.stage)),
        .lastReviewMs = lastReviewMs,
    };
}

inline MemoryState toMemoryState(const Fsrs6::Card& card) {
    return MemoryState{
        .due = toInstant(card.dueMs),
        .stability = card.stability,
        .difficulty = card.difficulty,
        .elapsedDays = card.elapsedDays,
        .scheduledDays = card.scheduledDays,
        .learningSteps = card.learningSteps,
        .reps = card.reps,
        .lapses = card.lapses,
        .stage = static_cast<MemoryStage>(static_cast<int>(card.state)),
        .lastReview = card.lastReviewMs ? std::optional(toInstant(*card.lastReviewMs)) : std::nullopt,
    };
}

} // namespace FsrsBridge

/*
 * Converts a card's scheduling state between the library's MemoryState, whose times are Instants,
 * and the scheduler's Fsrs6::Card, whose times are whole milliseconds since 1970. toCard turns
 * each time through toMilliseconds and rejects the whole card when due, or a lastReview that is
 * present, falls outside ±kMaxMilliseconds. toMemoryState returns a state for every card. Stages
 * cross by their integer value.
 */
#include "core/FsrsBridge.h"

namespace FsrsBridge {

std::optional<std::int64_t> toMilliseconds(Instant instant) {
    const double ms = Fsrs6::roundHalfUp(instant.unixMilliseconds());
    // Written as a negated range test so that NaN, which fails both comparisons, also yields
    // nothing, as do both infinities.
    if (!(ms >= -kMaxMilliseconds && ms <= kMaxMilliseconds))
        return std::nullopt;
    // Within ±8.64e15 the value fits an int64, so the cast cannot overflow.
    return static_cast<std::int64_t>(ms);
}

Instant toInstant(std::int64_t milliseconds) {
    return Instant::fromUnixMilliseconds(static_cast<double>(milliseconds));
}

std::optional<Fsrs6::Card> toCard(const MemoryState& state) {
    const std::optional<std::int64_t> dueMs = toMilliseconds(state.due);
    const std::optional<std::int64_t> lastReviewMs =
        state.lastReview ? toMilliseconds(*state.lastReview) : std::optional<std::int64_t>();
    // An absent lastReview stays absent; only a present one that fails to convert rejects the
    // card.
    if (!dueMs || (state.lastReview && !lastReviewMs))
        return std::nullopt;
    // The stage is carried by its integer value, which relies on Fsrs6::State numbering its states
    // as MemoryStage does (0 to 3).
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

MemoryState toMemoryState(const Fsrs6::Card& card) {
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

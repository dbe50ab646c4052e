#pragma once

#include "core/Fsrs6.h"
#include "core/LibraryRecords.h"

#include <cstdint>
#include <optional>

/// The one translation between Quenda's memory states and the FSRS-6 component's cards (core/Fsrs6.h).
/// Stages map by number; times cross as whole milliseconds since 1970, rounded to the nearest one
/// (halves upwards), so calendar days are those of the rounded values. Pure functions.
namespace FsrsBridge {

/// The component's times are those of the reference's dates: whole milliseconds within ±8.64e15
/// (about ±270,000 years around 1970).
inline constexpr double kMaxMilliseconds = 8.64e15;

/// `instant` to the nearest millisecond since 1970; nothing when it lies outside the component's range
/// or is not finite.
std::optional<std::int64_t> toMilliseconds(Instant instant);
Instant toInstant(std::int64_t milliseconds);

/// The component's card of `state`; nothing when `due` or `lastReview` cannot be represented.
std::optional<Fsrs6::Card> toCard(const MemoryState& state);
MemoryState toMemoryState(const Fsrs6::Card& card);

} // namespace FsrsBridge

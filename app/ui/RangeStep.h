#pragma once

#include <algorithm>

/// `value` moved by `delta` towards the closed range [minimum, maximum]: a positive delta below the upper
/// bound gives at most the upper bound, a negative delta above the lower bound at least the lower bound;
/// a value already beyond the bound on the side of `delta` stays as it is. Shared by the stepper and the
/// slider, so that a value stored outside the range only ever moves back into it.
template <typename T> T steppedTowardsRange(T value, T delta, T minimum, T maximum) {
    if (delta > 0 && value < maximum)
        return std::min(maximum, value + delta);
    if (delta < 0 && value > minimum)
        return std::max(minimum, value + delta);
    return value;
}

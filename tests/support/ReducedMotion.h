#pragma once

#include <QtGlobal>

/// Turns reduce motion on (QUENDA_REDUCE_MOTION=1) for the scope of the object.
class ReducedMotion {
public:
    ReducedMotion() { qputenv("QUENDA_REDUCE_MOTION", "1"); }
    ~ReducedMotion() { qunsetenv("QUENDA_REDUCE_MOTION"); }
    ReducedMotion(const ReducedMotion&) = delete;
    ReducedMotion& operator=(const ReducedMotion&) = delete;
};

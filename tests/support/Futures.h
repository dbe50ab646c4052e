#pragma once

#include "app/services/EventLoopWait.h"

#include <QCoreApplication>
#include <QFuture>

#include <type_traits>

// Waiting for futures in tests, benchmarks and tools.

/// Blocks until `future` has finished and gives its result; its failure is rethrown. No event loop
/// runs meanwhile, so it suits work that finishes on its own threads (the store, the backup service).
template <typename T> T await(QFuture<T> future) {
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

/// Runs the event loop until `future` has finished, then returns it: for work that finishes on the
/// calling thread (the application model's actions, timers).
template <typename T> QFuture<T> waitFor(QFuture<T> future) {
    waitInEventLoop(future);
    // What the work posted as it finished (signals, follow-up steps) is delivered too.
    QCoreApplication::processEvents();
    return future;
}

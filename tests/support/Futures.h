#pragma once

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
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    return future;
}

#pragma once

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>

/// Runs the calling thread's event loop until `future` has finished, then returns it. For work that
/// finishes on the calling thread (the application model's actions, its timers). The thread sleeps
/// between events rather than polling, so background work keeps every core.
template <typename T> QFuture<T> waitInEventLoop(QFuture<T> future) {
    if (future.isFinished())
        return future;
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    return future;
}

#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrentRun>

#include <exception>
#include <type_traits>
#include <utility>

// Work that runs off the calling thread hands its outcome back through a QFuture. Ordered work goes to
// a SerialExecutor (core/SerialExecutor.h); independent work that may run alongside other work goes to
// the global thread pool through `runInBackground`.

/// Runs `work` and fulfils `promise` with what it returns, or with what it throws, unchanged. Does not
/// start or finish the promise.
template <typename T, typename F> void fulfil(QPromise<T>& promise, F& work) {
    try {
        if constexpr (std::is_void_v<T>)
            work();
        else
            promise.addResult(work());
    } catch (...) {
        promise.setException(std::current_exception());
    }
}

/// Runs `work` on the global thread pool. The future carries exactly what `work` returns or throws
/// (QtConcurrent::run alone would wrap an exception in QUnhandledException).
template <typename F> auto runInBackground(F work) -> QFuture<std::invoke_result_t<F&>> {
    using T = std::invoke_result_t<F&>;
    return QtConcurrent::run(QThreadPool::globalInstance(),
                             [work = std::move(work)](QPromise<T>& promise) mutable { fulfil(promise, work); });
}

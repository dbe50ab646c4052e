#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

/// Thrown when an operation was cancelled before it changed anything. Never shown to the user.
class OperationCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

/// Shared between whoever may cancel a request and the code that carries it out, on any thread.
class CancellationToken {
public:
    CancellationToken() : m_flag(std::make_shared<std::atomic_bool>(false)) {}
    void cancel() const { m_flag->store(true); }
    bool isCancelled() const { return m_flag->load(); }
    /// Throws OperationCancelled once cancelled.
    void check() const {
        if (isCancelled())
            throw OperationCancelled();
    }

private:
    std::shared_ptr<std::atomic_bool> m_flag;
};

/// The result of a finished future: rethrows the exception it holds, and throws OperationCancelled when
/// it was cancelled without one (QFuture::result() of a cancelled future is undefined).
template <typename T> T resultOf(QFuture<T> future) {
    future.waitForFinished(); // rethrows a stored exception
    if (future.isCanceled())
        throw OperationCancelled();
    if constexpr (std::is_void_v<T>)
        return;
    else
        return future.result();
}

/// An eagerly started coroutine whose outcome is a QFuture<T>. It lets a multi-step operation on the
/// user-interface thread read as its steps, awaiting background work with `co_await on(context, future)`:
///
///     Task<void> AppModel::saveDeckSteps(Deck deck) {
///         co_await on(this, m_repository->saveDeck(deck));
///         co_await on(this, reload());
///     }
///
/// An exception escaping the coroutine is stored in the future and rethrown by `resultOf` or by the next
/// `co_await` of it. A coroutine that ends with OperationCancelled, or that is destroyed while it waits
/// (its context died), finishes its future as cancelled, holding OperationCancelled.
///
/// A Task must be kept or awaited; a call whose outcome nobody needs says so with `detach()`.
///
/// g++ 12 destroys a lambda temporary that appears inside a `co_await` expression twice. Start background
/// work into a named future first, then await that:
///
///     auto work = runInBackground([url] { return QuendaPackage::read(url); });
///     package = co_await on(this, std::move(work));
template <typename T> class [[nodiscard]] Task {
public:
    struct promise_type;

    QFuture<T> future() const { return m_future; }
    operator QFuture<T>() const { return m_future; }
    /// Lets the coroutine run to its end with nobody waiting for its outcome.
    void detach() && {}

private:
    explicit Task(QFuture<T> future) : m_future(std::move(future)) {}
    QFuture<T> m_future;
};

namespace TaskDetail {

template <typename T> struct PromiseBase {
    QPromise<T> promise;
    PromiseBase() { promise.start(); }
    // Reached when the frame is destroyed before the coroutine finished.
    ~PromiseBase() {
        if (!promise.future().isFinished())
            cancel();
    }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() {
        promise.setException(std::current_exception());
        promise.finish();
    }
    void cancel() {
        promise.setException(std::make_exception_ptr(OperationCancelled()));
        promise.finish();
    }
};

/// Resumes a suspended coroutine once a future has finished, through the event loop of the thread it
/// belongs to. A child of the context: when the context dies first, it destroys the coroutine instead.
template <typename T> class Resumption final : public QObject {
public:
    Resumption(QObject* context, std::coroutine_handle<> coroutine, const QFuture<T>& future)
        : QObject(context), m_coroutine(coroutine) {
        connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] {
            deleteLater();
            std::exchange(m_coroutine, nullptr).resume();
        });
        m_watcher.setFuture(future);
    }
    ~Resumption() override {
        if (m_coroutine)
            m_coroutine.destroy();
    }

private:
    std::coroutine_handle<> m_coroutine;
    QFutureWatcher<T> m_watcher;
};

} // namespace TaskDetail

template <typename T> struct Task<T>::promise_type : TaskDetail::PromiseBase<T> {
    Task get_return_object() { return Task(this->promise.future()); }
    void return_value(T value) {
        this->promise.addResult(std::move(value));
        this->promise.finish();
    }
};

template <> struct Task<void>::promise_type : TaskDetail::PromiseBase<void> {
    Task get_return_object() { return Task(this->promise.future()); }
    void return_void() { this->promise.finish(); }
};

/// Awaits `future` and resumes the coroutine on the thread of `context` (the caller's thread), through
/// its event loop. `co_await` gives the future's result or rethrows its exception; a cancelled future
/// throws OperationCancelled. Should `context` be destroyed first, the coroutine is destroyed without
/// resuming and its own future finishes as cancelled.
template <typename T> auto on(QObject* context, QFuture<T> future) {
    struct Awaiter {
        QObject* context;
        QFuture<T> future;
        bool await_ready() const { return false; }
        void await_suspend(std::coroutine_handle<> coroutine) {
            new TaskDetail::Resumption<T>(context, coroutine, future);
        }
        T await_resume() { return resultOf(future); }
    };
    return Awaiter{context, std::move(future)};
}

template <typename T> auto on(QObject* context, Task<T> task) {
    return on(context, task.future());
}

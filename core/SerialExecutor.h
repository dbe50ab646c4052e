#pragma once

#include "core/Background.h"

#include <QFuture>
#include <QPromise>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

class QThread;

/// One worker thread that runs the tasks given to it one at a time, in the order they were submitted.
/// What must not run concurrently with itself (a database connection, a backup folder) lives on one.
///
/// `submit` may be called from any thread, a task on the worker included. Each task's future carries
/// exactly what it returns or throws. Destroying the executor runs every task already submitted, then
/// ends the thread; a task must therefore never wait for a task submitted after it.
class SerialExecutor {
public:
    /// How the worker competes for the processor with the application's other threads.
    enum class Priority {
        normal,
        /// Work nobody waits for (automatic backups): it runs on what the other threads leave over,
        /// so it never slows what the user does.
        background,
    };

    /// Whether the calling thread is the worker of a background executor. Work it would hand to other
    /// threads (the global pool runs at normal priority) should stay on it instead.
    static bool isBackgroundThread();

    /// Starts the worker; `name` names its thread for debuggers and profilers.
    explicit SerialExecutor(const QString& name = QString(), Priority priority = Priority::normal);
    /// Runs the queued tasks, then joins the worker.
    ~SerialExecutor();
    SerialExecutor(const SerialExecutor&) = delete;
    SerialExecutor& operator=(const SerialExecutor&) = delete;

    /// Queues `work` behind every task submitted before it.
    template <typename F> auto submit(F work) -> QFuture<std::invoke_result_t<F&>> {
        using T = std::invoke_result_t<F&>;
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> future = promise->future();
        promise->start();
        enqueue([promise, work = std::move(work)]() mutable {
            fulfil(*promise, work);
            promise->finish();
        });
        return future;
    }

private:
    void enqueue(std::function<void()> task);
    void run();

    const Priority m_priority;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::unique_ptr<QThread> m_thread;
};

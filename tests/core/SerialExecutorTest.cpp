/*
 * Checks that SerialExecutor runs submitted tasks one at a time, in the order they were submitted,
 * on a single thread other than the caller's. It also checks that a future rethrows whatever its
 * task threw while later tasks still run, and that destroying the executor first runs every task
 * still queued.
 */
#include "core/SerialExecutor.h"
#include "support/Errors.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

TEST(SerialExecutorTest, RunsTasksOneAtATimeInSubmissionOrderOnItsOwnThread) {
    SerialExecutor executor;
    std::vector<int> order;
    std::atomic_int running = 0;
    std::atomic_bool overlapped = false;
    QList<QFuture<QThread*>> futures;
    for (int i = 0; i < 200; ++i)
        futures.append(executor.submit([&, i] {
            // fetch_add returns the count before this task entered, so a nonzero value means
            // another task was running at the same moment; once set, the flag stays true.
            overlapped = overlapped || running.fetch_add(1) > 0;
            // The vector has no lock of its own, so this only stays sound while tasks never
            // overlap, which the flag above checks.
            order.push_back(i);
            running.fetch_sub(1);
            return QThread::currentThread();
        }));
    // Waiting on the first future yields the worker thread that every other future must report.
    QThread* const worker = futures.first().result();
    EXPECT_NE(worker, QThread::currentThread());
    for (const QFuture<QThread*>& future : futures)
        EXPECT_EQ(future.result(), worker);
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[size_t(i)], i);
}

TEST(SerialExecutorTest, FuturesCarryWhatTheTaskThrowsAndTheWorkerGoesOn) {
    SerialExecutor executor;
    QFuture<int> refused = executor.submit([]() -> int { throw QuendaError::invalidContent(QStringLiteral("No.")); });
    QFuture<void> failed = executor.submit([] { throw PlatformError(QStringLiteral("Disco pieno.")); });
    QFuture<QString> next = executor.submit([] { return QStringLiteral("dopo"); });
    EXPECT_EQ(invalidContentMessage([&] { refused.waitForFinished(); }), QStringLiteral("No."));
    try {
        failed.waitForFinished();
        ADD_FAILURE() << "no exception";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("Disco pieno."));
    }
    EXPECT_EQ(next.result(), QStringLiteral("dopo"));
}

TEST(SerialExecutorTest, DestructionRunsEveryQueuedTaskFirst) {
    QSemaphore release;
    std::atomic_int ran = 0;
    QList<QFuture<void>> queued;
    {
        SerialExecutor executor;
        // This task blocks until the semaphore is released, so the fifty tasks after it are still
        // waiting when the scope ends.
        queued.append(executor.submit([&] { release.acquire(); }));
        for (int i = 0; i < 50; ++i)
            queued.append(executor.submit([&] { ++ran; }));
        // Released only now, so the destructor starts with most of the tasks still queued.
        release.release();
    }
    // The destructor returned only after all fifty increments ran.
    EXPECT_EQ(ran, 50);
    for (const QFuture<void>& future : queued)
        EXPECT_TRUE(future.isFinished());
}

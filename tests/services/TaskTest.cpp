/*
 * Tests the coroutine Task type and the TestClock. Small coroutines await worker results through
 * on(context, ...), and waitFor runs the event loop until the task's future finishes, so each test
 * sees a result, a rethrown exception or a cancellation. FrameLocal counts live objects in
 * coroutine frames, which tells whether a frame was destroyed rather than left suspended.
 */
#include "app/services/Task.h"
#include "support/Futures.h"
#include "support/TestApplication.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QtConcurrent>

namespace {

// For 2 and 3 the worker gives 5 and the resumed coroutine returns 5 × 10 = 50.
Task<int> addOnWorker(QObject* context, int a, int b) {
    const int sum = co_await on(context, QtConcurrent::run([a, b] { return a + b; }));
    co_return sum * 10;
}

// The throw comes after resuming from the worker, so callers meet it through the task's future, as
// the third check expects.
Task<int> failAfterWork(QObject* context) {
    co_await on(context, QtConcurrent::run([] {}));
    throw std::runtime_error("broken");
}

// Awaiting the failing task rethrows its exception here, where its message becomes the result; the
// empty text is reached only when nothing is thrown.
Task<QString> catchFailure(QObject* context) {
    try {
        co_await on(context, failAfterWork(context));
    } catch (const std::runtime_error& error) {
        co_return QString::fromLatin1(error.what());
    }
    co_return QString();
}

} // namespace

TEST(TaskTest, AwaitsWorkAndResumesOnTheContextThread) {
    ensureApplication();
    QObject context;
    EXPECT_EQ(waitFor(addOnWorker(&context, 2, 3).future()).result(), 50);
    EXPECT_EQ(waitFor(catchFailure(&context).future()).result(), QStringLiteral("broken"));
    EXPECT_THROW(waitFor(failAfterWork(&context).future()).waitForFinished(), std::runtime_error);
}

TEST(TestClockTest, FiresTimersInDueOrderAndNeverCancelledOnes) {
    TestClock clock;
    QObject context;
    QStringList fired;
    const Instant start = clock.now();
    clock.startTimer(6, &context, [&] { fired << QStringLiteral("backup"); });
    ClockTimer toast = clock.startTimer(3, &context, [&] { fired << QStringLiteral("toast"); });
    clock.startTimer(1, &context, [&] {
        fired << QStringLiteral("first");
        clock.startTimer(1, &context, [&] { fired << QStringLiteral("chained"); });
    });
    toast.cancel();
    EXPECT_FALSE(toast.isActive());
    clock.advance(5.5);
    EXPECT_EQ(fired, (QStringList{"first", "chained"}));
    EXPECT_EQ(clock.now(), start.addingSeconds(5.5));
    clock.advance(0.5);
    EXPECT_EQ(fired.last(), QStringLiteral("backup"));
}

namespace {

/// Counts the instances alive, to tell whether a coroutine frame was destroyed.
struct FrameLocal {
    // One counter shared by all frames; copies count as well, so every destructor has a matching
    // increment.
    static inline int alive = 0;
    FrameLocal() { ++alive; }
    FrameLocal(const FrameLocal&) { ++alive; }
    ~FrameLocal() { --alive; }
};

Task<int> doubled(QObject* context, QFuture<int> future, int* resumed) {
    const FrameLocal local;
    const int value = co_await on(context, future);
    ++*resumed;
    co_return value * 2;
}

} // namespace

// The work is cancelled before giving a result, so the task must finish cancelled, and alive at 0
// shows the frame was destroyed.
TEST(TaskTest, CancelledWorkCancelsTheWaitingTaskWithoutReadingAResult) {
    ensureApplication();
    QObject context;
    int resumed = 0;
    QPromise<int> work;
    work.start();
    const Task<int> task = doubled(&context, work.future(), &resumed);
    work.future().cancel();
    work.finish();
    const QFuture<int> outcome = waitFor(task.future());
    EXPECT_TRUE(outcome.isCanceled());
    EXPECT_THROW(resultOf(outcome), OperationCancelled);
    EXPECT_EQ(resumed, 0); // resumed with OperationCancelled, which ended it
    EXPECT_EQ(FrameLocal::alive, 0);
}

TEST(TaskTest, ContextDeletedWhileWaitingDestroysTheCoroutineAndCancelsIt) {
    ensureApplication();
    auto* context = new QObject;
    int resumed = 0;
    QPromise<int> work;
    work.start();
    const Task<int> task = doubled(context, work.future(), &resumed);
    EXPECT_EQ(FrameLocal::alive, 1);
    // Deleting the context alone, with no event loop run, must destroy the frame and finish the
    // task cancelled.
    delete context;
    EXPECT_EQ(FrameLocal::alive, 0);
    EXPECT_TRUE(task.future().isFinished());
    EXPECT_TRUE(task.future().isCanceled());
    EXPECT_THROW(resultOf(task.future()), OperationCancelled);

    // The work finishing afterwards resumes nothing.
    work.addResult(21);
    work.finish();
    // Runs anything queued, so resumed staying 0 shows no resumption was posted for the destroyed
    // frame.
    QCoreApplication::processEvents();
    EXPECT_EQ(resumed, 0);
}

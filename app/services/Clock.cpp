/*
 * Provides one-shot timers that their handle can cancel. startTimer keeps the action in a shared
 * State held both by the returned ClockTimer and by the scheduled callback. Whichever sets done
 * first wins, so a cancelled timer never runs its action and a fired one runs it once. SystemClock
 * supplies wall-clock time, the system time zone and Qt single-shot timers.
 */
#include "app/services/Clock.h"

#include <QDateTime>
#include <QTimer>

#include <cmath>

void ClockTimer::cancel() {
    if (m_state && !m_state->done) {
        m_state->done = true;
        // Dropping the action frees what it captured now, not when the scheduled callback later
        // finds the timer done.
        m_state->action = nullptr;
    }
}

bool ClockTimer::isActive() const {
    return m_state && !m_state->done;
}

ClockTimer Clock::startTimer(double seconds, QObject* context, std::function<void()> action) {
    auto state = std::make_shared<ClockTimer::State>();
    state->action = std::move(action);
    schedule(seconds, context, [state] {
        if (state->done)
            return;
        state->done = true;
        // Move the action out first: it may start a new timer or drop the last handle to this one.
        const std::function<void()> action = std::move(state->action);
        action();
    });
    return ClockTimer(state);
}

namespace {

class SystemClock final : public Clock {
public:
    Instant now() const override { return Instant::fromUnixMilliseconds(double(QDateTime::currentMSecsSinceEpoch())); }
    QTimeZone timeZone() const override { return QTimeZone::systemTimeZone(); }

protected:
    void schedule(double seconds, QObject* context, std::function<void()> fire) override {
        // Negative delays fire at once; 1.2345 seconds rounds to 1235 ms.
        const int milliseconds = int(std::lround(std::max(0.0, seconds) * 1000.0));
        QTimer::singleShot(milliseconds, Qt::PreciseTimer, context, std::move(fire));
    }
};

} // namespace

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

#include "core/SerialExecutor.h"

#include <QThread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Linux gives each thread its own nice value; 10 leaves a thread of normal priority about nine tenths
// of a shared processor, without starving the background work on a busy machine.
constexpr int kBackgroundNice = 10;

thread_local bool isBackgroundWorker = false;

void lowerPriorityOfThisThread() {
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    setpriority(PRIO_PROCESS, thread, kBackgroundNice); // only a preference: failure is harmless
    isBackgroundWorker = true;
}

} // namespace

bool SerialExecutor::isBackgroundThread() {
    return isBackgroundWorker;
}

SerialExecutor::SerialExecutor(const QString& name, Priority priority)
    : m_priority(priority), m_thread(QThread::create([this] { run(); })) {
    m_thread->setObjectName(name);
    m_thread->start();
}

SerialExecutor::~SerialExecutor() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread->wait();
}

void SerialExecutor::enqueue(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void SerialExecutor::run() {
    if (m_priority == Priority::background)
        lowerPriorityOfThisThread();
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
}

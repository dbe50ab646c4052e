#include "persistence/BackgroundCheckpoint.h"

#include "core/Background.h"

#include <sqlite3.h>

BackgroundCheckpoint::BackgroundCheckpoint(std::string name, int flags, sqlite3* writer)
    : m_name(std::move(name)), m_flags((flags & ~SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX) {
    sqlite3_wal_hook(writer, &BackgroundCheckpoint::afterCommit, this); // replaces the automatic checkpoints
}

BackgroundCheckpoint::~BackgroundCheckpoint() {
    QFuture<void> running;
    {
        std::lock_guard lock(m_mutex);
        running = m_running;
    }
    running.waitForFinished();
}

int BackgroundCheckpoint::afterCommit(void* self, sqlite3* writer, const char* database, int pages) {
    auto* checkpoint = static_cast<BackgroundCheckpoint*>(self);
    if (pages < kPages)
        return SQLITE_OK;
    std::unique_lock lock(checkpoint->m_mutex);
    if (pages >= kWriterPages) {
        // Commits came faster than checkpoints could catch up with them (each one leaves the frames
        // written meanwhile behind): the writer waits for the one under way and folds in the rest itself,
        // so that the journal starts over at the next write.
        QFuture<void> running = checkpoint->m_running;
        lock.unlock();
        running.waitForFinished();
        sqlite3_wal_checkpoint_v2(writer, database, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }
    if (checkpoint->m_running.isFinished())
        checkpoint->m_running = runInBackground([checkpoint] { checkpoint->checkpoint(); });
    return SQLITE_OK;
}

void BackgroundCheckpoint::checkpoint() const {
    // The writer stays open while this runs, so closing this connection neither checkpoints again nor
    // removes the journal. Failures change nothing on disk: the next commit past the threshold retries.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(m_name.c_str(), &db, m_flags, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) == SQLITE_OK)
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    sqlite3_close_v2(db);
}

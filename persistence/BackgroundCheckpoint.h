#pragma once

#include <QFuture>

#include <mutex>
#include <string>

struct sqlite3;

/// Checkpoints a WAL database from a connection of its own, on the global thread pool, in place of
/// the writing connection's automatic checkpoints. A checkpoint copies the journal into the file and
/// flushes the file to disk (a third of a second on a slow disk); done by the writer, it would hold up
/// the commit that crossed the threshold, a rating every hundred or so. A passive checkpoint waits for
/// nobody, so writes go on meanwhile; one that cannot finish is tried again after a later commit.
class BackgroundCheckpoint {
public:
    /// Journal pages from which a checkpoint starts (SQLite's own threshold).
    static constexpr int kPages = 1000;
    /// Journal pages from which the writer checkpoints itself, as SQLite would: only a burst of commits
    /// outrunning the checkpoints gets there, and the journal stays bounded.
    static constexpr int kWriterPages = 4 * kPages;

    /// For the database that `name` and `flags` opened (as given to sqlite3_open_v2), installed on
    /// `writer`, its writing connection.
    BackgroundCheckpoint(std::string name, int flags, sqlite3* writer);
    /// Waits for a checkpoint under way. Call it where `writer` is used, once it writes no more.
    ~BackgroundCheckpoint();
    BackgroundCheckpoint(const BackgroundCheckpoint&) = delete;
    BackgroundCheckpoint& operator=(const BackgroundCheckpoint&) = delete;

private:
    static int afterCommit(void* self, sqlite3* writer, const char* database, int pages);
    void checkpoint() const;

    const std::string m_name;
    const int m_flags;
    std::mutex m_mutex;
    QFuture<void> m_running; ///< the checkpoint under way, if any
};

#pragma once

#include <QString>

#include <sys/types.h>

/// A POSIX file descriptor opened on construction and closed when it goes out of scope. Every failure
/// throws the PlatformError of core/SystemError.h, which names the file.
class Descriptor {
public:
    /// Opens `path` with the `open` flags `flags` (close-on-exec is added) and, for a new file, `mode`.
    Descriptor(const QString& path, int flags, mode_t mode = 0);
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    int fd() const { return m_fd; }
    /// Throws the failure `error` (an errno value) of an operation on this file.
    [[noreturn]] void fail(int error) const;
    /// Closes now, so that a failure of the close (some file systems report lost writes only there) is
    /// not lost.
    void close();

private:
    QString m_path;
    int m_fd;
};

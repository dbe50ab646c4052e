#include "core/FileSystem.h"

#include "core/SystemError.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

/// A file descriptor closed when it goes out of scope.
class Descriptor {
public:
    Descriptor(const QString& path, int flags, mode_t mode = 0)
        : m_path(path), m_fd(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, mode)) {
        if (m_fd < 0)
            throw systemError(path, errno);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int fd() const { return m_fd; }
    [[noreturn]] void fail(int error) const { throw systemError(m_path, error); }
    /// Closes now, so that a failure of the close (some file systems report lost writes only there) is
    /// not lost.
    void close() {
        const int result = ::close(std::exchange(m_fd, -1));
        if (result != 0 && errno != EINTR)
            fail(errno);
    }

private:
    QString m_path;
    int m_fd;
};

void syncPath(const QString& path, int flags) {
    Descriptor file(path, O_RDONLY | flags);
    if (::fsync(file.fd()) != 0)
        file.fail(errno);
    file.close();
}

class SystemFileSystem final : public FileSystem {
public:
    void createFile(const QString& path, QByteArrayView bytes) override {
        // Permissions as for any new file: what the user's umask leaves of read and write for all.
        Descriptor file(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
        const char* data = bytes.data();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(file.fd(), data, size_t(left));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                file.fail(errno);
            }
            data += written;
            left -= written;
        }
        file.close();
    }

    void syncFile(const QString& path) override { syncPath(path, 0); }

    void rename(const QString& from, const QString& to) override {
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            throw systemError(to, errno);
    }

    void syncFolder(const QString& path) override { syncPath(path, O_DIRECTORY); }

    void remove(const QString& path) noexcept override { ::unlink(QFile::encodeName(path).constData()); }
};

} // namespace

FileSystem& FileSystem::system() {
    static SystemFileSystem fileSystem;
    return fileSystem;
}

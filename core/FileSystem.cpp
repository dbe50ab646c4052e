/*
 * Implements FileSystem on POSIX calls: files are written and synced through a Descriptor, so each
 * failure throws an error naming the file, and system() hands out one process-wide instance.
 */
#include "core/FileSystem.h"

#include "core/Descriptor.h"
#include "core/SystemError.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Syncing a folder or a file both open it read-only; the explicit close lets a failing close
// throw.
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
        // A write may store fewer bytes than asked, so the loop advances past each partial write;
        // EINTR retries the same chunk.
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
    // Built once on first call; C++ makes that initialisation thread-safe.
    static SystemFileSystem fileSystem;
    return fileSystem;
}

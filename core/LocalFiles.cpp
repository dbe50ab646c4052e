/*
 * Reads files and creates folders through POSIX calls, turning each failure into an exception that
 * names the path. read fills a buffer up to a caller's limit in steps of one mebibyte;
 * createFolders tries the folder first and climbs to its parent only when that parent is missing.
 */
#include "core/LocalFiles.h"

#include "core/Descriptor.h"
#include "core/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace LocalFiles {

QByteArray read(const QString& path, qint64 maximumBytes) {
    Descriptor file(path, O_RDONLY);
    QByteArray bytes;
    // Grown in steps rather than reserved, so that a large limit costs nothing for a small file.
    constexpr qint64 kStep = 1 << 20;
    // Each pass grows by at most kStep and never beyond maximumBytes; with a limit of 3,000,000
    // the buffer grows to 1,048,576, then 2,097,152, then 3,000,000.
    while (bytes.size() < maximumBytes) {
        const qsizetype filled = bytes.size();
        bytes.resize(filled + qsizetype(std::min(kStep, maximumBytes - filled)));
        const ssize_t count = ::read(file.fd(), bytes.data() + filled, size_t(bytes.size() - filled));
        // On a failed read the unfilled tail is dropped first; an interrupted call is retried, and
        // any other error goes to file.fail.
        if (count < 0) {
            bytes.resize(filled);
            if (errno == EINTR)
                continue;
            file.fail(errno);
        }
        bytes.resize(filled + count);
        // A read of zero bytes marks the end of the file, leaving exactly the bytes read.
        if (count == 0)
            break;
    }
    file.close();
    return bytes;
}

void createFolders(const QString& path) {
    const QString folder = QDir::cleanPath(path);
    const QByteArray name = QFile::encodeName(folder);
    // EEXIST counts as success whatever kind of entry is there.
    if (::mkdir(name.constData(), 0777) == 0 || errno == EEXIST)
        return;
    const int error = errno;
    const QString parent = QFileInfo(folder).path();
    // Only a missing parent is worth climbing for; a path equal to its own parent, such as "/" or
    // ".", ends the recursion.
    if (error != ENOENT || parent == folder)
        throw systemError(folder, error);
    createFolders(parent);
    // Tried again once the parents exist; EEXIST still counts as success if the folder appeared in
    // between.
    if (::mkdir(name.constData(), 0777) != 0 && errno != EEXIST)
        throw systemError(folder, errno);
}

} // namespace LocalFiles

/*
 * Stages imported images in a private folder whose name starts with ".import-", kept open and
 * exclusively locked with flock for as long as any copy of its StagedMedia lives. `create` makes
 * the folder with mkdtemp and locks it. `removeAbandoned` deletes the sibling folders whose lock
 * it can take, which spares those held by running processes. The shared Folder deletes the
 * directory and releases the lock when its last owner goes.
 */
#include "exchange/StagedMedia.h"

#include "core/LocalFiles.h"
#include "core/SystemError.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace {

const QString kPrefix = QStringLiteral(".import-");

/// The folder `path` opened and locked, or -1 when another process holds it or it is gone.
int lockedFolder(const QString& path) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting for the other process.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

struct StagedMedia::Folder {
    QString path;
    int lock = -1;
    QStringList identifiers;

    // The contents go while the lock is still held, so a cleaner in another process cannot take
    // the folder halfway.
    ~Folder() {
        QDir(path).removeRecursively();
        ::close(lock);
    }
};

StagedMedia StagedMedia::create(const QString& parent) {
    LocalFiles::createFolders(parent);
    for (;;) {
        QByteArray name = QFile::encodeName(QDir(parent).filePath(kPrefix + QStringLiteral("XXXXXX")));
        if (!::mkdtemp(name.data()))
            throw systemError(parent, errno);
        auto folder = std::make_shared<Folder>();
        folder->path = QFile::decodeName(name);
        // Another process cleaning up may have taken the new folder for an abandoned one: try again.
        folder->lock = lockedFolder(folder->path);
        // When a cleaner removed the folder before it was locked, the Folder is dropped (closing a
        // lock of -1 or its descriptor) and the loop asks mkdtemp for a new name.
        if (folder->lock >= 0 && QDir(folder->path).exists()) {
            StagedMedia media;
            media.m_folder = std::move(folder);
            return media;
        }
    }
}

void StagedMedia::removeAbandoned(const QString& parent) {
    const QDir directory(parent);
    for (const QString& name : directory.entryList({kPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks)) {
        const QString path = directory.filePath(name);
        const int lock = lockedFolder(path);
        if (lock < 0)
            continue; // in use by a running process
        QDir(path).removeRecursively();
        ::close(lock);
    }
}

QString StagedMedia::filePath(const QString& identifier) const {
    Q_ASSERT(m_folder);
    return QDir(m_folder->path).filePath(identifier);
}

void StagedMedia::add(const QString& identifier) {
    Q_ASSERT(m_folder);
    m_folder->identifiers.append(identifier);
}

QStringList StagedMedia::identifiers() const {
    return m_folder ? m_folder->identifiers : QStringList();
}

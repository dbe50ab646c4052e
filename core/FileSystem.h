#pragma once

#include <QByteArrayView>
#include <QString>

/// The file operations under Quenda's durable writes (core/DurableFile.h), behind an interface so that
/// tests can make any one of them fail. Every failure throws a PlatformError whose Italian description
/// names the file (see core/SystemError.h).
class FileSystem {
public:
    virtual ~FileSystem() = default;

    /// The machine's own file system. Safe to use from any thread.
    static FileSystem& system();

    /// Creates the file `path`, which must not exist yet, holding `bytes`.
    virtual void createFile(const QString& path, QByteArrayView bytes) = 0;
    /// Flushes the content of the file `path` to the disk.
    virtual void syncFile(const QString& path) = 0;
    /// Puts the file `from` in the place of `to` in one step, replacing any file there.
    virtual void rename(const QString& from, const QString& to) = 0;
    /// Flushes the entries of the folder `path` to the disk, so that a rename in it survives a crash.
    virtual void syncFolder(const QString& path) = 0;
    /// Removes the file `path` when there is one; a failure is ignored.
    virtual void remove(const QString& path) noexcept = 0;
};

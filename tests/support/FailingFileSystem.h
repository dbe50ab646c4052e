#pragma once

#include "core/FileSystem.h"
#include "core/SystemError.h"

#include <QStringList>

#include <cerrno>

/// The machine's file system, except that one operation fails as on a full disk: the one numbered
/// `failAt`, counting the writes, syncs and renames from 1 in call order (0: none fails). A failing write
/// leaves half of its bytes behind, as a real one may. Records every operation it is asked for.
class FailingFileSystem final : public FileSystem {
public:
    explicit FailingFileSystem(int failAt = 0) : m_failAt(failAt) {}

    /// "write", "sync", "rename" and "sync folder", in call order, the failed one included.
    QStringList operations;

    void createFile(const QString& path, QByteArrayView bytes) override {
        if (fails(QStringLiteral("write"))) {
            system().createFile(path, bytes.first(bytes.size() / 2));
            throw systemError(path, ENOSPC);
        }
        system().createFile(path, bytes);
    }
    void syncFile(const QString& path) override {
        if (fails(QStringLiteral("sync")))
            throw systemError(path, EIO);
        system().syncFile(path);
    }
    void rename(const QString& from, const QString& to) override {
        if (fails(QStringLiteral("rename")))
            throw systemError(to, ENOSPC);
        system().rename(from, to);
    }
    void syncFolder(const QString& path) override {
        if (fails(QStringLiteral("sync folder")))
            throw systemError(path, EIO);
        system().syncFolder(path);
    }
    void remove(const QString& path) noexcept override { system().remove(path); }

private:
    bool fails(const QString& operation) {
        operations.append(operation);
        return operations.size() == m_failAt;
    }

    int m_failAt;
};

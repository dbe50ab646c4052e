#include "core/DurableFile.h"

#include "core/QuendaError.h"
#include "core/Uuid.h"

#include <QDir>
#include <QFileInfo>

namespace DurableFile {

void replace(const QString& target, QByteArrayView bytes, FileSystem& fileSystem) {
    replace(
        target, [&](const QString& temporaryPath) { fileSystem.createFile(temporaryPath, bytes); }, fileSystem);
}

void replace(const QString& target, const std::function<void(const QString& temporaryPath)>& produce,
             FileSystem& fileSystem) {
    const QString folder = QFileInfo(target).absolutePath();
    // Hidden, and of a fixed length whatever the target's name.
    const QString temporary =
        QDir(folder).filePath(QStringLiteral(".quenda-%1.tmp").arg(Uuid::createRandom().toString()));
    try {
        produce(temporary);
        fileSystem.syncFile(temporary);
        fileSystem.rename(temporary, target);
    } catch (...) {
        fileSystem.remove(temporary);
        throw;
    }
    try {
        fileSystem.syncFolder(folder);
    } catch (const PlatformError&) {
        // The new content is in place and readable; only its surviving a power cut in the next moments
        // is less certain. Nothing the user could do about it.
    }
}

} // namespace DurableFile

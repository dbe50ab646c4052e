#pragma once

#include "core/FileSystem.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

/// Replacing a file so that it is never seen half-written, not even after a crash: the new content is
/// written to a temporary file in the target's folder, synced to the disk and renamed over the target;
/// then the folder is synced, so that the rename lasts too.
///
/// A failure before the rename removes the temporary file, leaves the target as it was and is thrown
/// (PlatformError, or whatever the producer throws). Once the rename is done the new content is in
/// place: a failing sync of the folder is not reported, the write succeeded. Callable from any thread;
/// concurrent writes of one target each replace it whole.
namespace DurableFile {

/// Replaces `target` with `bytes`.
void replace(const QString& target, QByteArrayView bytes, FileSystem& fileSystem = FileSystem::system());

/// Replaces `target` with the file that `produce` creates at the temporary path it is given, for writers
/// that create their file themselves (the archive library).
void replace(const QString& target, const std::function<void(const QString& temporaryPath)>& produce,
             FileSystem& fileSystem = FileSystem::system());

} // namespace DurableFile

#pragma once

#include <QByteArray>
#include <QString>

/// Reading files and creating folders on the machine's own file system, outside the durable writes of
/// core/DurableFile.h. Every failure throws a PlatformError whose Italian description names the path
/// (core/SystemError.h): a missing file, a denied permission, a folder where a file was expected.
namespace LocalFiles {

/// The first `maximumBytes` bytes of the file `path`, all of it when it is shorter. A caller that
/// checked the size beforehand asks for one byte more than it accepts, to notice a file that grew since.
QByteArray read(const QString& path, qint64 maximumBytes);

/// Creates the folder `path` with every missing folder above it. Returns without a word when something
/// is already at `path`: whether it is a usable folder is the caller's question.
void createFolders(const QString& path);

} // namespace LocalFiles

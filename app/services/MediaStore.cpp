/*
 * Checks image bytes and keeps them in a content-addressed folder. Both importImage overloads go
 * through validateImage, name the file by the digest of its bytes plus the extension found in the
 * content, and write it durably at the path destination approves. Package imports take two steps:
 * checkPackageImages reads and checks every staged file before anything changes, and
 * moveStagedImages later renames them into place. The decoder and file system are kept as pointers
 * to the constructor's references, so they must outlive the store.
 */
#include "app/services/MediaStore.h"

#include "core/DurableFile.h"
#include "core/LocalFiles.h"
#include "core/MediaIdentifier.h"
#include "core/QuendaError.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// Every refusal is an invalidContent error that carries the user's Italian message.
QuendaError refused(const char16_t* message) {
    return QuendaError::invalidContent(QString::fromUtf16(message));
}

const char16_t kInvalidImage[] = u"Usa un’immagine PNG, JPEG, GIF, HEIC, TIFF o WebP valida, fino a 20 MiB.";

} // namespace

MediaStore::MediaStore(QString directory, const ImageDecoder& decoder, FileSystem& fileSystem)
    : m_directory(std::move(directory)), m_decoder(&decoder), m_fileSystem(&fileSystem) {}

// Checks run from cheapest to costliest: the byte size, then a probe of format and frame sizes,
// then a real thumbnail decode. The first failure throws, so nothing is written.
QString MediaStore::validateImage(const QByteArray& data, const std::optional<QString>& preferredExtension,
                                  const ImageDecoder& decoder) {
    Q_UNUSED(preferredExtension); // a hint only: the content decides the format
    if (data.isEmpty() || data.size() > kMaximumImageBytes)
        throw refused(kInvalidImage);
    const std::optional<ImageProbe> probe = decoder.probe(data);
    if (!probe || probe->extension.isEmpty())
        throw refused(kInvalidImage);
    const std::optional<QString> extension = MediaIdentifier::canonicalExtension(probe->extension);
    if (!extension)
        throw refused(kInvalidImage);

    const qsizetype frames = probe->frameSizes.size();
    if (frames < 1 || frames > kMaximumFrames)
        throw refused(u"L’immagine contiene troppi fotogrammi. Usa un’immagine statica.");
    // Pixels are summed over all frames in double, so width × height cannot overflow an int. For
    // example, 200 frames of 500 × 500 total 50,000,000 and are refused, while one 6000 × 6000
    // frame (36,000,000) passes.
    double totalPixels = 0;
    for (const std::optional<QSize>& size : probe->frameSizes) {
        if (!size)
            throw refused(u"Non è possibile leggere le dimensioni dell’immagine.");
        const double pixels = double(size->width()) * double(size->height());
        totalPixels += pixels;
        if (size->width() <= 0 || size->height() <= 0 || !std::isfinite(pixels) || !std::isfinite(totalPixels) ||
            totalPixels > kMaximumPixels)
            throw refused(u"L’immagine supera 40 megapixel. Ridimensionala e riprova.");
    }
    // Only a thumbnail that actually decodes proves the data is readable past its header.
    if (decoder.thumbnail(data, kPreviewPixels).isNull())
        throw refused(u"Questa immagine è danneggiata o non è leggibile.");
    return *extension;
}

QString MediaStore::importImage(const QByteArray& data, const std::optional<QString>& preferredExtension) const {
    const QString extension = validateImage(data, preferredExtension, *m_decoder);
    // Equal bytes give equal identifiers, so importing the same picture twice rewrites one file
    // with the same content.
    const QString identifier = MediaIdentifier::digest(data) + u'.' + extension;
    write(data, identifier, m_directory, *m_fileSystem);
    return identifier;
}

QString MediaStore::importImage(const QUrl& location) const {
    if (!location.isLocalFile())
        throw refused(u"Scegli un’immagine salvata sul Mac.");
    const QString path = location.toLocalFile();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.size() < 1 || info.size() > kMaximumImageBytes)
        throw refused(u"Scegli un’immagine valida fino a 20 MiB.");
    // The size may have changed since it was checked: never read more than one byte past the limit.
    const QByteArray data = LocalFiles::read(path, kMaximumImageBytes + 1);
    // The file's suffix goes in only as a hint; the content decides the stored extension.
    return importImage(data, info.suffix());
}

std::optional<QString> MediaStore::imageURL(const QString& identifier) const {
    if (!MediaIdentifier::isValid(identifier))
        return std::nullopt;
    // Returns a plain file path, and an identifier that isValid refuses is never joined to the
    // folder.
    const QString path = QDir(m_directory).filePath(identifier);
    const QFileInfo info(path);
    if (!info.exists() || info.isSymLink() || !info.isFile())
        return std::nullopt;
    return path;
}

void MediaStore::checkPackageImages(const StagedMedia& media, const ImageDecoder& decoder) {
    for (const QString& identifier : media.identifiers()) {
        // One image in memory at a time; a staged file larger than any valid image fails as invalid.
        const QByteArray data = LocalFiles::read(media.filePath(identifier), kMaximumImageBytes + 1);
        // The first 64 characters must equal the digest of the bytes just read, so a staged file
        // whose name and content disagree is refused.
        if (!MediaIdentifier::isValid(identifier) || identifier.left(64) != MediaIdentifier::digest(data))
            throw refused(u"Un’immagine importata non corrisponde al suo identificativo.");
        const QStringView named = MediaIdentifier::extension(identifier);
        const QString detected = validateImage(data, named.toString(), decoder);
        // validateImage reports the format the content shows, so PNG bytes named with a JPEG
        // extension fail here.
        if (MediaIdentifier::canonicalExtension(named) != detected)
            throw refused(u"Il formato di un’immagine importata non corrisponde al suo nome.");
    }
}

void MediaStore::moveStagedImages(const StagedMedia& media, const QString& directory, FileSystem& fileSystem) {
    for (const QString& identifier : media.identifiers()) {
        const QString staged = media.filePath(identifier);
        const QString target = destination(identifier, directory);
        // Each staged file is synced before its rename, so its bytes are on disk before the final
        // name exists. One folder sync after all the renames makes the names durable, and it is
        // skipped when there was nothing to move.
        fileSystem.syncFile(staged);
        fileSystem.rename(staged, target);
    }
    if (!media.isEmpty())
        fileSystem.syncFolder(directory);
}

QString MediaStore::destination(const QString& identifier, const QString& directory) {
    LocalFiles::createFolders(directory);
    const QFileInfo folder(directory);
    if (folder.isSymLink() || !folder.isDir())
        throw refused(u"La cartella delle immagini non è una destinazione valida.");
    const QString path = QDir(directory).filePath(identifier);
    const QFileInfo target(path);
    // A regular file already at the path is accepted, because its name is the digest of its bytes.
    // A link, or a folder standing in its place, is refused.
    if (target.isSymLink() || (target.exists() && !target.isFile()))
        throw refused(u"La destinazione dell’immagine non è un file valido.");
    return path;
}

void MediaStore::write(const QByteArray& data, const QString& identifier, const QString& directory,
                       FileSystem& fileSystem) {
    DurableFile::replace(destination(identifier, directory), data, fileSystem);
}

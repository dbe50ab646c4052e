#pragma once

#include "core/FileSystem.h"
#include "core/Instant.h"
#include "core/LibraryRecords.h"
#include "core/QuendaError.h"
#include "exchange/StagedMedia.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <optional>

/// What a package carries: decks to share without personal progress, or a whole library with it.
enum class PackageKind { deck, backup };
/// The kind's text in the manifest and in quenda-cli's JSON: "deck", "backup".
QString rawValue(PackageKind kind);
/// The kind whose raw value is exactly `text`, if any.
std::optional<PackageKind> packageKindFromRawValue(QAnyStringView text);

/// A package read and verified, ready for the import preview.
struct ImportedPackage {
    PackageKind kind = PackageKind::deck;
    LibrarySnapshot snapshot;
    StagedMedia media; ///< the images, as files waiting for the import to move them into the media store

    friend bool operator==(const ImportedPackage&, const ImportedPackage&) = default;
};

/// Quenda's own exchange file: a ZIP archive holding "manifest.json", "library.json" (the snapshot as
/// JSON with sorted keys and millisecond dates) and one stored entry "media/<identifier>" per image the
/// notes use, in ascending order of identifier.
///
/// `write` and `read` are synchronous, share no state and may run on any thread (the application runs
/// them away from the user-interface thread). Failures are thrown: QuendaError for every check (all
/// `invalidContent` except the unsupported-version refusal, which is `incompatibleFormat`), and
/// PlatformError, unchanged, for failures of the file system, the archive library or the JSON codec.
namespace QuendaPackage {

inline constexpr std::int64_t kMaxManifestBytes = 65'536;
inline constexpr std::int64_t kMaxImageBytes = 33'554'432;

/// What a package of one kind may hold. Deck packages, which people send each other, keep the small
/// limits of the format; backups hold a whole library with years of history and every photo.
struct Limits {
    std::int64_t packageBytes; ///< the file on disk, and the content in total
    std::int64_t libraryBytes; ///< library.json
    int images;
    const char* packageText; ///< packageBytes as the messages state it
    const char* libraryText; ///< libraryBytes as the messages state it
};
inline constexpr Limits kDeckLimits{268'435'456, 33'554'432, 10'000, "256 MB", "32 MB"};
inline constexpr Limits kBackupLimits{68'719'476'736, 1'073'741'824, 100'000, "64 GB", "1 GB"};
constexpr const Limits& limitsOf(PackageKind kind) {
    return kind == PackageKind::deck ? kDeckLimits : kBackupLimits;
}

/// The "manifest.json" entry.
struct Manifest {
    QString format;           ///< "quenda"
    std::int64_t version = 1; ///< 2 when a note has formatted documents
    PackageKind kind = PackageKind::deck;
    Instant createdAt;
    std::int64_t deckCount = 0;
    std::int64_t noteCount = 0;
    std::int64_t cardCount = 0;
    std::int64_t reviewCount = 0;
    std::int64_t mediaCount = 0;
    QString librarySHA256; ///< 64 lower-case hexadecimal digits

    friend bool operator==(const Manifest&, const Manifest&) = default;
};

/// Writes `snapshot` (stripped of personal progress when `kind` is deck, its cards due at `now`) and the
/// images its notes use, read from `mediaDirectory`, as a package created at `now` at `to`. A backup
/// leaves out the undone reviews whose dates or retention no package can hold (stored by earlier
/// versions): they count for nothing, and would stop every backup. Images are streamed from their files
/// in chunks, their digests checked on the way: only library.json is held in memory. The file is
/// replaced durably (core/DurableFile.h): a failure leaves the destination as it was.
void write(const LibrarySnapshot& snapshot, PackageKind kind, const QString& mediaDirectory, const QUrl& to,
           Instant now, FileSystem& fileSystem = FileSystem::system());

/// Reads and verifies the package at `from`, staging its images in a new folder inside `stagingParent`
/// (removed again on any failure). Every entry's kind, path, duplicates and declared size are checked
/// from the archive's directory before anything but the manifest is decompressed, against the limits of
/// the kind the manifest names (a deck's when it names none), and every extraction is bounded by both
/// its limit and its declared size. Images are streamed to their files in chunks and checked against
/// their names on the way, so that memory holds library.json and little else: a hostile file cannot
/// make the reader hold more than the library limit of its kind. Deck packages come back with fresh
/// cards due at `now`.
ImportedPackage read(const QUrl& from, Instant now, const QString& stagingParent = QDir::tempPath());

// The steps of `write` and `read`, exposed for tests and fuzzing.

/// A copy without reviews, with the default preferences, and with every card fresh (due at `now`, no
/// history, not suspended). Decks, notes, card identifiers and ordinals, and the library's id are kept.
LibrarySnapshot withoutPersonalProgress(const LibrarySnapshot& snapshot, Instant now);

/// The package's own validation, stricter than the store's. Throws QuendaError with the first failing
/// check's message.
void validate(const LibrarySnapshot& snapshot);
void validateMemory(const MemoryState& state);
/// "Il nome di un’immagine nel pacchetto non è valido." unless `identifier` is a well-formed image name.
void validateMediaIdentifier(const QString& identifier);

/// Every image identifier the notes use (their `imageID` and the images of their documents), each once,
/// in ascending order.
QStringList mediaIdentifiers(const QList<Note>& notes);
bool containsRichDocuments(const QList<Note>& notes);

/// JSON of the manifest, sorted keys, milliseconds since 1970.
QByteArray encodeManifest(const Manifest& manifest);
/// Throws a PlatformError when the JSON is not a readable manifest (a missing key, a wrong type, an
/// unknown kind).
Manifest decodeManifest(QByteArrayView json);

} // namespace QuendaPackage

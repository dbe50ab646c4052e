/*
 * Writes and reads Quenda packages: ZIP archives holding manifest.json, library.json and one
 * media/ entry per image. `write` strips progress from deck packages, validates the snapshot and
 * checks it against the limits of its kind. It then streams the manifest, library and image files
 * into a durably replaced destination. `read` checks the file and every directory entry before
 * decompressing anything. It then decodes the manifest, verifies and decodes the library,
 * revalidates it with `validate` and checks the counts and image set against the manifest. Finally
 * it stages images through an ImageStager. The checks run in a fixed order, so the first failing
 * one supplies the message.
 */
#include "exchange/QuendaPackage.h"

#include "core/Background.h"
#include "core/CardFactory.h"
#include "core/DurableFile.h"
#include "core/JsonWriter.h"
#include "core/LocalFiles.h"
#include "core/MediaIdentifier.h"
#include "core/QuendaError.h"
#include "core/RecordJson.h"
#include "core/SystemError.h"
#include "exchange/ImageStager.h"
#include "exchange/Sha256.h"
#include "exchange/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <simdjson.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

// Any kind other than deck is spelled "backup"; `packageKindFromRawValue` reverses this and gives
// nothing for any other text.
QString rawValue(PackageKind kind) {
    return kind == PackageKind::deck ? QStringLiteral("deck") : QStringLiteral("backup");
}

std::optional<PackageKind> packageKindFromRawValue(QAnyStringView text) {
    for (PackageKind kind : {PackageKind::deck, PackageKind::backup})
        if (text == rawValue(kind))
            return kind;
    return std::nullopt;
}

namespace QuendaPackage {

namespace {

const QString kManifestPath = QStringLiteral("manifest.json");
const QString kLibraryPath = QStringLiteral("library.json");
const QString kMediaPrefix = QStringLiteral("media/");
// The first reservation is capped at 64 MiB because a directory's declared size is not believed
// for memory up front.
constexpr qsizetype kTrustedReservation = 64 << 20;
// The same message is used when a streamed image no longer matches its size or name while a
// package is written.
constexpr const char kDamagedImage[] = "Un’immagine nel pacchetto è danneggiata o supera 32 MB.";

[[noreturn]] void refuse(const QString& message) {
    throw QuendaError::invalidContent(message);
}

[[noreturn]] void refuse(const char* message) {
    refuse(QString::fromUtf8(message));
}

/// lstat, or nothing when nothing is there; any other failure is the platform's.
std::optional<struct stat> linkStatus(const QString& path) {
    // lstat does not follow symbolic links, so a link reports itself rather than its target, and
    // the S_ISREG checks below refuse links.
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0)
        return status;
    if (errno == ENOENT)
        return std::nullopt;
    throw systemError(path, errno);
}

// Unlike `linkStatus`, a missing path is also a platform failure here.
struct stat requiredLinkStatus(const QString& path) {
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        throw systemError(path, errno);
    return status;
}

bool isAbsentOrStorable(const std::optional<Instant>& instant) {
    return !instant || instant->isStorable();
}

bool isFiniteAndNotNegative(double value) {
    return std::isfinite(value) && value >= 0;
}

void validateDocument(const std::optional<RichTextDocument>& document, const QString& text) {
    // The plain text must agree with its formatted document, and every image that document
    // references must carry a valid image name.
    validateMatchingDocument(document, text,
                             QStringLiteral("Il testo di una carta non corrisponde al suo documento formattato."));
    if (!document)
        return;
    for (const QString& identifier : document->mediaIDs())
        validateMediaIdentifier(identifier);
}

// Manifest reading: strict types, every key required.
[[noreturn]] void unreadableManifest(const char* detail) {
    // The message names the key that was missing or of the wrong type.
    throw PlatformError(QStringLiteral("manifest.json: %1").arg(QString::fromUtf8(detail)));
}

simdjson::dom::element member(const simdjson::dom::object& object, const char* key) {
    simdjson::dom::element element;
    if (object.at_key(key).get(element) != simdjson::SUCCESS)
        unreadableManifest(key);
    return element;
}

QString textMember(const simdjson::dom::object& object, const char* key) {
    std::string_view text;
    if (member(object, key).get_string().get(text) != simdjson::SUCCESS)
        unreadableManifest(key);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Only INT64 elements and whole doubles within about ±9.2e18 are accepted. Values in simdjson's
// UINT64 range, strings, booleans and fractions such as 2.5 all fall through to the error.
std::int64_t integerMember(const simdjson::dom::object& object, const char* key) {
    const simdjson::dom::element element = member(object, key);
    switch (element.type()) {
    case simdjson::dom::element_type::INT64:
        return element.get_int64().value_unsafe();
    case simdjson::dom::element_type::DOUBLE: {
        const double value = element.get_double().value_unsafe();
        // 2.0 is the integer 2; 2.5 and values outside the 64-bit range are not integers.
        if (value == std::trunc(value) && value >= -9.2e18 && value <= 9.2e18)
            return std::int64_t(value);
        break;
    }
    default:
        break;
    }
    unreadableManifest(key);
}

double numberMember(const simdjson::dom::object& object, const char* key) {
    double value = 0;
    if (member(object, key).get_double().get(value) != simdjson::SUCCESS)
        unreadableManifest(key);
    return value;
}

/// Extracts an entry into `consumer`, bounded by `limit` and by the entry's declared size, and checks
/// what came out against the directory.
void extractInto(const ZipArchive::Entry& entry, const ZipArchive& archive, std::int64_t limit,
                 const ZipArchive::Consumer& consumer) {
    // Extraction stops past the smaller of the caller's limit and the directory's size. The output
    // must then match the directory's CRC and size exactly, so an entry that comes out shorter
    // than declared also fails.
    const std::uint64_t bound = std::min<std::uint64_t>(std::uint64_t(limit), entry.declaredSize);
    ZipArchive::Extraction extraction;
    try {
        extraction = archive.extract(entry, bound, consumer);
    } catch (const ZipArchive::EntryTooLarge&) {
        refuse("Il contenuto decompresso supera la dimensione dichiarata.");
    }
    if (extraction.crc != entry.storedCRC || extraction.size != entry.declaredSize)
        refuse("Un file nel pacchetto è danneggiato.");
}

/// Extracts an entry into memory, as extractInto.
QByteArray extract(const ZipArchive::Entry& entry, const ZipArchive& archive, std::int64_t limit) {
    // A directory may lie: memory grows with what really comes out, never past what is announced, and
    // by doubling at most, so that a library needs at most twice its size while it grows.
    const qsizetype bound = qsizetype(std::min(std::uint64_t(limit), entry.declaredSize));
    QByteArray bytes;
    bytes.reserve(std::min<qsizetype>(bound, kTrustedReservation));
    extractInto(entry, archive, limit, [&bytes, bound](QByteArrayView chunk) {
        // Capacity doubles but never past `bound`. For example, with 1 MiB held in 1 MiB of
        // capacity and a 64 KiB chunk arriving, the new capacity is min(bound, 2 MiB).
        if (bytes.size() + chunk.size() > bytes.capacity())
            bytes.reserve(std::min(bound, std::max(2 * bytes.capacity(), bytes.size() + chunk.size())));
        bytes.append(chunk);
    });
    return bytes;
}

/// The manifest when it comes first, as Quenda writes it, and reads without fault; the limits of the
/// directory checks follow its kind. Any fault is left to the checks, which find it again in order.
std::optional<Manifest> manifestAhead(const ZipArchive& archive) {
    try {
        if (archive.entryCount() == 0)
            return std::nullopt;
        const ZipArchive::Entry first = archive.entry(0);
        if (first.kind != ZipArchive::EntryKind::file || first.path != kManifestPath ||
            first.declaredSize > std::uint64_t(kMaxManifestBytes))
            return std::nullopt;
        return decodeManifest(extract(first, archive, kMaxManifestBytes));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The message quotes the package limit as text, such as the limit of the kind the caller chose.
QString invalidFile(const Limits& limits) {
    return QStringLiteral("Il pacchetto non è valido o supera %1.").arg(limits.packageText);
}

/// Opens the archive; a directory that announces an entry of 4 GiB or more is over the entry limits.
ZipArchive openArchive(const QString& path) {
    try {
        return ZipArchive::open(path);
    } catch (const ZipArchive::OversizedEntry&) {
        refuse("Un file nel pacchetto supera il limite consentito.");
    }
}

/// Hands the image file at `path` to the archive chunk by chunk, and fails the archive when the file
/// no longer has `size` bytes or its digest no longer matches `identifier`.
ZipArchive::DataProvider imageProvider(const QString& path, const QString& identifier, std::int64_t size) {
    auto file = std::make_shared<QFile>(path);
    auto hash = std::make_shared<Sha256>();
    return [file, hash, identifier, size, done = std::int64_t(0)](char* buffer, std::int64_t capacity) mutable {
        if (!file->isOpen()) {
            // After the end of file has been checked and the file closed, further calls return 0
            // instead of reopening it.
            if (done == size && done > 0)
                return std::int64_t(0); // complete and checked
            if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                throw systemError(file->fileName(), EIO);
        }
        // One byte more than announced, so that a file that grew since is caught.
        const std::int64_t count = file->read(buffer, std::min(capacity, size - done + 1));
        if (count < 0)
            throw systemError(file->fileName(), EIO);
        hash->add(QByteArrayView(buffer, count));
        done += count;
        // Past the announced size, or at end of file with a wrong size or digest, the image
        // changed since it was measured.
        if (done > size || (count == 0 && (done != size || hash->hex() != QStringView(identifier).left(64))))
            refuse(kDamagedImage);
        if (count == 0)
            file->close();
        return count;
    };
}

void writeArchive(const QByteArray& manifest, const QByteArray& library, const QMap<QString, std::int64_t>& images,
                  const QDir& media, Instant now, const QString& to) {
    ZipArchive archive = ZipArchive::create(to);
    // The manifest is added first, which is what `manifestAhead` expects when reading. Images
    // follow in the map's sorted identifier order.
    archive.addFile(kManifestPath, manifest, now, ZipArchive::Compression::deflate);
    archive.addFile(kLibraryPath, library, now, ZipArchive::Compression::deflate);
    for (auto it = images.cbegin(); it != images.cend(); ++it)
        archive.addFile(kMediaPrefix + it.key(), std::uint64_t(it.value()), now, ZipArchive::Compression::stored,
                        imageProvider(media.filePath(it.key()), it.key(), it.value()));
    archive.commit();
}

/// The checks of one review that do not depend on the rest of the library.
void validateReviewContent(const ReviewEvent& review) {
    if (!review.reviewedAt.isStorable() || !isAbsentOrStorable(review.undoneAt) ||
        !StudyPreferences::isRetentionInRange(review.retention) || review.algorithm.isEmpty())
        refuse("Lo storico dei ripassi non è valido.");
    validateMemory(review.before);
    validateMemory(review.after);
}

/// `snapshot` without the undone reviews that no package can hold: earlier versions stored dates and
/// retentions outside a package's range. Undone, such a review no longer counts for anything, while
/// keeping it would make every backup, and so every import, fail for good.
LibrarySnapshot withoutUnpackableUndoneReviews(const LibrarySnapshot& snapshot) {
    LibrarySnapshot kept = snapshot; // the lists stay shared unless a review goes
    // Only undone reviews that fail the content checks are removed; a failing active review stays,
    // so `validate` still refuses the snapshot.
    kept.reviews.removeIf([](const ReviewEvent& review) {
        if (!review.undoneAt)
            return false;
        try {
            validateReviewContent(review);
            return false;
        } catch (const QuendaError&) {
            return true;
        }
    });
    return kept;
}

} // namespace

// Decks and notes are kept as they are. Every card becomes new as of `now` and unsuspended,
// reviews are cleared and preferences return to their defaults.
LibrarySnapshot withoutPersonalProgress(const LibrarySnapshot& snapshot, Instant now) {
    LibrarySnapshot stripped = snapshot;
    stripped.reviews.clear();
    stripped.preferences = StudyPreferences{};
    for (Flashcard& card : stripped.cards) {
        card.memory = MemoryState::newCard(now);
        card.isSuspended = false;
    }
    return stripped;
}

void validateMediaIdentifier(const QString& identifier) {
    if (!MediaIdentifier::isValid(identifier))
        refuse("Il nome di un’immagine nel pacchetto non è valido.");
}

// Range checks come first: storable dates, finite non-negative numbers, difficulty at most 10,
// lapses no more than reps and learning steps from 0 to 100. A new card may have zero stability
// and difficulty. Any other stage must have a last review, at least one rep, positive stability
// and difficulty of at least 1, so a learning card with difficulty 0 is refused.
void validateMemory(const MemoryState& state) {
    const bool inRange = state.due.isStorable() && isAbsentOrStorable(state.lastReview) &&
                         isFiniteAndNotNegative(state.stability) && isFiniteAndNotNegative(state.elapsedDays) &&
                         isFiniteAndNotNegative(state.scheduledDays) && isFiniteAndNotNegative(state.difficulty) &&
                         state.difficulty <= 10 && state.reps >= 0 && state.lapses >= 0 && state.lapses <= state.reps &&
                         state.learningSteps >= 0 && state.learningSteps <= 100;
    if (!inRange)
        refuse("Lo stato di apprendimento di una carta non è valido.");
    if (state.stage == MemoryStage::new_)
        return;
    if (!state.lastReview || state.reps <= 0 || state.stability <= 0 || state.difficulty < 1)
        refuse("La cronologia di una carta nel pacchetto è incompleta.");
}

// Checks run in this order: unique identifiers, preferences, decks, notes with their documents and
// card ordinals, cards against their notes, then reviews against their cards. The first failure's
// message is the one reported.
void validate(const LibrarySnapshot& snapshot) {
    if (!hasUniqueIdentifiers(snapshot))
        refuse("Il pacchetto contiene identificativi duplicati.");

    const StudyPreferences& preferences = snapshot.preferences;
    if (!preferences.isDailyNewLimitInRange() || !StudyPreferences::isRetentionInRange(preferences.desiredRetention))
        refuse("Le preferenze di studio del pacchetto non sono valide.");

    QSet<Uuid> deckIDs;
    for (const Deck& deck : snapshot.decks) {
        if (deck.name.trimmed().isEmpty() || !deck.createdAt.isStorable() || !deck.updatedAt.isStorable())
            refuse("Un mazzo non è valido.");
        deckIDs.insert(deck.id);
    }

    QHash<Uuid, QList<std::int64_t>> storedOrdinals;
    // Ordinals are grouped by note identifier; cards whose note does not exist are caught later,
    // in the card loop.
    for (const Flashcard& card : snapshot.cards)
        storedOrdinals[card.noteID].append(card.ordinal);

    QHash<Uuid, Uuid> noteDecks;
    noteDecks.reserve(snapshot.notes.size());
    for (const Note& note : snapshot.notes) {
        if (!deckIDs.contains(note.deckID) || !note.createdAt.isStorable() || !note.updatedAt.isStorable())
            refuse("Una carta fa riferimento a un mazzo mancante.");
        if (note.imageID)
            validateMediaIdentifier(*note.imageID);
        validateDocument(note.frontDocument, note.front);
        validateDocument(note.backDocument, note.back);

        // Only the ordinals are compared: when the generated cards would be due does not matter.
        const QList<Flashcard> generated = CardFactory::cards(note, {}, Instant());
        QList<std::int64_t> expected;
        for (const Flashcard& card : generated)
            expected.append(card.ordinal);
        // A note with no stored cards yields an empty list, which fails unless the note would
        // generate none.
        QList<std::int64_t> stored = storedOrdinals.value(note.id);
        std::sort(expected.begin(), expected.end());
        std::sort(stored.begin(), stored.end());
        // Equal sorted lists: as many cards, the same set of ordinals (the generated ones are distinct).
        if (stored != expected)
            refuse("Gli esercizi di una carta non corrispondono al suo contenuto.");
        noteDecks.insert(note.id, note.deckID);
    }

    QSet<Uuid> cardIDs;
    cardIDs.reserve(snapshot.cards.size());
    for (const Flashcard& card : snapshot.cards) {
        const auto note = noteDecks.constFind(card.noteID);
        // A card must belong to an existing note and sit in that note's deck.
        if (note == noteDecks.cend() || note.value() != card.deckID)
            refuse("Un esercizio fa riferimento a un contenuto mancante.");
        validateMemory(card.memory);
        cardIDs.insert(card.id);
    }

    for (const ReviewEvent& review : snapshot.reviews) {
        // Every review must point at a card in the snapshot, whether or not it is undone.
        if (!cardIDs.contains(review.cardID))
            refuse("Lo storico dei ripassi non è valido.");
        validateReviewContent(review);
    }
}

// The set merges each note's image with the images of its two documents, so an image used twice is
// listed once. The sorted list fixes the order in which images are written and staged.
QStringList mediaIdentifiers(const QList<Note>& notes) {
    QSet<QString> identifiers;
    for (const Note& note : notes) {
        if (note.imageID)
            identifiers.insert(*note.imageID);
        if (note.frontDocument)
            identifiers.unite(note.frontDocument->mediaIDs());
        if (note.backDocument)
            identifiers.unite(note.backDocument->mediaIDs());
    }
    QStringList sorted(identifiers.cbegin(), identifiers.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

bool containsRichDocuments(const QList<Note>& notes) {
    return std::any_of(notes.cbegin(), notes.cend(),
                       [](const Note& note) { return note.frontDocument || note.backDocument; });
}

QByteArray encodeManifest(const Manifest& manifest) {
    JsonWriter writer(JsonWriter::KeyOrder::sorted);
    writer.beginObject();
    writer.key("format");
    writer.string(manifest.format);
    writer.key("version");
    writer.integer(manifest.version);
    writer.key("kind");
    writer.string(rawValue(manifest.kind));
    writer.key("createdAt");
    RecordJson::write(writer, manifest.createdAt, JsonForm::package);
    writer.key("deckCount");
    writer.integer(manifest.deckCount);
    writer.key("noteCount");
    writer.integer(manifest.noteCount);
    writer.key("cardCount");
    writer.integer(manifest.cardCount);
    writer.key("reviewCount");
    writer.integer(manifest.reviewCount);
    writer.key("mediaCount");
    writer.integer(manifest.mediaCount);
    writer.key("librarySHA256");
    writer.string(manifest.librarySHA256);
    writer.endObject();
    return writer.take();
}

// simdjson requires padded input, hence the copy into a padded string. Every key is required,
// while keys not read here are ignored.
Manifest decodeManifest(QByteArrayView json) {
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(json.data(), std::size_t(json.size()));
    simdjson::dom::object object;
    if (parser.parse(padded).get_object().get(object) != simdjson::SUCCESS)
        unreadableManifest("not a JSON object");
    Manifest manifest;
    manifest.format = textMember(object, "format");
    manifest.version = integerMember(object, "version");
    const std::optional<PackageKind> kind = packageKindFromRawValue(textMember(object, "kind"));
    if (!kind)
        unreadableManifest("kind");
    manifest.kind = *kind;
    // createdAt is stored as a number of Unix milliseconds, either integer or fractional.
    manifest.createdAt = Instant::fromUnixMilliseconds(numberMember(object, "createdAt"));
    manifest.deckCount = integerMember(object, "deckCount");
    manifest.noteCount = integerMember(object, "noteCount");
    manifest.cardCount = integerMember(object, "cardCount");
    manifest.reviewCount = integerMember(object, "reviewCount");
    manifest.mediaCount = integerMember(object, "mediaCount");
    manifest.librarySHA256 = textMember(object, "librarySHA256");
    return manifest;
}

void write(const LibrarySnapshot& original, PackageKind kind, const QString& mediaDirectory, const QUrl& to,
           Instant now, FileSystem& fileSystem) {
    if (!to.isLocalFile())
        refuse("Scegli una destinazione locale per il file.");
    const QString destination = to.toLocalFile();
    const Limits& limits = limitsOf(kind);

    // Deck packages never carry reviews or progress; backups keep everything except undone reviews
    // that no package can hold.
    const LibrarySnapshot snapshot =
        kind == PackageKind::deck ? withoutPersonalProgress(original, now) : withoutUnpackableUndoneReviews(original);
    // Validation runs before anything touches the destination, so an invalid library leaves any
    // existing file untouched.
    validate(snapshot);

    const QByteArray library = RecordJson::encode(snapshot, JsonForm::package);
    if (library.size() > limits.libraryBytes)
        refuse(QStringLiteral("La libreria supera il limite di %1 per questo formato.").arg(limits.libraryText));

    const QStringList identifiers = mediaIdentifiers(snapshot.notes);
    if (identifiers.size() > limits.images)
        refuse("Il pacchetto contiene troppe immagini.");

    const QString tooLarge = QStringLiteral("Il pacchetto supera il limite di %1.").arg(limits.packageText);
    std::int64_t total = library.size();
    QMap<QString, std::int64_t> images; // identifier → size; the bytes are streamed from the file
    const QDir media(mediaDirectory);
    // Each image must be a regular file, not a link, of 1 byte to kMaxImageBytes. Sizes are summed
    // with the library's and checked against the package limit as they go.
    for (const QString& identifier : identifiers) {
        validateMediaIdentifier(identifier);
        const struct stat status = requiredLinkStatus(media.filePath(identifier));
        if (!S_ISREG(status.st_mode) || status.st_size <= 0 || status.st_size > kMaxImageBytes)
            throw QuendaError::invalidContent(
                QStringLiteral("L’immagine %1 non è un file valido o supera 32 MB.").arg(identifier));
        total += status.st_size;
        if (total > limits.packageBytes)
            refuse(tooLarge);
        images.insert(identifier, status.st_size);
    }

    Manifest manifest{.format = QStringLiteral("quenda"),
                      .version = containsRichDocuments(snapshot.notes) ? 2 : 1,
                      .kind = kind,
                      .createdAt = now,
                      .deckCount = snapshot.decks.size(),
                      .noteCount = snapshot.notes.size(),
                      .cardCount = snapshot.cards.size(),
                      .reviewCount = snapshot.reviews.size(),
                      .mediaCount = images.size(),
                      .librarySHA256 = Sha256::hex(library)};
    const QByteArray manifestBytes = encodeManifest(manifest);
    // The manifest's own size completes the total; ZIP headers are not counted.
    if (manifestBytes.size() + total > limits.packageBytes)
        refuse(tooLarge);

    // A missing destination is fine, but an existing directory, link or other non-regular entry is
    // refused.
    if (const auto existing = linkStatus(destination); existing && !S_ISREG(existing->st_mode))
        refuse("La destinazione non è un file normale. Scegli un’altra posizione.");

    // The archive is built at the temporary path that `DurableFile::replace` supplies.
    DurableFile::replace(
        destination,
        [&](const QString& temporaryPath) { writeArchive(manifestBytes, library, images, media, now, temporaryPath); },
        fileSystem);
}

ImportedPackage read(const QUrl& from, Instant now, const QString& stagingParent) {
    if (!from.isLocalFile())
        refuse("Il pacchetto deve essere un file locale.");
    const QString path = from.toLocalFile();

    const struct stat status = requiredLinkStatus(path);
    // A non-regular file is refused with the deck-limits message, and any file larger than the
    // backup limit is refused before the archive is opened.
    if (!S_ISREG(status.st_mode) || status.st_size < 0)
        refuse(invalidFile(kDeckLimits));
    if (status.st_size > kBackupLimits.packageBytes)
        refuse(invalidFile(kBackupLimits));

    const ZipArchive archive = openArchive(path);
    const std::optional<Manifest> announced = manifestAhead(archive);
    // The announced kind chooses the limits; without a manifest as entry 0, deck limits apply to
    // every check below.
    const Limits& limits = limitsOf(announced ? announced->kind : PackageKind::deck);
    if (status.st_size > limits.packageBytes)
        refuse(invalidFile(limits));

    // Everything about the entries is checked from the directory before a byte is decompressed.
    QHash<QString, ZipArchive::Entry> entries;
    QSet<QString> mediaPaths;
    std::uint64_t total = 0;
    const std::uint64_t entryCount = archive.entryCount();
    // At most one entry per image plus manifest.json and library.json.
    const qsizetype maxEntries = limits.images + 2;
    for (std::uint64_t index = 0; index < entryCount; ++index) {
        const ZipArchive::Entry entry = archive.entry(index);
        if (entry.kind != ZipArchive::EntryKind::file)
            refuse("Il pacchetto contiene un tipo di file non consentito.");
        const bool isMedia = entry.path.startsWith(kMediaPrefix);
        if (isMedia)
            validateMediaIdentifier(entry.path.mid(kMediaPrefix.size()));
        else if (entry.path != kManifestPath && entry.path != kLibraryPath)
            refuse("Il pacchetto contiene percorsi non consentiti.");
        if (entries.contains(entry.path))
            refuse("Il pacchetto contiene file duplicati.");
        // Each entry's declared size is checked against the limit for its role; because each size
        // is bounded, the 64-bit running total cannot overflow.
        const std::int64_t limit = entry.path == kManifestPath ? kMaxManifestBytes
                                   : isMedia                   ? kMaxImageBytes
                                                               : limits.libraryBytes;
        if (entry.declaredSize > std::uint64_t(limit))
            refuse("Un file nel pacchetto supera il limite consentito.");
        total += entry.declaredSize;
        if (total > std::uint64_t(limits.packageBytes))
            refuse(QStringLiteral("Il contenuto del pacchetto supera %1.").arg(limits.packageText));
        entries.insert(entry.path, entry);
        if (isMedia)
            mediaPaths.insert(entry.path);
        // With images = 1000, the directory is refused right after the 1002nd accepted entry if it
        // lists 1003 or more, so a huge directory is not walked to its end.
        if (entries.size() == maxEntries && entryCount > std::uint64_t(maxEntries))
            refuse("Il pacchetto contiene troppi file.");
    }
    if (!entries.contains(kManifestPath) || !entries.contains(kLibraryPath))
        refuse("Questo file non contiene un pacchetto Quenda completo.");

    Manifest manifest;
    if (announced) {
        manifest = *announced;
    } else {
        try {
            // QuendaError passes through unchanged; any other exception, such as a parse failure,
            // becomes an invalid-content refusal.
            manifest = decodeManifest(extract(entries.value(kManifestPath), archive, kMaxManifestBytes));
        } catch (const QuendaError&) {
            throw;
        } catch (const std::exception&) {
            refuse("Il manifest del pacchetto non è leggibile.");
        }
    }
    // A foreign format or unknown version is reported as an incompatible format, distinct from
    // damaged content.
    if (manifest.format != u"quenda" || (manifest.version != 1 && manifest.version != 2))
        throw QuendaError::incompatibleFormat(
            QStringLiteral("Questo pacchetto usa una versione di Quenda non supportata. Aggiorna l’app e riprova."));

    LibrarySnapshot snapshot;
    {
        const QByteArray library = extract(entries.value(kLibraryPath), archive, limits.libraryBytes);
        // The digest is compared before decoding, so damaged bytes are reported as damage rather
        // than as unreadable JSON.
        if (Sha256::hex(library) != manifest.librarySHA256)
            refuse("Il contenuto del pacchetto è danneggiato.");
        try {
            snapshot = RecordJson::decode<LibrarySnapshot>(library, JsonForm::package);
        } catch (const std::exception&) {
            refuse("La libreria nel pacchetto non è leggibile.");
        }
    }

    if (manifest.version == 1 && containsRichDocuments(snapshot.notes))
        refuse("Il pacchetto contiene documenti ricchi ma dichiara un formato precedente.");
    validate(snapshot);
    // The manifest's counts must match the decoded snapshot; the image count is compared
    // separately below.
    if (!manifest.createdAt.isFinite() || manifest.deckCount != snapshot.decks.size() ||
        manifest.noteCount != snapshot.notes.size() || manifest.cardCount != snapshot.cards.size() ||
        manifest.reviewCount != snapshot.reviews.size())
        refuse("I conteggi del pacchetto non corrispondono ai suoi contenuti.");

    const QStringList used = mediaIdentifiers(snapshot.notes);
    QSet<QString> expectedPaths;
    for (const QString& identifier : used)
        expectedPaths.insert(kMediaPrefix + identifier);
    // The media entries must be exactly the images the notes use: none missing and none extra.
    if (manifest.mediaCount != used.size() || mediaPaths != expectedPaths)
        refuse("Le immagini del pacchetto sono mancanti o non corrispondono alle carte.");

    // Images go to files as they are decompressed; the stager hashes and writes on a second thread. An
    // image's digest is settled before any failure of the images after it is reported.
    ImportedPackage package{.kind = manifest.kind};
    // A staging folder is created only when the notes use images.
    if (!used.isEmpty()) {
        package.media = StagedMedia::create(stagingParent);
        ImageStager stager(package.media);
        for (const QString& identifier : used) {
            const auto entry = entries.constFind(kMediaPrefix + identifier);
            try {
                if (entry == entries.cend())
                    refuse("Un’immagine del pacchetto è mancante.");
                stager.begin(identifier);
                extractInto(entry.value(), archive, kMaxImageBytes,
                            [&stager](QByteArrayView chunk) { stager.append(chunk); });
                stager.end();
            } catch (...) {
                // `finish` is called first so that a failure of an earlier image, if any, is
                // thrown instead of the current one.
                stager.finish();
                throw;
            }
        }
        stager.finish();
    }

    package.snapshot =
        manifest.kind == PackageKind::deck ? withoutPersonalProgress(snapshot, now) : std::move(snapshot);
    return package;
}

} // namespace QuendaPackage

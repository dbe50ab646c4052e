/*
 * Tests for writing and reading the package format, a zip holding manifest.json, library.json and
 * the images under media/. The fixture stores the fixture library's images in a temporary Media
 * folder, writes packages with QuendaPackage::write, and takes them apart with partsOf. Tests then
 * change the manifest, the library or the raw zip entries and read the result back with
 * QuendaPackage::read, comparing any QuendaError with its expected message. The fixture helpers
 * buildZip, patchField and zeroBomb craft archives whose declared sizes, CRCs or contents disagree
 * with what they hold. Memory-bound cases run the read in a death-test child whose address space
 * is capped, and that child reports its outcome only through its exit code.
 */
#include "exchange/QuendaPackage.h"

#include "core/CardFactory.h"
#include "core/RecordJson.h"
#include "exchange/PackageFixtures.h"
#include "support/FailingFileSystem.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <functional>
#include <optional>

using namespace packagefixtures;
using namespace zipfixtures;

namespace {

// One fixed instant serves as both write time and read time, so the manifest's createdAt and the
// due times of fresh cards come out the same on every run.
constexpr Instant kNow = Instant::fromUnixSeconds(1765450800);

// Each test gets its own temporary directory, so written packages, crafted archives, staging
// folders and leftovers from one test never meet another's.
class QuendaPackageTest : public ::testing::Test {
protected:
    // Both images the fixture snapshot refers to must be on disk before any write, because write
    // reads each image file from the media folder; WriteChecksImageFiles shows that a missing file
    // makes the write throw PlatformError.
    void SetUp() override {
        m_mediaDirectory = m_dir.filePath("Media");
        storeImage(m_mediaDirectory, m_library.photo);
        storeImage(m_mediaDirectory, m_library.diagram);
    }

    // Every file a test touches lives inside the temporary directory, and read and write take
    // URLs, so both forms of the path are needed.
    QString pathOf(const QString& name) const { return m_dir.filePath(name); }
    QUrl urlOf(const QString& name) const { return QUrl::fromLocalFile(pathOf(name)); }

    // The default name makes repeated writes in one test replace the same file; the path is
    // returned so a test can open it with partsOf or ZipArchive.
    QString write(const LibrarySnapshot& snapshot, PackageKind kind, const QString& name = "out.quenda") {
        QuendaPackage::write(snapshot, kind, m_mediaDirectory, urlOf(name), kNow);
        return pathOf(name);
    }

    /// A valid backup package taken apart.
    Parts validParts() { return partsOf(write(m_library.snapshot, PackageKind::backup, "valid.quenda")); }

    // Crafted bytes must be put in a real file, because read only accepts a local file URL.
    QUrl store(const QByteArray& zip, const QString& name = "crafted.quenda") {
        writeFile(pathOf(name), zip);
        return urlOf(name);
    }

    // Only QuendaError counts as a result. A PlatformError, or no exception at all, records a test
    // failure, and QuendaError::missingRecord() is returned so the caller's EXPECT_EQ still has a
    // value to compare.
    static QuendaError errorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const QuendaError& error) {
            return error;
        } catch (const PlatformError& error) {
            ADD_FAILURE() << "platform error: " << error.what();
        }
        ADD_FAILURE() << "no error";
        return QuendaError::missingRecord();
    }

    // Stores the crafted zip under the default crafted name and returns the QuendaError its read
    // throws, the usual shape of a refusal check.
    QuendaError readError(const QByteArray& zip) {
        const QUrl url = store(zip);
        return errorOf([&] { QuendaPackage::read(url, kNow); });
    }

    // Lists hidden files matching .quenda-* next to the targets; the tests expect none to remain
    // after a write, whether it succeeded or failed.
    QStringList leftovers() const { return QDir(m_dir.path()).entryList({".quenda-*"}, QDir::Files | QDir::Hidden); }

    QTemporaryDir m_dir;
    QString m_mediaDirectory;
    // Holds the snapshot under test together with its photo and diagram images; tests copy the
    // snapshot before changing it, so the fixture stays intact.
    Library m_library = library();
};

/// The staged images, read back from their files.
QMap<QString, QByteArray> stagedBytes(const StagedMedia& media) {
    // Reads each staged image file back, keyed by identifier, so staged media can be compared with
    // the original bytes in a single EXPECT_EQ.
    QMap<QString, QByteArray> bytes;
    for (const QString& identifier : media.identifiers())
        bytes.insert(identifier, readFile(media.filePath(identifier)));
    return bytes;
}

// Shorthand for the content error that most refusals produce; messages are given as UTF-8 literals
// because they hold accented letters.
QuendaError invalid(const char* message) {
    return QuendaError::invalidContent(QString::fromUtf8(message));
}

/// Reads `url` in this process, a death test's child, with its address space capped at its present size
/// plus `headroom`; exits with 7 when the read is refused with `expected`, or when nothing is expected
/// and the read gives `expectedReviews` reviews.
[[noreturn]] void readWithCappedMemory(const QUrl& url, rlim_t headroom, const std::optional<QuendaError>& expected,
                                       qsizetype expectedReviews = 0) {
    // The current limits are read first so that only the soft limit changes and the hard limit
    // stays as it was.
    struct rlimit limit;
    getrlimit(RLIMIT_AS, &limit);
    QFile status("/proc/self/statm");
    status.open(QIODevice::ReadOnly);
    // The first field of /proc/self/statm is the total program size in pages. For example, 50,000
    // pages at a page size of 4096 bytes is about 205 MB, and the headroom is added to that.
    const rlim_t pages = status.readAll().split(' ').at(0).toULongLong();
    limit.rlim_cur = pages * rlim_t(sysconf(_SC_PAGESIZE)) + headroom;
    // From here on, any allocation that takes the address space past the cap fails, so a reader
    // that holds too much at once ends up in the catch-all branch or dies, and never exits with 7.
    setrlimit(RLIMIT_AS, &limit);
    try {
        const ImportedPackage package = QuendaPackage::read(url, kNow);
        // _Exit skips destructors and exit handlers, so the exit code is decided here alone. It is
        // 7 only when no error was expected and the review count matches, and 3 when the read
        // unexpectedly succeeded or returned the wrong count.
        std::_Exit(!expected && package.snapshot.reviews.size() == expectedReviews ? 7 : 3);
    } catch (const QuendaError& error) {
        // Comparing with an empty optional is false, so an error thrown when none was expected
        // gives 1, the same as a wrong message.
        std::_Exit(error == expected ? 7 : 1);
    } catch (...) {
        // Any other exception, such as std::bad_alloc once the cap is hit or a PlatformError,
        // gives 2.
        std::_Exit(2);
    }
}

// A backup must round-trip everything: the kind, the whole snapshot, and every image staged byte
// for byte.
TEST_F(QuendaPackageTest, BackupKeepsEverythingExactly) {
    const QString path = write(m_library.snapshot, PackageKind::backup);
    const ImportedPackage package = QuendaPackage::read(QUrl::fromLocalFile(path), kNow);
    EXPECT_EQ(package.kind, PackageKind::backup);
    EXPECT_EQ(package.snapshot, m_library.snapshot);
    EXPECT_EQ(stagedBytes(package.media),
              (QMap<QString, QByteArray>{{m_library.photo.identifier, m_library.photo.bytes},
                                         {m_library.diagram.identifier, m_library.diagram.bytes}}));

    // Layout: manifest, library, then the images in ascending order, stored as they are.
    const ZipArchive archive = ZipArchive::open(path);
    // Every entry must be a plain file; their order is collected to check the layout.
    QStringList paths;
    for (const auto& entry : archive.entries()) {
        EXPECT_EQ(entry.kind, ZipArchive::EntryKind::file);
        paths.append(entry.path);
    }
    // Images are written in ascending identifier order, so the expected list is sorted the same
    // way.
    QStringList images{m_library.photo.identifier, m_library.diagram.identifier};
    images.sort();
    EXPECT_EQ(paths, (QStringList{"manifest.json", "library.json", "media/" + images[0], "media/" + images[1]}));
    // The photo's bytes appear verbatim in the archive, which holds only if images are stored
    // without compression.
    EXPECT_TRUE(readFile(path).contains(m_library.photo.bytes));

    Parts parts = partsOf(path);
    const QuendaPackage::Manifest manifest = parts.manifest();
    EXPECT_EQ(manifest.format, "quenda");
    // Version 2 follows from the fixture holding a formatted document (notes[2].frontDocument);
    // the next test shows a package without one gets version 1.
    EXPECT_EQ(manifest.version, 2);
    EXPECT_EQ(manifest.kind, PackageKind::backup);
    // The fixture has 2 decks, 3 notes and 2 reviews; the card count comes from the snapshot,
    // since cloze notes make more than one card per note.
    EXPECT_EQ(manifest.deckCount, 2);
    EXPECT_EQ(manifest.noteCount, 3);
    EXPECT_EQ(manifest.cardCount, m_library.snapshot.cards.size());
    EXPECT_EQ(manifest.reviewCount, 2);
    EXPECT_EQ(manifest.mediaCount, 2);
    // The manifest pins library.json by its SHA-256, which the read checks before it parses the
    // library.
    EXPECT_EQ(manifest.librarySHA256, MediaIdentifier::digest(parts["library.json"]));
    // Sorted keys, no whitespace, milliseconds since 1970.
    EXPECT_TRUE(parts["manifest.json"].startsWith("{\"cardCount\":"));
    EXPECT_TRUE(parts["library.json"].startsWith("{\"cards\":[{\"deckID\":"));
    EXPECT_EQ(RecordJson::decode<LibrarySnapshot>(parts["library.json"], JsonForm::package), m_library.snapshot);
}

TEST_F(QuendaPackageTest, VersionFollowsFormattedDocuments) {
    LibrarySnapshot plain = m_library.snapshot;
    // Dropping the only formatted document is enough to bring the written version down to 1.
    plain.notes[2].frontDocument.reset();
    EXPECT_EQ(partsOf(write(plain, PackageKind::backup)).manifest().version, 1);

    // A package claiming version 1 while holding a formatted note is refused.
    Parts parts = validParts();
    auto manifest = parts.manifest();
    // Only the declared version changes, so the read sees a formatted note under a version that
    // cannot hold one.
    manifest.version = 1;
    parts.setManifest(manifest);
    EXPECT_EQ(readError(parts.zip()),
              invalid("Il pacchetto contiene documenti ricchi ma dichiara un formato precedente."));
}

TEST_F(QuendaPackageTest, DeckPackageCarriesNoPersonalProgress) {
    const QString path = write(m_library.snapshot, PackageKind::deck);
    Parts parts = partsOf(path);
    EXPECT_EQ(parts.manifest().reviewCount, 0);
    // A deck package leaves out reviews and suspension, and carries dailyNewLimit 10, the same
    // limit the read gives back below as StudyPreferences{10, 0.9}.
    EXPECT_FALSE(parts["library.json"].contains("\"isSuspended\":true"));
    EXPECT_TRUE(parts["library.json"].contains("\"dailyNewLimit\":10"));

    // Even a deck package that carries progress comes back fresh, due at reading time.
    auto manifest = parts.manifest();
    Parts withProgress = validParts();
    manifest = withProgress.manifest();
    // A backup relabelled as a deck still holds reviews, suspended cards and learning state, so
    // the read itself must strip them according to the manifest's kind.
    manifest.kind = PackageKind::deck;
    withProgress.setManifest(manifest);
    const QUrl url = store(withProgress.zip());
    // Reading one hour after writing shows that new cards take their due time from the read
    // instant, not from the package.
    const Instant reading = kNow.addingSeconds(3600);
    const ImportedPackage package = QuendaPackage::read(url, reading);
    EXPECT_EQ(package.kind, PackageKind::deck);
    EXPECT_TRUE(package.snapshot.reviews.isEmpty());
    EXPECT_EQ(package.snapshot.preferences, (StudyPreferences{10, 0.9}));
    EXPECT_EQ(package.snapshot.decks, m_library.snapshot.decks);
    EXPECT_EQ(package.snapshot.notes, m_library.snapshot.notes);
    ASSERT_EQ(package.snapshot.cards.size(), m_library.snapshot.cards.size());
    // Cards keep their identity (id and ordinal) while their state is replaced.
    for (qsizetype i = 0; i < package.snapshot.cards.size(); ++i) {
        const Flashcard& card = package.snapshot.cards[i];
        EXPECT_EQ(card.id, m_library.snapshot.cards[i].id);
        EXPECT_EQ(card.ordinal, m_library.snapshot.cards[i].ordinal);
        EXPECT_FALSE(card.isSuspended);
        // Each card comes back as a new card at the reading instant.
        EXPECT_EQ(card.memory, MemoryState::newCard(reading));
    }
}

// Each case changes one field of a valid snapshot, and write must refuse it with the matching
// content error before it produces any file.
TEST_F(QuendaPackageTest, WriteRefusesInvalidLibraries) {
    struct Case {
        const char* name;
        std::function<void(LibrarySnapshot&)> change;
        const char* message;
    };
    const std::vector<Case> cases{
        {"retention 0.5", [](auto& s) { s.preferences.desiredRetention = 0.5; },
         "Le preferenze di studio del pacchetto non sono valide."},
        {"duplicate deck", [](auto& s) { s.decks.append(s.decks[0]); },
         "Il pacchetto contiene identificativi duplicati."},
        {"blank deck name", [](auto& s) { s.decks[1].name = " \n"; }, "Un mazzo non è valido."},
        {"note of a missing deck", [](auto& s) { s.notes[1].deckID = id(99); },
         "Una carta fa riferimento a un mazzo mancante."},
        {"document differs from text", [](auto& s) { s.notes[2].front += "!"; },
         "Il testo di una carta non corrisponde al suo documento formattato."},
        {"missing cloze card", [](auto& s) { s.cards.removeLast(); },
         "Gli esercizi di una carta non corrispondono al suo contenuto."},
        {"extra ordinal",
         [](auto& s) {
             // A copy of card 0 with a fresh id and ordinal 1 gives a card the note's content does
             // not produce, so it is refused like the missing cloze card above.
             s.cards.append(s.cards[0]);
             s.cards.last().id = id(98);
             s.cards.last().ordinal = 1;
         },
         "Gli esercizi di una carta non corrispondono al suo contenuto."},
        {"card in the wrong deck", [](auto& s) { s.cards[0].deckID = id(11); },
         "Un esercizio fa riferimento a un contenuto mancante."},
        {"lapses above reps", [](auto& s) { s.cards[0].memory.lapses = 5; },
         "Lo stato di apprendimento di una carta non è valido."},
        {"reviewed without history", [](auto& s) { s.cards[0].memory.lastReview.reset(); },
         "La cronologia di una carta nel pacchetto è incompleta."},
        {"review in the year 3001", [](auto& s) { s.reviews[0].reviewedAt = Instant::fromUnixSeconds(32'535'216'000); },
         "Lo storico dei ripassi non è valido."},
    };
    // Each case starts from a fresh copy, so only one change is ever present.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibrarySnapshot snapshot = m_library.snapshot;
        c.change(snapshot);
        // The default name out.quenda is used for every case; none may leave that file or a
        // temporary file behind, as checked just after.
        EXPECT_EQ(errorOf([&] { write(snapshot, PackageKind::backup); }), invalid(c.message));
    }
    // Refused writes create neither the target nor any staged .quenda- file.
    EXPECT_FALSE(QFileInfo::exists(pathOf("out.quenda")));
    EXPECT_TRUE(leftovers().isEmpty());

    // Retention 0.95 is within the package's range, and a plain text in another normalization form than
    // its document ("Perù" decomposed) is the same text.
    LibrarySnapshot snapshot = m_library.snapshot;
    // 0.5 was refused above, while 0.95 is accepted, so the retention rule is a range rather than
    // a single value.
    snapshot.preferences.desiredRetention = 0.95;
    snapshot.notes[2].front = snapshot.notes[2].front.normalized(QString::NormalizationForm_D);
    // The assertion guards the premise that the two texts differ in code units, so the round-trip
    // below really tests comparison after normalization.
    ASSERT_NE(snapshot.notes[2].front, snapshot.notes[2].frontDocument->sourceText());
    // The snapshot comes back exactly as written, decomposed text included.
    EXPECT_EQ(QuendaPackage::read(QUrl::fromLocalFile(write(snapshot, PackageKind::backup)), kNow).snapshot, snapshot);
}

// Earlier versions stored undone reviews that no package can hold. They count for nothing any more, so a
// backup leaves them out instead of failing for good; a standing one still stops the write (above).
TEST_F(QuendaPackageTest, BackupLeavesOutUndoneReviewsNoPackageCanHold) {
    // The year-1 instant and the year-3001 instant used below both lie outside what a package's
    // review history accepts.
    const Instant year1 = Instant::fromUnixSeconds(-62'135'596'800);
    // Each change makes the last review impossible to write: a rating time in year 1, an undo time
    // in year 3001, or a retention outside the accepted range.
    const std::pair<const char*, std::function<void(ReviewEvent&)>> cases[] = {
        {"rated in the year 1",
         [&](ReviewEvent& r) { r.reviewedAt = year1, r.after.lastReview = year1, r.after.due = year1; }},
        {"undone in the year 3001", [](ReviewEvent& r) { r.undoneAt = Instant::fromUnixSeconds(32'535'216'000); }},
        {"retention 0.5", [](ReviewEvent& r) { r.retention = 0.5; }},
    };
    // Since only that undone review is affected, the expected result is the fixture snapshot
    // without its last review.
    LibrarySnapshot expected = m_library.snapshot;
    expected.reviews.removeLast();
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        LibrarySnapshot snapshot = m_library.snapshot;
        // The premise is that the fixture's last review is undone; WriteRefusesInvalidLibraries
        // shows a standing review with such a value stops the write.
        ASSERT_TRUE(snapshot.reviews.last().undoneAt.has_value());
        change(snapshot.reviews.last());
        EXPECT_EQ(QuendaPackage::read(QUrl::fromLocalFile(write(snapshot, PackageKind::backup)), kNow).snapshot,
                  expected);
    }
}

// Each step damages the photo's file in a different way; the way it is damaged decides between a
// content error and a platform error.
TEST_F(QuendaPackageTest, WriteChecksImageFiles) {
    const QString photoPath = QDir(m_mediaDirectory).filePath(m_library.photo.identifier);
    const QuendaError notValid = QuendaError::invalidContent(
        QStringLiteral("L’immagine %1 non è un file valido o supera 32 MB.").arg(m_library.photo.identifier));

    // Readable bytes that do not match the identifier give the generic damaged-image message, not
    // the per-file one.
    writeFile(photoPath, "not the image");
    EXPECT_EQ(errorOf([&] { write(m_library.snapshot, PackageKind::backup); }),
              invalid("Un’immagine nel pacchetto è danneggiata o supera 32 MB."));

    // A missing file is a file-system failure (PlatformError), not a content error.
    QFile::remove(photoPath);
    EXPECT_THROW(write(m_library.snapshot, PackageKind::backup), PlatformError);

    // The link is created before its target exists. Once the target holds the correct bytes, the
    // write still refuses to follow the link.
    ASSERT_TRUE(QFile::link(pathOf("elsewhere.png"), photoPath));
    writeFile(pathOf("elsewhere.png"), m_library.photo.bytes);
    EXPECT_EQ(errorOf([&] { write(m_library.snapshot, PackageKind::backup); }), notValid);

    QFile::remove(photoPath);
    // An empty file, like a link or a directory, is refused with the message naming the image.
    writeFile(photoPath, {});
    EXPECT_EQ(errorOf([&] { write(m_library.snapshot, PackageKind::backup); }), notValid);

    QFile::remove(photoPath);
    // A directory named like the image is also refused with that message.
    QDir().mkpath(photoPath);
    EXPECT_EQ(errorOf([&] { write(m_library.snapshot, PackageKind::backup); }), notValid);
}

// The archive is written by the archive library; its sync and rename go through the file system seam.
TEST_F(QuendaPackageTest, FailedWriteKeepsTheOldPackage) {
    // The old content must still be in place after each failed attempt.
    writeFile(pathOf("out.quenda"), "old content");
    // FailingFileSystem fails the failAt-th operation: 1 is the sync of the written temporary file
    // and 2 is the rename onto the target. Either way the old package stays and no temporary file
    // remains.
    for (int failAt = 1; failAt <= 2; ++failAt) {
        FailingFileSystem fileSystem(failAt);
        EXPECT_THROW(QuendaPackage::write(m_library.snapshot, PackageKind::backup, m_mediaDirectory,
                                          urlOf("out.quenda"), kNow, fileSystem),
                     PlatformError);
        EXPECT_EQ(readFile(pathOf("out.quenda")), "old content");
        EXPECT_TRUE(leftovers().isEmpty());
    }
    // Failing the third operation, the folder sync after the rename, does not make the write
    // throw. The new package is already in place and reads back whole.
    FailingFileSystem failingFolderSync(3);
    QuendaPackage::write(m_library.snapshot, PackageKind::backup, m_mediaDirectory, urlOf("out.quenda"), kNow,
                         failingFolderSync);
    // The recorded list fixes the order of operations: sync the file, then rename it, then sync
    // its folder.
    EXPECT_EQ(failingFolderSync.operations, (QStringList{"sync", "rename", "sync folder"}));
    EXPECT_EQ(QuendaPackage::read(urlOf("out.quenda"), kNow).snapshot, m_library.snapshot);
}

TEST_F(QuendaPackageTest, WriteReplacesAFileButNeverAFolderOrLink) {
    // A regular file at the destination is replaced.
    writeFile(pathOf("out.quenda"), "old content");
    write(m_library.snapshot, PackageKind::backup);
    EXPECT_EQ(QuendaPackage::read(urlOf("out.quenda"), kNow).snapshot, m_library.snapshot);

    const QuendaError refused = invalid("La destinazione non è un file normale. Scegli un’altra posizione.");
    // A folder at the destination is refused rather than written into or removed.
    QDir().mkpath(pathOf("folder.quenda"));
    EXPECT_EQ(errorOf([&] { write(m_library.snapshot, PackageKind::backup, "folder.quenda"); }), refused);
    writeFile(pathOf("target"), "kept");
    // A symbolic link at the destination is refused, and the file it points to stays untouched.
    ASSERT_TRUE(QFile::link(pathOf("target"), pathOf("link.quenda")));
    EXPECT_EQ(errorOf([&] { write(m_library.snapshot, PackageKind::backup, "link.quenda"); }), refused);
    EXPECT_EQ(readFile(pathOf("target")), "kept");

    // A non-local URL is refused before anything is written.
    EXPECT_EQ(errorOf([&] {
                  QuendaPackage::write(m_library.snapshot, PackageKind::backup, m_mediaDirectory,
                                       QUrl("https://example.com/out.quenda"), kNow);
              }),
              invalid("Scegli una destinazione locale per il file."));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(QuendaPackageTest, ReadRefusesWhatIsNotAPackageFile) {
    // Reading is limited to local files in the same way that writing is.
    EXPECT_EQ(errorOf([&] { QuendaPackage::read(QUrl("https://example.com/a.quenda"), kNow); }),
              invalid("Il pacchetto deve essere un file locale."));
    // A folder, and below it a symbolic link to a valid package, get the same message as an
    // oversized file; the read accepts only a regular file.
    QDir().mkpath(pathOf("folder"));
    EXPECT_EQ(errorOf([&] { QuendaPackage::read(urlOf("folder"), kNow); }),
              invalid("Il pacchetto non è valido o supera 256 MB."));
    const QString valid = write(m_library.snapshot, PackageKind::backup);
    ASSERT_TRUE(QFile::link(valid, pathOf("link.quenda")));
    EXPECT_EQ(errorOf([&] { QuendaPackage::read(urlOf("link.quenda"), kNow); }),
              invalid("Il pacchetto non è valido o supera 256 MB."));
    // A missing file and bytes that are not a zip archive fail in the file system or the archive
    // library, so they raise PlatformError rather than a content error.
    EXPECT_THROW(QuendaPackage::read(urlOf("missing.quenda"), kNow), PlatformError);
    EXPECT_THROW(QuendaPackage::read(store("not a zip archive"), kNow), PlatformError);
    const QByteArray whole = readFile(valid);
    // Cutting the last 30 bytes removes more than the 22-byte minimum of the
    // end-of-central-directory record, so the archive can no longer be opened.
    EXPECT_THROW(QuendaPackage::read(store(whole.left(whole.size() - 30)), kNow), PlatformError);
}

TEST_F(QuendaPackageTest, ReadRefusesHostileEntriesBeforeExtracting) {
    const Parts valid = validParts();
    // Copies every entry of the valid package and adds one more, at the front when first is set,
    // so the extra entry is met before the valid entry it clashes with.
    const auto withExtra = [&](RawEntry extra, bool first = false) {
        QList<RawEntry> raw;
        for (const auto& [name, bytes] : valid.entries)
            raw.append({.name = name.toUtf8(), .data = bytes});
        if (first)
            raw.prepend(extra);
        else
            raw.append(extra);
        return buildZip(raw);
    };
    // The photo's identifier in upper case is a name the reader must refuse, even though it
    // differs from a valid name only in case.
    const QByteArray upper = ("media/" + m_library.photo.identifier.toUpper()).toUtf8();
    struct Case {
        const char* name;
        QByteArray zip;
        const char* message;
    };
    // Every case here is refused from the directory's names, kinds or declared sizes, before any
    // entry is extracted.
    const std::vector<Case> cases{
        {"directory", withExtra({.name = "media/", .data = ""}),
         "Il pacchetto contiene un tipo di file non consentito."},
        {"symbolic link",
         withExtra({.name = "library.json", .data = "/etc/passwd", .externalAttributes = kSymbolicLink}, true),
         "Il pacchetto contiene un tipo di file non consentito."},
        {"parent", withExtra({.name = "../x", .data = "x"}), "Il pacchetto contiene percorsi non consentiti."},
        {"absolute", withExtra({.name = "/library.json", .data = "x"}),
         "Il pacchetto contiene percorsi non consentiti."},
        {"backslash", withExtra({.name = "media\\x.png", .data = "x"}),
         "Il pacchetto contiene percorsi non consentiti."},
        {"other file", withExtra({.name = "readme.txt", .data = "x"}),
         "Il pacchetto contiene percorsi non consentiti."},
        {"dot dot in media", withExtra({.name = "media/../library.json", .data = "x"}),
         "Il nome di un’immagine nel pacchetto non è valido."},
        {"upper-case identifier", withExtra({.name = upper, .data = "x"}),
         "Il nome di un’immagine nel pacchetto non è valido."},
        {"duplicate manifest", withExtra({.name = "manifest.json", .data = "{}"}),
         "Il pacchetto contiene file duplicati."},
        {"manifest declared at 65537", withExtra({.name = "manifest.json", .data = "{}", .declaredSize = 65'537}, true),
         "Un file nel pacchetto supera il limite consentito."},
        {"image declared above 32 MiB",
         withExtra(
             {.name = ("media/" + image("big").identifier).toUtf8(), .data = "x", .declaredSize = (32u << 20) + 1}),
         "Un file nel pacchetto supera il limite consentito."},
        {"image declared at 4 GiB without zip64",
         withExtra({.name = ("media/" + image("big").identifier).toUtf8(), .data = "x", .declaredSize = 0xffffffffu}),
         "Un file nel pacchetto supera il limite consentito."},
        {"missing library", buildZip({{.name = "manifest.json", .data = valid.entries[0].second}}),
         "Questo file non contiene un pacchetto Quenda completo."},
    };
    // Each crafted archive is written to the same crafted file in turn and read once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readError(c.zip), invalid(c.message));
    }

    // Nine images each declared at 32 MiB: more than 256 MiB in total, although the file is tiny.
    QList<RawEntry> heavy;
    for (int i = 0; i < 9; ++i)
        heavy.append({.name = ("media/" + image(QByteArray::number(i)).identifier).toUtf8(),
                      .data = "x",
                      .declaredSize = 32u << 20});
    EXPECT_EQ(readError(buildZip(heavy)), invalid("Il contenuto del pacchetto supera 256 MB."));
}

// 10,003 entries is one more than the limit the test's name gives.
TEST_F(QuendaPackageTest, ReadRefusesMoreThan10002Entries) {
    const QString path = pathOf("many.quenda");
    {
        ZipArchive archive = ZipArchive::create(path);
        const QByteArray byte("x");
        // All entries are stored, each one byte, so only their count can trigger the refusal.
        for (int i = 0; i < 10'003; ++i)
            archive.addFile("media/" + image(QByteArray::number(i)).identifier, byte, Instant(),
                            ZipArchive::Compression::stored);
        archive.commit();
    }
    EXPECT_EQ(errorOf([&] { QuendaPackage::read(QUrl::fromLocalFile(path), kNow); }),
              invalid("Il pacchetto contiene troppi file."));
}

// Each kind is held to its own limits, judged from the declared sizes alone: the lying entries below
// are refused by the limits, or get past them and fail later, without anything large decompressed.
TEST_F(QuendaPackageTest, DeclaredSizesMeetTheLimitsOfTheManifestsKind) {
    // A valid package provides the manifest and library; only the kind, the library's declared
    // size and the number of images vary.
    Parts valid = validParts();
    // Builds a package of the given kind whose library may declare a size it does not have. Each
    // image is stored uncompressed, holds one byte and is declared at 32 MiB, so the sizes are
    // large while the file stays tiny.
    const auto crafted = [&](PackageKind kind, std::optional<std::uint32_t> libraryDeclared, int images) {
        QuendaPackage::Manifest manifest = valid.manifest();
        manifest.kind = kind;
        QList<RawEntry> raw{{.name = "manifest.json", .data = QuendaPackage::encodeManifest(manifest)},
                            {.name = "library.json", .data = valid["library.json"], .declaredSize = libraryDeclared}};
        for (int i = 0; i < images; ++i)
            raw.append({.name = ("media/" + image(QByteArray::number(i)).identifier).toUtf8(),
                        .data = "x",
                        .deflate = false,
                        .declaredSize = 32u << 20});
        return buildZip(raw);
    };
    // 32 MiB plus one is 33,554,433 bytes; 1 GiB plus one is 1,073,741,825 bytes.
    const std::uint32_t over32MiB = (32u << 20) + 1, over1GiB = (1u << 30) + 1;
    const char* tooLarge = "Un file nel pacchetto supera il limite consentito.";
    const char* passed = "Un file nel pacchetto è danneggiato."; // the declared size is not what comes out
    const char* unmatched = "Le immagini del pacchetto sono mancanti o non corrispondono alle carte.";
    // Each row names what its declared sizes exceed. The expected message shows whether the kind's
    // limits refused the package or let it through to a later check.
    const struct {
        const char* name;
        PackageKind kind;
        std::optional<std::uint32_t> libraryDeclared;
        int images;
        QString message;
    } cases[] = {
        {"deck library over 32 MiB", PackageKind::deck, over32MiB, 0, tooLarge},
        {"backup library over 32 MiB", PackageKind::backup, over32MiB, 0, passed},
        {"backup library over 1 GiB", PackageKind::backup, over1GiB, 0, tooLarge},
        {"deck images over 256 MiB", PackageKind::deck, std::nullopt, 8, "Il contenuto del pacchetto supera 256 MB."},
        {"backup images over 256 MiB", PackageKind::backup, std::nullopt, 8, unmatched},
        {"backup images over 64 GiB", PackageKind::backup, std::nullopt, 2048,
         "Il contenuto del pacchetto supera 64 GB."},
    };
    // With 8 images the total is 256 MiB plus manifest and library, over a deck's limit. A backup
    // passes that limit and fails only because the images do not match the cards; 2048 images
    // reach 64 GiB, which a backup refuses.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readError(crafted(c.kind, c.libraryDeclared, c.images)), QuendaError::invalidContent(c.message));
    }
}

// About 72,000 reviews make a library.json above a deck's 32 MiB: a backup of it is written and read whole,
// within twice the size of its library.json plus 64 MiB (the library is read record by record, never as
// one parsed tree several times its size).
TEST_F(QuendaPackageTest, BackupBeyondTheDeckLimitsIsWrittenAndReadInBoundedMemory) {
    // Adding 72,000 copies of one review, each with a fresh id, pushes library.json past a deck's
    // library limit while staying a valid backup.
    LibrarySnapshot snapshot = m_library.snapshot;
    const ReviewEvent review = snapshot.reviews.first();
    for (int i = 0; i < 72'000; ++i) {
        ReviewEvent copy = review;
        copy.id = Uuid::createRandom();
        snapshot.reviews.append(copy);
    }
    const QString path = write(snapshot, PackageKind::backup);
    const QList<ZipArchive::Entry> entries = ZipArchive::open(path).entries();
    // The library is the second entry, after the manifest, as in the layout checked earlier.
    ASSERT_EQ(entries[1].path, "library.json");
    // The written library's declared size is above the deck limit, so this round-trip relies on a
    // backup's larger limit.
    EXPECT_GT(entries[1].declaredSize, std::uint64_t(QuendaPackage::kDeckLimits.libraryBytes));
    EXPECT_EQ(QuendaPackage::read(QUrl::fromLocalFile(path), kNow).snapshot, snapshot);
    // The child succeeds only if it returns all reviews, the fixture's own plus the 72,000 copies,
    // within the cap. For example, a 40 MiB library gives 2 × 40 + 64 = 144 MiB of headroom.
    EXPECT_EXIT(readWithCappedMemory(QUrl::fromLocalFile(path), 2 * rlim_t(entries[1].declaredSize) + (64 << 20),
                                     std::nullopt, snapshot.reviews.size()),
                ::testing::ExitedWithCode(7), "");
}

// Images are staged in a folder of their own inside the folder given, which goes with the package, or
// at once when the read fails.
TEST_F(QuendaPackageTest, StagedImagesLastAsLongAsThePackage) {
    const QString parent = pathOf("data");
    // Staging folders are hidden directories named .import-* under the parent folder passed to
    // read.
    const auto stagingFolders = [&] {
        return QDir(parent).entryList({".import-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    {
        // The package and the copy below live only in this block; leaving it releases the staged
        // folder.
        const ImportedPackage package =
            QuendaPackage::read(QUrl::fromLocalFile(write(m_library.snapshot, PackageKind::backup)), kNow, parent);
        ASSERT_EQ(stagingFolders().size(), 1);
        // Staged image paths point into that hidden folder, which is the only one present.
        EXPECT_TRUE(package.media.filePath(m_library.photo.identifier).startsWith(parent + "/.import-"));
        // A copy keeps the folder; so does cleaning up after other processes, while this one holds it.
        const StagedMedia copy = package.media;
        // Abandoned-folder cleanup must pass over a folder still held by a live package, even
        // while a copy also holds it.
        StagedMedia::removeAbandoned(parent);
        EXPECT_EQ(stagingFolders().size(), 1);
    }
    // Once both the package and its copy are gone, the folder is removed.
    EXPECT_TRUE(stagingFolders().isEmpty());

    Parts parts = validParts();
    // Changing one byte of the photo makes its content disagree with its identifier, so the read
    // fails after staging has begun.
    parts["media/" + m_library.photo.identifier][10] = 'z';
    const QUrl damaged = store(parts.zip());
    EXPECT_THROW(QuendaPackage::read(damaged, kNow, parent), QuendaError);
    // A failed read removes its staging folder at once.
    EXPECT_TRUE(stagingFolders().isEmpty());
    // What a killed process left behind goes at the next clean-up.
    ASSERT_TRUE(QDir(parent).mkpath(".import-left"));
    StagedMedia::removeAbandoned(parent);
    EXPECT_TRUE(stagingFolders().isEmpty());
}

TEST_F(QuendaPackageTest, ReadRefusesInconsistentContent) {
    struct Case {
        const char* name;
        std::function<void(Parts&)> change;
        QuendaError error;
    };
    // Wraps a manifest edit as a Parts change, so manifest cases and byte cases fit the same
    // table.
    const auto manifestChange = [](std::function<void(QuendaPackage::Manifest&)> change) {
        return [change](Parts& parts) {
            auto manifest = parts.manifest();
            change(manifest);
            parts.setManifest(manifest);
        };
    };
    const QuendaError incompatible = QuendaError::incompatibleFormat(
        "Questo pacchetto usa una versione di Quenda non supportata. Aggiorna l’app e riprova.");
    // Replacing library bytes directly (library changed) fails the manifest's digest check. The
    // setLibrary cases get past it and fail at parsing or validation instead.
    const std::vector<Case> cases{
        {"manifest not JSON", [](Parts& p) { p["manifest.json"] = "{\"format\":"; },
         invalid("Il manifest del pacchetto non è leggibile.")},
        {"manifest without a key", [](Parts& p) { p["manifest.json"].replace("\"mediaCount\":2,", ""); },
         invalid("Il manifest del pacchetto non è leggibile.")},
        {"manifest with an unknown kind", [](Parts& p) { p["manifest.json"].replace("\"backup\"", "\"all\""); },
         invalid("Il manifest del pacchetto non è leggibile.")},
        {"version 3", manifestChange([](auto& m) { m.version = 3; }), incompatible},
        {"other format", manifestChange([](auto& m) { m.format = "other"; }), incompatible},
        {"library changed", [](Parts& p) { p["library.json"].replace("Roma", "Rome"); },
         invalid("Il contenuto del pacchetto è danneggiato.")},
        {"library not a snapshot", [](Parts& p) { p.setLibrary("{\"decks\":[]}"); },
         invalid("La libreria nel pacchetto non è leggibile.")},
        {"library invalid", [](Parts& p) { p.setLibrary(QByteArray(p["library.json"]).replace("Geografia", " ")); },
         invalid("Un mazzo non è valido.")},
        {"counts", manifestChange([](auto& m) { m.cardCount += 1; }),
         invalid("I conteggi del pacchetto non corrispondono ai suoi contenuti.")},
        {"media count", manifestChange([](auto& m) { m.mediaCount = 3; }),
         invalid("Le immagini del pacchetto sono mancanti o non corrispondono alle carte.")},
        {"unused image", [](Parts& p) { p["media/" + image("unused").identifier] = image("unused").bytes; },
         invalid("Le immagini del pacchetto sono mancanti o non corrispondono alle carte.")},
        {"missing image", [](Parts& p) { p.entries.removeLast(); },
         invalid("Le immagini del pacchetto sono mancanti o non corrispondono alle carte.")},
        {"image of other content", [](Parts& p) { p.entries.last().second += "x"; },
         invalid("Un’immagine nel pacchetto è danneggiata o supera 32 MB.")},
    };
    // Each case starts from freshly built valid parts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parts parts = validParts();
        c.change(parts);
        EXPECT_EQ(readError(parts.zip()), c.error);
    }
}

TEST_F(QuendaPackageTest, ReadRefusesEntriesWhoseBytesDoNotMatchTheirDirectory) {
    // Each case patches one field of an honest archive, so exactly one disagreement is present.
    const QString valid = write(m_library.snapshot, PackageKind::backup);
    const QByteArray honest = readFile(valid);
    const qsizetype librarySize = partsOf(valid)["library.json"].size();
    struct Case {
        const char* name;
        QByteArray entry;
        int localOffset, centralOffset;
        std::uint32_t value;
        const char* message;
    };
    const QByteArray image = ("media/" + m_library.photo.identifier).toUtf8();
    // A declared size below the real one is caught while inflating; one above it, or a wrong CRC,
    // is caught once the entry ends.
    const std::vector<Case> cases{
        {"library larger than declared", "library.json", kLocalUncompressedSize, kCentralUncompressedSize, 100,
         "Il contenuto decompresso supera la dimensione dichiarata."},
        {"image larger than declared", image, kLocalUncompressedSize, kCentralUncompressedSize, 10,
         "Il contenuto decompresso supera la dimensione dichiarata."},
        {"library smaller than declared", "library.json", kLocalUncompressedSize, kCentralUncompressedSize,
         std::uint32_t(librarySize + 1000), "Un file nel pacchetto è danneggiato."},
        {"library CRC", "library.json", kLocalCRC, kCentralCRC, 0x12345678, "Un file nel pacchetto è danneggiato."},
        {"image CRC", image, kLocalCRC, kCentralCRC, 0x12345678, "Un file nel pacchetto è danneggiato."},
        {"manifest CRC", "manifest.json", kLocalCRC, kCentralCRC, 0x12345678, "Un file nel pacchetto è danneggiato."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray zip = honest;
        // patchField returns how many copies of the field it changed. The expected 2 means the
        // local header and the central record were both patched, so they agree with each other and
        // only the entry's bytes disagree with them.
        ASSERT_EQ(patchField(zip, c.entry, c.localOffset, c.centralOffset, c.value), 2);
        EXPECT_EQ(readError(zip), invalid(c.message));
    }
}

// Large images are hashed while the next one is extracted; the first failing image still decides.
TEST_F(QuendaPackageTest, ImageChecksFailInOrderWhileHashingOverlaps) {
    // The assertion ensures both images are at least 256 KiB, large enough to go through the
    // overlapped hashing.
    const Image first = image(QByteArray(6000, 'a')), second = image(QByteArray(6000, 'b'));
    ASSERT_GE(first.bytes.size(), 1 << 18);
    storeImage(m_mediaDirectory, first);
    storeImage(m_mediaDirectory, second);
    LibrarySnapshot snapshot = m_library.snapshot;
    // Both images are referenced, one by a note and one from a formatted document's run, so
    // neither counts as unused.
    snapshot.notes[0].imageID = first.identifier;
    snapshot.notes[2].frontDocument->runs[1].imageID = second.identifier;
    const Parts parts = partsOf(write(snapshot, PackageKind::backup));
    // Without damage, the two large images round-trip.
    EXPECT_EQ(QuendaPackage::read(urlOf("out.quenda"), kNow).snapshot, snapshot);

    // Images are extracted in ascending identifier order, so the smaller identifier is the one
    // checked first.
    const QString earlier = std::min(first.identifier, second.identifier);
    // Images are stored uncompressed so their bytes can be edited in place. The later image always
    // gets a wrong CRC, and the earlier one is damaged only when damageEarlier is set.
    const auto zipWith = [&](bool damageEarlier) {
        QList<RawEntry> raw;
        for (const auto& [name, bytes] : parts.entries) {
            RawEntry entry{.name = name.toUtf8(), .data = bytes, .deflate = !name.startsWith("media/")};
            if (name == "media/" + earlier && damageEarlier)
                entry.data[100] = 'z';
            else if (name.startsWith("media/") && name != "media/" + earlier)
                entry.crc = 0x12345678;
            raw.append(entry);
        }
        return buildZip(raw);
    };
    // With both images bad, the earlier image's hash error is reported, even though the later
    // image's CRC error may be found while that hash is still running.
    EXPECT_EQ(readError(zipWith(true)), invalid("Un’immagine nel pacchetto è danneggiata o supera 32 MB."));
    // With the earlier image intact, the later image's CRC error is reported.
    EXPECT_EQ(readError(zipWith(false)), invalid("Un file nel pacchetto è danneggiato."));
}

// A library entry that inflates to 2 GiB while declaring the largest size allowed, read in a child process
// whose address space may grow by 512 MiB at most: the reader must stop at the declared 32 MiB.
TEST_F(QuendaPackageTest, ZipBombIsRefusedInBoundedMemory) {
    // The valid manifest is reused, so the reader reaches library.json and inflates it.
    Parts parts = validParts();
    QList<RawEntry> raw{{.name = "manifest.json", .data = parts["manifest.json"]},
                        {.name = "library.json", .declaredSize = 32u << 20, .crc = 0, .compressed = zeroBomb(2048)}};
    const QUrl url = store(buildZip(raw));
    // With 512 MiB of headroom against a 2 GiB inflation, the only way to exit with 7 is to stop
    // at the declared size.
    EXPECT_EXIT(readWithCappedMemory(url, rlim_t(512) << 20,
                                     invalid("Il contenuto decompresso supera la dimensione dichiarata.")),
                ::testing::ExitedWithCode(7), "");
}

// Hostile backups within the limits of their kind: a library.json declared at 1 GiB that holds almost
// nothing, one that inflates past its declared 1 GiB, and images declared at nearly 64 GiB whose first
// really inflates to 32 MiB. Each is refused within 2× the declared library plus 64 MiB, or 64 MiB when
// the library is small: only library.json may be held whole, images go to disk in chunks.
TEST_F(QuendaPackageTest, HostileBackupsAreRefusedInBoundedMemory) {
    Parts parts = validParts();
    // Builds a backup whose library.json declares 1 GiB while holding the given compressed bytes.
    const auto libraryDeclaredAt1GiB = [&](const QByteArray& compressed) {
        return store(
            buildZip({{.name = "manifest.json", .data = parts["manifest.json"]},
                      {.name = "library.json", .declaredSize = 1u << 30, .crc = 0, .compressed = compressed}}));
    };
    const rlim_t mebibyte = 1 << 20;
    // A library of a few bytes declared at 1 GiB must fail as damaged within 64 MiB of headroom,
    // so the reader cannot reserve memory from the declared size.
    EXPECT_EXIT(readWithCappedMemory(libraryDeclaredAt1GiB(rawDeflate("{}")), 64 * mebibyte,
                                     invalid("Un file nel pacchetto è danneggiato.")),
                ::testing::ExitedWithCode(7), "");
    // An inflation past the declared 1 GiB must stop within twice the declared size plus 64 MiB.
    EXPECT_EXIT(readWithCappedMemory(libraryDeclaredAt1GiB(zeroBomb(1100)), (2048 + 64) * mebibyte,
                                     invalid("Il contenuto decompresso supera la dimensione dichiarata.")),
                ::testing::ExitedWithCode(7), "");

    // 2047 notes with an image each, every image declared at 32 MiB.
    LibrarySnapshot snapshot{.libraryID = Uuid::createRandom(), .decks = {m_library.snapshot.decks[0]}};
    for (int i = 0; i < 2047; ++i) {
        Note note = m_library.snapshot.notes[0];
        note.id = Uuid::createRandom();
        note.deckID = snapshot.decks[0].id;
        note.imageID = image(QByteArray::number(i)).identifier;
        snapshot.notes.append(note);
        snapshot.cards += CardFactory::cards(note, {}, kNow);
    }
    const QByteArray library = RecordJson::encode(snapshot, JsonForm::package);
    // Version 1 fits, since the notes copied from notes[0] are plain; the counts match, so the
    // read gets as far as the images.
    const QuendaPackage::Manifest manifest{.format = "quenda",
                                           .version = 1,
                                           .kind = PackageKind::backup,
                                           .createdAt = kNow,
                                           .deckCount = 1,
                                           .noteCount = 2047,
                                           .cardCount = snapshot.cards.size(),
                                           .mediaCount = 2047,
                                           .librarySHA256 = MediaIdentifier::digest(library)};
    QList<RawEntry> raw{{.name = "manifest.json", .data = QuendaPackage::encodeManifest(manifest)},
                        {.name = "library.json", .data = library}};
    // One stored entry of one byte is added for each image identifier the notes use, each declared
    // at 32 MiB.
    for (const QString& name : QuendaPackage::mediaIdentifiers(snapshot.notes))
        raw.append({.name = ("media/" + name).toUtf8(), .data = "x", .deflate = false, .declaredSize = 32u << 20});
    // The first image becomes a real 32 MiB of zeros with a matching CRC. It passes the CRC check
    // and fails only because its content does not match its identifier.
    raw[2] = {.name = raw[2].name,
              .declaredSize = 32u << 20,
              .crc = crcOf(QByteArray(32 << 20, '\0')),
              .compressed = zeroBomb(32)};
    // A 64 MiB cap leaves room for the 32 MiB image only if it goes to disk in chunks.
    EXPECT_EXIT(readWithCappedMemory(store(buildZip(raw)), 64 * mebibyte,
                                     invalid("Un’immagine nel pacchetto è danneggiata o supera 32 MB.")),
                ::testing::ExitedWithCode(7), "");
}

} // namespace

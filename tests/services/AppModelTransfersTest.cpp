/*
 * Drives AppModel through its import, export, backup and image flows against a real library
 * folder, then checks the library, the pending import, the toast, the error message and the files
 * left on disk. Each test gets a freshly started model rooted in one temporary folder and writes
 * its input files into a second one. A scripted dialog object answers save and open dialogs from a
 * queue of URLs and records what was asked. A test clock decides when timed backups fall due.
 * Imports run in two steps: prepareImport keeps a request on the model, and applyImport consumes
 * it.
 */
#include "support/ImageFixtures.h"

#include "app/services/AppModel.h"
#include "app/services/MediaStore.h"
#include "core/MediaIdentifier.h"
#include "exchange/QuendaPackage.h"
#include "persistence/SQLiteLibraryRepository.h"
#include "support/FutureFailures.h"
#include "support/Futures.h"
#include "support/QtPrinters.h"
#include "support/ScriptedFileDialogs.h"
#include "support/TestApplication.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

class AppModelTransfersTest : public ::testing::Test {
protected:
    // The application object must exist before the model is used, and the scripted dialogs are
    // installed before start is awaited. Every test body therefore begins with a started model
    // that takes its dialog answers from the script.
    AppModelTransfersTest() {
        ensureApplication();
        model.setFileDialogs(&dialogs);
        waitFor(model.start());
    }

    QTemporaryDir root;
    QTemporaryDir files;
    TestClock clock;
    ScriptedFileDialogs dialogs;
    // Built last and destroyed first, because members are constructed in declaration order. Root
    // and clock already exist when this initializer reads them, and the model is torn down before
    // the dialogs object whose address the constructor gave it.
    AppModel model{root.path(), clock};

    // Blocks on the action and returns its bool outcome; tests read false as an action that did
    // nothing, such as a save dialog left without an answer.
    bool act(QFuture<bool> action) { return waitFor(action).result(); }
    // Input files live outside the model's root, so they never mix with library or backup files.
    // The QFile closes on leaving scope, so the data is on disk before the returned URL is used.
    // EXPECT is used instead of ASSERT because the helper returns a value.
    QUrl writeFile(const QString& name, const QByteArray& data) {
        QFile file(files.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return QUrl::fromLocalFile(file.fileName());
    }
    // Saves a deck with a fixed symbol and colour, both times taken from the test clock, and
    // returns it so later comparisons can use the exact value the model stored.
    Deck addDeck(const QString& name) {
        const Deck deck{Uuid::createRandom(), name, {}, "book", "4F5FE7", clock.now(), clock.now()};
        EXPECT_TRUE(act(model.saveDeck(deck)));
        return deck;
    }
    // Only plain files count, so the list is the set of backups the model has written.
    QStringList backups() const { return QDir(model.backupDirectory()).entryList(QDir::Files); }
};

} // namespace

// The file's base name picks the existing deck whatever its case, and an upper-case .CSV extension
// still parses as CSV. The prepared package reuses the existing deck unchanged, so merging adds
// notes to it instead of making a second deck. The three lines give two notes, so the first line
// is not imported as a note.
TEST_F(AppModelTransfersTest, CsvImportTargetsTheDeckOfTheSameNameInAnyCase) {
    const Deck deck = addDeck(QStringLiteral("Capitali"));
    ASSERT_TRUE(act(model.prepareImport(writeFile("CAPITALI.CSV", "fronte,retro\nFrancia,Parigi\nItalia,Roma\n"))));
    const ImportRequest request = *model.pendingImport();
    EXPECT_EQ(request.filename, QStringLiteral("CAPITALI.CSV"));
    EXPECT_EQ(request.package.kind, PackageKind::deck);
    EXPECT_EQ(request.package.snapshot.decks, QList<Deck>{deck});
    // false asks for a merge rather than a replacement of the library; success clears the pending
    // request.
    EXPECT_TRUE(act(model.applyImport(request, false)));
    EXPECT_FALSE(model.pendingImport().has_value());
    EXPECT_EQ(model.library().decks.size(), 1);
    EXPECT_EQ(model.library().notes.size(), 2);
    EXPECT_EQ(model.toast(), QStringLiteral("Importazione completata"));
    EXPECT_EQ(model.selection(), NavigationItem::library());
    EXPECT_EQ(backups().size(), 1); // the library had a deck: a pre-import backup came first
}

// A base name that matches no deck makes a new deck named after it, with the default symbol and
// colour; in a .txt file a tab separates the two sides.
TEST_F(AppModelTransfersTest, TextFileWithANewNameMakesANewDeckAndEmptyLibraryTakesNoBackup) {
    ASSERT_TRUE(act(model.prepareImport(writeFile("Parole.txt", "ciao\thello\n"))));
    const Deck deck = model.pendingImport()->package.snapshot.decks.first();
    EXPECT_EQ(deck.name, QStringLiteral("Parole"));
    EXPECT_EQ(deck.symbol, QStringLiteral("square.stack.3d.up"));
    EXPECT_EQ(deck.colorHex, QStringLiteral("4F5FE7"));
    EXPECT_TRUE(act(model.applyImport(*model.pendingImport(), false)));
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(AppModelTransfersTest, TextFilesAreBoundedAndMustBeUtf8) {
    const QString tooLarge = QStringLiteral("Il file non è valido o supera 32 MB.");
    const QByteArray row = "a,b\n";
    // The limit is 33554432 bytes, which is 32 MiB. The four-byte row repeated 8388608 times hits
    // it exactly, and readBoundedFile accepts that size.
    QByteArray exact = row.repeated(33554432 / row.size());
    ASSERT_EQ(exact.size(), 33554432);
    EXPECT_EQ(AppModel::readBoundedFile(writeFile("exact.csv", exact), 33554432).size(), 33554432);
    // The cases are an empty file, a file one byte over the limit, and a file with a byte that is
    // not valid UTF-8. The first two share the size message.
    const struct {
        const char* name;
        QByteArray data;
        QString message;
    } cases[] = {
        {"empty.csv", {}, tooLarge},
        {"large.csv", exact + "x", tooLarge},
        {"latin1.csv", "caff\xe8,coffee\n", QStringLiteral("Salva il file di testo in formato UTF-8 e riprova.")},
    };
    for (const auto& c : cases) {
        // Cleared each round so errorMessage can only hold this case's refusal.
        model.clearErrorMessage();
        EXPECT_EQ(failureOf(model.prepareImport(writeFile(c.name, c.data))), c.message) << c.name;
        EXPECT_EQ(model.errorMessage(), c.message) << c.name;
    }
    // A missing file gets the same message as a bad size and leaves no pending import behind.
    EXPECT_EQ(failureOf(model.prepareImport(QUrl::fromLocalFile(files.filePath("missing.csv")))), tooLarge);
    EXPECT_EQ(model.errorMessage(), tooLarge);
    EXPECT_FALSE(model.pendingImport().has_value());
}

// Any extension other than the text ones is read as a package, so CSV text under .md or with no
// extension fails. Only the presence of some failure is checked, against the text failureOf
// returns when nothing failed.
TEST_F(AppModelTransfersTest, OtherExtensionsAreReadAsPackages) {
    for (const char* name : {"notes.md", "senza-estensione"}) {
        model.clearErrorMessage();
        EXPECT_NE(failureOf(model.prepareImport(writeFile(name, "fronte,retro\n"))), QStringLiteral("<no failure>"))
            << name;
        EXPECT_TRUE(model.errorMessage().has_value()) << name;
    }
}

TEST_F(AppModelTransfersTest, ExportedDeckAndBackupRoundTrip) {
    // One review is recorded before exporting so the test can show that a deck package leaves
    // history out while a full backup keeps it.
    ASSERT_TRUE(act(model.addExampleDeck()));
    const Deck sample = model.library().decks.first();
    ASSERT_TRUE(act(model.review(model.queue().first(), ReviewRating::good)));
    const Deck other = addDeck(QStringLiteral("Vuoto"));

    // Answers are used in order: the deck export takes the first URL and the backup takes the
    // second. That empties the queue before the last exportBackup.
    dialogs.answers = {QUrl::fromLocalFile(files.filePath("mazzo.quenda")),
                       QUrl::fromLocalFile(files.filePath("tutto.quenda"))};
    ASSERT_TRUE(act(model.exportDeck(sample)));
    // The suggested name is the deck's name plus the package extension.
    EXPECT_EQ(dialogs.saved.last().suggestedName, QStringLiteral("Piccole scoperte.quenda"));
    EXPECT_EQ(dialogs.saved.last().title, QStringLiteral("Condividi mazzo"));
    EXPECT_EQ(model.toast(), QStringLiteral("File esportato"));
    ASSERT_TRUE(act(model.exportBackup()));
    EXPECT_EQ(dialogs.saved.last().suggestedName, QStringLiteral("Quenda-backup.quenda"));

    const ImportedPackage deckPackage =
        QuendaPackage::read(QUrl::fromLocalFile(files.filePath("mazzo.quenda")), clock.now());
    EXPECT_EQ(deckPackage.snapshot.decks, QList<Deck>{sample});
    // The example deck has five notes but six cards, so at least one note yields more than one
    // card.
    EXPECT_EQ(deckPackage.snapshot.notes.size(), 5);
    EXPECT_EQ(deckPackage.snapshot.cards.size(), 6);
    EXPECT_TRUE(deckPackage.snapshot.reviews.isEmpty());
    const ImportedPackage backup =
        QuendaPackage::read(QUrl::fromLocalFile(files.filePath("tutto.quenda")), clock.now());
    EXPECT_EQ(backup.snapshot.decks.size(), 2);
    EXPECT_EQ(backup.snapshot.reviews.size(), 1);

    // Restoring the backup over a changed library brings the old one back.
    ASSERT_TRUE(act(model.deleteDeck(other)));
    ASSERT_TRUE(act(model.prepareImport(QUrl::fromLocalFile(files.filePath("tutto.quenda")))));
    // true restores the package over the library instead of merging, bringing back the deleted
    // deck and the review.
    ASSERT_TRUE(act(model.applyImport(*model.pendingImport(), true)));
    EXPECT_EQ(model.toast(), QStringLiteral("Backup ripristinato"));
    EXPECT_EQ(model.library().decks.size(), 2);
    EXPECT_EQ(model.library().reviews.size(), 1);

    // A cancelled dialog does nothing.
    EXPECT_FALSE(act(model.exportBackup()));
    EXPECT_FALSE(model.errorMessage().has_value());
}

// Only a backup restores over the library: a deck package or a CSV file given to replace it is refused
// before any backup or write, and the library keeps its decks, history and preferences.
TEST_F(AppModelTransfersTest, OnlyABackupMayReplaceTheLibrary) {
    // A deck, changed preferences and one review, so the equality check below also covers
    // preferences and history.
    ASSERT_TRUE(act(model.addExampleDeck()));
    ASSERT_TRUE(act(model.savePreferences({20, 0.8})));
    ASSERT_TRUE(act(model.review(model.queue().first(), ReviewRating::good)));
    dialogs.answers = {QUrl::fromLocalFile(files.filePath("mazzo.quenda"))};
    // Exported here so the deck package exists for the loop below.
    ASSERT_TRUE(act(model.exportDeck(model.library().decks.first())));
    const LibrarySnapshot before = model.library();
    const QString refusal = QStringLiteral(
        "Solo un backup può sostituire la libreria: questo file è un mazzo. Importalo per unirlo alla libreria.");

    for (const QUrl& file :
         {QUrl::fromLocalFile(files.filePath("mazzo.quenda")), writeFile("Parole.csv", "ciao,hello\n")}) {
        SCOPED_TRACE(file.fileName().toStdString());
        model.clearErrorMessage();
        // Preparing succeeds for both files; only the replace request is refused, and the request
        // stays pending so it can still be merged.
        ASSERT_TRUE(act(model.prepareImport(file)));
        EXPECT_EQ(failureOf(model.applyImport(*model.pendingImport(), true)), refusal);
        EXPECT_EQ(model.errorMessage(), refusal);
        EXPECT_EQ(model.library(), before);
        EXPECT_TRUE(model.pendingImport().has_value());
        EXPECT_TRUE(backups().isEmpty());
    }
}

// The copy taken before an import must exist before anything changes: without it the import stops.
TEST_F(AppModelTransfersTest, AFailedPreImportBackupStopsTheImport) {
    // A deck is needed so the import asks for a pre-import backup; an empty library takes none, as
    // an earlier test shows.
    addDeck(QStringLiteral("Esistente"));
    const LibrarySnapshot before = model.library();
    // Removing the backup folder and leaving a plain file at its path makes the folder unusable,
    // so the pre-import backup has to fail.
    ASSERT_TRUE(QDir(model.backupDirectory()).removeRecursively());
    QFile blocker(model.backupDirectory()); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    ASSERT_TRUE(act(model.prepareImport(writeFile("Parole.csv", "ciao,hello\n"))));
    const QString failure = failureOf(model.applyImport(*model.pendingImport(), false));
    // Only the ending of the message is fixed by this test.
    EXPECT_TRUE(failure.endsWith(QStringLiteral(": Non è una cartella"))) << failure.toStdString();
    EXPECT_EQ(model.errorMessage(), failure);
    EXPECT_EQ(model.library(), before);
    EXPECT_TRUE(model.pendingImport().has_value());
    // Reloading the SQLite file through a separate repository shows that nothing reached disk, not
    // only that the in-memory library is unchanged.
    EXPECT_EQ(await(SQLiteLibraryRepository(root.filePath(QStringLiteral("library.sqlite"))).load()), before);
}

TEST_F(AppModelTransfersTest, CsvExportIsWrittenWholeAsUtf8) {
    ASSERT_TRUE(act(model.addExampleDeck()));
    const QString path = files.filePath("mazzo.csv");
    dialogs.answers = {QUrl::fromLocalFile(path)};
    // The save dialog carries a notice about CSV, and the file must read back as UTF-8 with the
    // typographic apostrophe intact.
    ASSERT_TRUE(act(model.exportCSV(model.library().decks.first())));
    EXPECT_TRUE(dialogs.saved.last().message.startsWith(QStringLiteral("CSV è un formato di testo parziale")));
    EXPECT_EQ(model.toast(), QStringLiteral("CSV esportato"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("dell’oro")));
}

TEST_F(AppModelTransfersTest, ARefusedImageKeepsTheLibraryAndThePendingImport) {
    // A package whose image has the right name for its bytes but is no image at all.
    const QByteArray bogus = "not really a picture";
    // Naming the file after the digest of its bytes makes its name match its content, so only the
    // content is wrong.
    const QString identifier = MediaIdentifier::digest(bogus) + ".png";
    QTemporaryDir media;
    QFile image(QDir(media.path()).filePath(identifier));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write(bogus);
    image.close();
    const Instant now = clock.now();
    const Deck deck{Uuid::createRandom(), "Con immagine", {}, "photo", "4F5FE7", now, now};
    Note note{.id = Uuid::createRandom(),
              .deckID = deck.id,
              .kind = NoteKind::basic,
              .front = "Che cos’è?",
              .back = "Un’immagine",
              .imageID = identifier,
              .createdAt = now,
              .updatedAt = now};
    const Flashcard card{Uuid::createRandom(), note.id, deck.id, 0, MemoryState::newCard(now), false};
    const QUrl package = QUrl::fromLocalFile(files.filePath("immagine.quenda"));
    // Written straight through QuendaPackage as a deck package, without the model, so it can carry
    // media the model refuses.
    QuendaPackage::write(LibrarySnapshot{Uuid::createRandom(), {deck}, {note}, {card}, {}, {}}, PackageKind::deck,
                         media.path(), package, clock.now());

    addDeck(QStringLiteral("Esistente"));
    const LibrarySnapshot before = model.library();
    ASSERT_TRUE(act(model.prepareImport(package)));
    EXPECT_EQ(failureOf(model.applyImport(*model.pendingImport(), false)),
              QStringLiteral("Usa un’immagine PNG, JPEG, GIF, HEIC, TIFF o WebP valida, fino a 20 MiB."));
    EXPECT_EQ(model.errorMessage(),
              QStringLiteral("Usa un’immagine PNG, JPEG, GIF, HEIC, TIFF o WebP valida, fino a 20 MiB."));
    EXPECT_EQ(model.library(), before);
    EXPECT_TRUE(model.pendingImport().has_value());
    // The image waits in the staging folder, not in the media folder, until the import is dropped.
    EXPECT_TRUE(QDir(model.mediaDirectory()).isEmpty());
    // Dropping the pending import deletes its staging folder. The Hidden filter is needed because
    // the folder's name begins with a dot.
    model.dismissImport();
    EXPECT_EQ(QDir(root.path()).entryList({".import-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
}

// Images staged by an import that a crash interrupted are removed when the model starts.
TEST_F(AppModelTransfersTest, StartRemovesAbandonedStagedImages) {
    // A separate root, so this second model starts over a folder that already holds a leftover
    // staging directory with a file in it.
    QTemporaryDir other;
    ASSERT_TRUE(QDir(other.path()).mkpath(".import-abc123"));
    QFile leftover(other.filePath(".import-abc123/image.png"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    AppModel restarted(other.path(), clock);
    waitFor(restarted.start());
    EXPECT_FALSE(restarted.startupError().has_value());
    EXPECT_FALSE(QFileInfo::exists(other.filePath(".import-abc123")));
}

// An exported backup and a timed backup each hold the whole library as JSON: a timed backup that falls
// due while a backup is exported waits for the export to finish.
TEST_F(AppModelTransfersTest, TimedBackupWaitsForAnExportedBackup) {
    addDeck("Lessico");
    dialogs.answers = {QUrl::fromLocalFile(files.filePath("backup.quenda"))};
    // Not awaited, so the clock can move while the export is still in flight.
    QFuture<bool> exporting = model.exportBackup();
    clock.advance(6); // the backup the new deck asked for falls due
    EXPECT_TRUE(act(exporting));
    // A timed backup that had started alongside would now finish; the one that waits does not start.
    QElapsedTimer waited;
    // Polls the event loop for up to a second, which leaves time for a timed backup to land if one
    // had been started.
    waited.start();
    while (backups().isEmpty() && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(backups().isEmpty());
    clock.advance(0);
    // Once the export is done, writePendingBackup writes the backup that waited.
    waitFor(model.writePendingBackup());
    EXPECT_EQ(backups().size(), 1);
}

TEST_F(AppModelTransfersTest, ExportWhileAnotherActionRunsDoesNothing) {
    ASSERT_TRUE(act(model.addExampleDeck()));
    dialogs.answers = {QUrl::fromLocalFile(files.filePath("tardi.quenda"))};
    // Not awaited, so it is still running when the export is requested.
    QFuture<bool> running = model.savePreferences(StudyPreferences{20, 0.85});
    // Refused outright: false, no file at the answered path and no error message.
    EXPECT_FALSE(act(model.exportBackup()));
    EXPECT_TRUE(waitFor(running).result());
    EXPECT_FALSE(QFile::exists(files.filePath("tardi.quenda")));
    EXPECT_FALSE(model.errorMessage().has_value());
}

TEST_F(AppModelTransfersTest, ImagesAreStoredInTheBackgroundAndRefusalsReportedLikeActions) {
    const QString invalid = QStringLiteral("Usa un’immagine PNG, JPEG, GIF, HEIC, TIFF o WebP valida, fino a 20 MiB.");
    // Pasted bytes with no extension hint are stored in the media folder, and the returned
    // identifier names the stored file.
    const QString pasted = waitFor(model.importImage(ImageFixtures::encoded("png"), std::nullopt)).result();
    EXPECT_TRUE(QFile::exists(QDir(model.mediaDirectory()).filePath(pasted)));
    EXPECT_EQ(failureOf(model.importImage("hello, world", QStringLiteral("png"))), invalid);
    EXPECT_EQ(model.errorMessage(), invalid);

    model.clearErrorMessage();
    dialogs.answers = {writeFile("foto.png", ImageFixtures::encoded("png")), writeFile("testo.png", "hello, world")};
    // The chosen file holds the same bytes as the pasted image and yields the same identifier, so
    // the identifier follows the bytes and not the file name.
    EXPECT_EQ(waitFor(model.chooseImage()).result(), pasted);
    EXPECT_EQ(failureOf(model.chooseImage()), invalid);
    EXPECT_EQ(model.errorMessage(), invalid);

    // No file chosen: nothing to report.
    model.clearErrorMessage();
    // The answers are used up, so the dialog gives nothing back and the result is empty.
    EXPECT_EQ(waitFor(model.chooseImage()).result(), std::nullopt);
    EXPECT_FALSE(model.errorMessage().has_value());
}

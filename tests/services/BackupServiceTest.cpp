/*
 * Checks BackupService's two kinds of backup in a temporary folder. Automatic backups are one file
 * per local calendar day in a given time zone, hold the newest snapshot and are pruned to seven
 * days. Pre-import backups are named by UTC time to the millisecond plus a unique suffix and are
 * pruned to five. Files are read back through QuendaPackage to see which snapshot each one holds.
 * A failing file system breaks a rewrite, and a cancelled token shows that nothing is written.
 */
#include "app/services/BackupService.h"
#include "exchange/QuendaPackage.h"
#include "support/FailingFileSystem.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Used only as the reading time handed to QuendaPackage::read in readBack.
constexpr Instant kNow = Instant::fromUnixSeconds(1765450800);

// Turns an ISO 8601 UTC string, with optional milliseconds, into an Instant through milliseconds
// since the epoch.
Instant at(const char* isoUtc) {
    return Instant::fromUnixMilliseconds(double(QDateTime::fromString(isoUtc, Qt::ISODateWithMs).toMSecsSinceEpoch()));
}

// Each call makes a new library ID with one deck; the deck's name tells which snapshot a file
// holds.
LibrarySnapshot libraryWithDeck(const QString& name) {
    const Instant created = at("2025-01-01T00:00:00Z");
    return LibrarySnapshot{.libraryID = Uuid::createRandom(),
                           .decks = {Deck{Uuid::createRandom(), name, {}, "book", "4F5FE7", created, created}}};
}

class BackupServiceTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    // Declared after root so root.filePath is valid when this initializer runs; the service below
    // depends on both.
    QString folder = root.filePath(QStringLiteral("Backups"));
    BackupService service{folder, root.filePath(QStringLiteral("Media"))};
    // Automatic backups are named by the local day in this zone.
    const QTimeZone rome{"Europe/Rome"};

    // Blocks on the future. The value is the time written, or empty when the write was skipped.
    std::optional<Instant> automatic(const LibrarySnapshot& snapshot, quint64 revision, Instant now) {
        return service.writeAutomatic(snapshot, revision, now, rome).result();
    }
    QStringList files() const {
        // Hidden is included so a dot-file would show up; sorting makes the comparisons
        // independent of listing order.
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }
    LibrarySnapshot readBack(const QString& name) const {
        return QuendaPackage::read(QUrl::fromLocalFile(QDir(folder).filePath(name)), kNow).snapshot;
    }
};

} // namespace

TEST_F(BackupServiceTest, OneAutomaticFilePerLocalDayHoldingTheLatestSnapshot) {
    EXPECT_EQ(automatic(libraryWithDeck("Prima"), 1, at("2025-03-14T08:00:00Z")), at("2025-03-14T08:00:00Z"));
    // A second write on the same local day replaces that day's file instead of adding one.
    automatic(libraryWithDeck("Seconda"), 2, at("2025-03-14T18:00:00Z"));
    EXPECT_EQ(files(), QStringList{"Quenda-2025-03-14.quenda"});
    EXPECT_EQ(readBack("Quenda-2025-03-14.quenda").decks.first().name, QStringLiteral("Seconda"));
    // 00:30 in Rome is still the previous day in UTC: the name follows the user's calendar.
    automatic(libraryWithDeck("Notte"), 3, at("2025-03-14T23:30:00Z"));
    EXPECT_TRUE(files().contains("Quenda-2025-03-15.quenda"));
}

TEST_F(BackupServiceTest, AFailedRewriteKeepsTheDaysEarlierBackup) {
    automatic(libraryWithDeck("Prima"), 1, at("2025-03-14T08:00:00Z"));
    // A second service on the same folder, built with a file system set to fail. Its rewrite must
    // throw and leave the earlier file with its old content.
    FailingFileSystem failingRename(2);
    BackupService failing(folder, root.filePath(QStringLiteral("Media")), failingRename);
    EXPECT_THROW(
        failing.writeAutomatic(libraryWithDeck("Seconda"), 2, at("2025-03-14T18:00:00Z"), rome).waitForFinished(),
        PlatformError);
    EXPECT_EQ(files(), QStringList{"Quenda-2025-03-14.quenda"});
    EXPECT_EQ(readBack("Quenda-2025-03-14.quenda").decks.first().name, QStringLiteral("Prima"));
}

TEST_F(BackupServiceTest, KeepsTheSevenNewestDaysAndNeverTouchesOtherFiles) {
    // The other files are a folder with a valid name, a name with a one-digit day, a hidden name,
    // a text file and, below, a link named like a valid older backup. None of them may be counted
    // or removed.
    QDir().mkpath(folder + "/Quenda-2025-01-01.quenda"); // a folder with a matching name
    const QStringList strangers = {"Quenda-2025-1-05.quenda", ".Quenda-2000-01-01.quenda", "note.txt"};
    for (const QString& name : strangers) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // If the link counted as a backup, it would be the oldest and would be pruned. It survives, so
    // only real files are considered.
    QFile::link(QDir(folder).filePath("note.txt"), QDir(folder).filePath("Quenda-2000-02-02.quenda"));
    // Eight days are written and only the first is pruned, leaving days 2 to 8.
    for (int day = 1; day <= 8; ++day)
        automatic(libraryWithDeck("x"), quint64(day),
                  at(qPrintable(QStringLiteral("2025-03-%1T12:00:00Z").arg(day, 2, 10, QChar(u'0')))));
    QStringList expected = strangers;
    expected << "Quenda-2000-02-02.quenda";
    for (int day = 2; day <= 8; ++day)
        expected << QStringLiteral("Quenda-2025-03-%1.quenda").arg(day, 2, 10, QChar(u'0'));
    expected.sort();
    EXPECT_EQ(files(), expected);
    EXPECT_TRUE(QFileInfo(folder + "/Quenda-2025-01-01.quenda").isDir());
}

TEST_F(BackupServiceTest, OlderRevisionsAreSkippedAndEqualOnesWritten) {
    automatic(libraryWithDeck("Cinque"), 5, at("2025-03-14T08:00:00Z"));
    // Revision 3 after revision 5 is skipped even on a new day, so no March 15 file appears. An
    // equal revision still rewrites the day's file.
    EXPECT_FALSE(automatic(libraryWithDeck("Tre"), 3, at("2025-03-15T08:00:00Z")).has_value());
    EXPECT_EQ(files(), QStringList{"Quenda-2025-03-14.quenda"});
    EXPECT_TRUE(automatic(libraryWithDeck("Ancora"), 5, at("2025-03-14T09:00:00Z")).has_value());
    EXPECT_EQ(readBack("Quenda-2025-03-14.quenda").decks.first().name, QStringLiteral("Ancora"));
}

TEST_F(BackupServiceTest, PreImportBackupsAreNamedInUtcAndTheNewestFiveKept) {
    QStringList written;
    // Six writes one second apart; only the newest five survive, so the first one is gone.
    for (int i = 0; i < 6; ++i)
        written << QFileInfo(
                       service.writeBeforeImport(libraryWithDeck("x"), at("2025-03-14T09:05:07.042Z").addingSeconds(i))
                           .result())
                       .fileName();
    // Date and time in UTC to the millisecond, followed by an upper-case hex suffix in the
    // 8-4-4-4-12 layout. The suffix is all that tells apart the two same-millisecond names below.
    EXPECT_TRUE(QRegularExpression("^Quenda-prima-importazione-2025-03-14_09-05-07-042-[0-9A-F]{8}(-[0-9A-F]{4}){3}-"
                                   "[0-9A-F]{12}\\.quenda$")
                    .match(written.first())
                    .hasMatch())
        << written.first().toStdString();
    EXPECT_EQ(files().size(), 5);
    EXPECT_FALSE(files().contains(written.first()));
    // The same millisecond twice still gives two files.
    const QString a = service.writeBeforeImport(libraryWithDeck("a"), at("2025-03-15T00:00:00Z")).result();
    const QString b = service.writeBeforeImport(libraryWithDeck("b"), at("2025-03-15T00:00:00Z")).result();
    EXPECT_NE(a, b);
}

TEST_F(BackupServiceTest, CancelledRequestsWriteNothing) {
    // Cancelled before the call: both writes throw OperationCancelled, and the folder stays empty.
    CancellationToken token;
    token.cancel();
    EXPECT_THROW(
        service.writeAutomatic(libraryWithDeck("x"), 1, at("2025-03-14T08:00:00Z"), rome, token).waitForFinished(),
        OperationCancelled);
    EXPECT_THROW(service.writeBeforeImport(libraryWithDeck("x"), at("2025-03-14T08:00:00Z"), token).waitForFinished(),
                 OperationCancelled);
    EXPECT_TRUE(files().isEmpty());
}

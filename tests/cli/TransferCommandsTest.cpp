#include "BackupFile.h"
#include "core/MediaIdentifier.h"
#include "support/ImageFixtures.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <zlib.h>

namespace {

QJsonObject inspect(const CliLibrary& library, const QString& file) {
    return library.json({QStringLiteral("inspect"), file}).object();
}

} // namespace

// A library built through the CLI goes out as a backup, a deck package and CSV, and comes back in.
TEST(TransferCommandsTest, ExportsAndImportsPackagesAndCsv) {
    CliLibrary source;
    const QString deck = source.json({QStringLiteral("deck-save"), QStringLiteral("--name"), QStringLiteral("Storia")})
                             .object()[u"id"]
                             .toString();
    source.json({"note-save", "--deck", deck.toLower(), "--kind", "reversed", "--front", "Scoperta dell’America?",
                 "--back", "1492", "--tags", "storia, date"});
    const QJsonObject cloze = source
                                  .json({"note-save", "--deck", deck, "--kind", "cloze", "--front",
                                         "La {{c1::Magna Carta}} è del {{c2::1215}}."})
                                  .object();
    EXPECT_EQ(cloze[u"deckID"].toString(), deck);
    const QString card = source.json({QStringLiteral("queue")}).array()[0].toObject()[u"id"].toString();
    source.json({QStringLiteral("review"), card, QStringLiteral("3")});

    const QString backup = source.path(QStringLiteral("backup.quenda"));
    const QString deckPackage = source.path(QStringLiteral("mazzo.quenda"));
    const QString csv = source.path(QStringLiteral("STORIA.CSV"));
    EXPECT_EQ(source.json({QStringLiteral("export-backup"), backup}).object()[u"file"].toString(), backup);
    source.json({QStringLiteral("export-deck"), deck, deckPackage});
    source.json({QStringLiteral("export-csv"), deck, csv});

    const QJsonObject backupSummary = inspect(source, backup);
    EXPECT_EQ(backupSummary, (QJsonObject{{"kind", "backup"},
                                          {"filename", "backup.quenda"},
                                          {"decks", 1},
                                          {"notes", 2},
                                          {"cards", 4},
                                          {"reviews", 1},
                                          {"media", 0}}));
    const QJsonObject deckSummary = inspect(source, deckPackage);
    EXPECT_EQ(deckSummary[u"kind"].toString(), QStringLiteral("deck"));
    EXPECT_EQ(deckSummary[u"reviews"].toInt(), 0);
    EXPECT_EQ(deckSummary[u"cards"].toInt(), 4);

    // The deck package first; the CSV file then names the same deck (in other letter case) and merges.
    CliLibrary target;
    EXPECT_EQ(target.json({QStringLiteral("import"), deckPackage}).object()[u"notes"].toInt(), 2);
    EXPECT_EQ(target.json({QStringLiteral("import"), csv}).object()[u"kind"].toString(), QStringLiteral("deck"));
    QJsonObject counts = target.json({QStringLiteral("status")}).object();
    EXPECT_EQ(counts[u"decks"].toInt(), 1);
    EXPECT_EQ(counts[u"notes"].toInt(), 2);
    EXPECT_EQ(counts[u"reviews"].toInt(), 0);

    // Restoring the backup brings back the library with its identity and history.
    target.json({QStringLiteral("import"), backup, QStringLiteral("--replace")});
    counts = target.json({QStringLiteral("status")}).object();
    EXPECT_EQ(counts[u"libraryID"], source.json({QStringLiteral("status")}).object()[u"libraryID"]);
    EXPECT_EQ(counts[u"reviews"].toInt(), 1);
    EXPECT_EQ(counts[u"cards"].toInt(), 4);
}

// What an import creates carries the time given with --now: fresh cards are due then, and the deck and
// notes read from CSV are created then; a package's own records keep their times.
TEST(TransferCommandsTest, ImportStampsWhatItCreatesWithTheGivenTime) {
    CliLibrary source;
    const QString deck = source.json({QStringLiteral("deck-save"), QStringLiteral("--name"), QStringLiteral("Lingue")})
                             .object()[u"id"]
                             .toString();
    source.json({"note-save", "--deck", deck, "--kind", "basic", "--front", "casa", "--back", "house"});
    source.json({"note-save", "--deck", deck, "--kind", "basic", "--front", "mare", "--back", "sea"});
    const QString deckPackage = source.path(QStringLiteral("Lingue.quenda"));
    source.json({QStringLiteral("export-deck"), deck, deckPackage});
    const QString csv = source.path(QStringLiteral("Lingue.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("front,back\ncasa,house\nmare,sea\n");
    file.close();

    constexpr double kLater = 1935817689000.0; // 2031-05-06T07:08:09Z
    const struct {
        QString file;
        double createdAt; // of the deck and the notes
    } cases[] = {{deckPackage, CliLibrary::kNowMilliseconds}, {csv, kLater}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        CliLibrary target;
        target.now = QStringLiteral("2031-05-06T07:08:09Z");
        target.json({QStringLiteral("import"), c.file});
        const QJsonArray cards = target.json({QStringLiteral("queue")}).array();
        ASSERT_EQ(cards.size(), 2);
        for (const QJsonValue& card : cards)
            EXPECT_EQ(card[u"memory"][u"due"].toDouble(), kLater);
        EXPECT_EQ(target.json({QStringLiteral("decks")}).array()[0][u"createdAt"].toDouble(), c.createdAt);
        for (const QJsonValue& note : target.json({QStringLiteral("notes")}).array())
            EXPECT_EQ(note[u"createdAt"].toDouble(), c.createdAt);
    }
}

// The image libraries' own notes ("libpng warning: …", libjpeg's complaints about a cut file) never
// reach the terminal: a refused image prints the Italian message alone, an accepted one nothing.
TEST(TransferCommandsTest, ImageAddPrintsNoDecoderWarnings) {
    CliLibrary library;
    const QByteArray jpeg = ImageFixtures::encoded("jpeg", 64, 48);
    const QByteArray png = ImageFixtures::encoded("png", 64, 48);
    ASSERT_FALSE(jpeg.isEmpty());
    // A comment chunk whose checksum is wrong: libpng skips it with a warning.
    QByteArray damagedComment = png;
    damagedComment.insert(33, QByteArray("\x00\x00\x00\x0c"
                                         "tEXtComment\x00"
                                         "ciao"
                                         "\x00\x00\x00\x00",
                                         24));
    // Image data that is no longer a valid compressed stream, with a correct checksum: libpng itself
    // would stop with an error it prints.
    QByteArray damagedData = png;
    const qsizetype idat = damagedData.indexOf("IDAT");
    const qsizetype idatLength = qsizetype(qFromBigEndian<quint32>(damagedData.constData() + idat - 4));
    ASSERT_GT(idatLength, 8);
    for (qsizetype i = idat + 4 + 2; i < idat + 4 + idatLength; ++i)
        damagedData[i] = char(0xff);
    const quint32 crc =
        quint32(::crc32(0, reinterpret_cast<const Bytef*>(damagedData.constData() + idat), uInt(idatLength + 4)));
    qToBigEndian(crc, damagedData.data() + idat + 4 + idatLength);
    const struct {
        const char* file;
        QByteArray bytes;
        QByteArray err;
    } cases[] = {
        {"dati.png", damagedData, "Usa un’immagine PNG, JPEG, GIF, HEIC, TIFF o WebP valida, fino a 20 MiB.\n"},
        {"metà.jpg", jpeg.left(jpeg.size() / 2),
         "Usa un’immagine PNG, JPEG, GIF, HEIC, TIFF o WebP valida, fino a 20 MiB.\n"},
        {"metà.png", png.left(png.size() / 2),
         "Usa un’immagine PNG, JPEG, GIF, HEIC, TIFF o WebP valida, fino a 20 MiB.\n"},
        {"commento.png", damagedComment, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QFile file(library.path(QString::fromUtf8(c.file)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        const CliRun run = library.run({QStringLiteral("image-add"), file.fileName()});
        EXPECT_EQ(run.exitCode, c.err.isEmpty() ? 0 : 1);
        EXPECT_EQ(run.err, c.err);
    }
}

// What the desktop's save dialog tells the user before a CSV export, quenda-cli says on stderr.
TEST(TransferCommandsTest, CsvExportWarnsWhatCsvLeavesOut) {
    CliLibrary library;
    const QString deck = library.newDeck(QStringLiteral("Storia"));
    const CliRun csv = library.run({QStringLiteral("export-csv"), deck, library.path(QStringLiteral("Storia.csv"))});
    EXPECT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(csv.err).startsWith(QStringLiteral(
        "Attenzione: CSV è un formato di testo parziale: non include immagini, formattazione e progressi.")))
        << csv.err.toStdString();
    EXPECT_TRUE(csv.out.contains("Storia.csv"));

    const CliRun package =
        library.run({QStringLiteral("export-deck"), deck, library.path(QStringLiteral("Storia.quenda"))});
    EXPECT_EQ(package.exitCode, 0);
    EXPECT_TRUE(package.err.isEmpty()) << package.err.toStdString();
}

// Only a backup restores over the library: a deck package or a CSV file given with --replace is refused,
// and the decks, the history and the preferences stay.
TEST(TransferCommandsTest, ReplaceTakesOnlyABackup) {
    CliLibrary library;
    library.json({QStringLiteral("add-example")});
    library.json({QStringLiteral("prefs"), QStringLiteral("--retention"), QStringLiteral("0.8")});
    const QString card = library.json({QStringLiteral("queue")}).array()[0].toObject()[u"id"].toString();
    library.json({QStringLiteral("review"), card, QStringLiteral("good")});
    const QString deck = library.json({QStringLiteral("decks")}).array()[0].toObject()[u"id"].toString();
    const QString deckPackage = library.path(QStringLiteral("mazzo.quenda"));
    library.json({QStringLiteral("export-deck"), deck, deckPackage});
    const QString csv = library.path(QStringLiteral("mazzo.csv"));
    library.json({QStringLiteral("export-csv"), deck, csv});
    const QJsonObject before = library.json({QStringLiteral("status")}).object();
    const QJsonObject preferences = library.json({QStringLiteral("prefs")}).object();

    for (const QString& path : {deckPackage, csv}) {
        SCOPED_TRACE(path.toStdString());
        const CliRun run = library.run({QStringLiteral("import"), path, QStringLiteral("--replace")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.lastErrorLine(), QStringLiteral("Solo un backup può sostituire la libreria: questo file è un "
                                                      "mazzo. Importalo per unirlo alla libreria."));
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_EQ(library.json({QStringLiteral("status")}).object(), before);
        EXPECT_EQ(library.json({QStringLiteral("prefs")}).object(), preferences);
    }
}

// Images travel with a backup: restored with --replace, exported again and restored elsewhere, the
// library and its media folder come back the same, and nothing staged is left in the data folder.
TEST(TransferCommandsTest, BackupWithImagesRoundTrips) {
    CliLibrary origin;
    QList<Note> notes;
    for (const QByteArray& image : {ImageFixtures::encoded("png", 24, 16), ImageFixtures::encoded("png", 30, 20)}) {
        const QString identifier = MediaIdentifier::digest(image) + QStringLiteral(".png");
        QFile file(origin.path(identifier));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image);
        notes.append(Note{.kind = NoteKind::basic,
                          .front = QStringLiteral("Che cosa mostra?"),
                          .back = QStringLiteral("Un quadrato"),
                          .imageID = identifier});
    }
    const QString made = origin.path(QStringLiteral("fatto.quenda"));
    writeBackup(oneDeckLibrary(QStringLiteral("Figure"), notes), made);

    CliLibrary first, second;
    first.json({QStringLiteral("import"), made, QStringLiteral("--replace")});
    const QString exported = first.path(QStringLiteral("copia.quenda"));
    first.json({QStringLiteral("export-backup"), exported});
    EXPECT_EQ(second.json({QStringLiteral("import"), exported, QStringLiteral("--replace")}).object()[u"media"].toInt(),
              2);

    EXPECT_EQ(second.json({QStringLiteral("status")}), first.json({QStringLiteral("status")}));
    EXPECT_EQ(second.json({QStringLiteral("notes")}), first.json({QStringLiteral("notes")}));
    const auto media = [](const CliLibrary& library) {
        QMap<QString, QByteArray> files;
        const QDir folder(library.path(QStringLiteral("data/Media")));
        for (const QString& name : folder.entryList(QDir::Files)) {
            QFile file(folder.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            files.insert(name, file.readAll());
        }
        return files;
    };
    EXPECT_EQ(media(second).size(), 2);
    EXPECT_EQ(media(second), media(first));
    EXPECT_TRUE(QDir(second.path(QStringLiteral("data")))
                    .entryList({QStringLiteral(".import-*")}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
}

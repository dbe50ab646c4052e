#include "support/Cli.h"

#include <QFile>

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

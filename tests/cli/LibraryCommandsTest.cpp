/*
 * Tests quenda-cli's library commands on a temporary library through CliLibrary, whose runs take
 * CliLibrary::kNowMilliseconds as the current time until `now` is moved. JSON output from json()
 * and text output from run() are checked for the same facts. Refused operations exit with 1 and
 * print their message last; usage errors exit with 2 and print the usage.
 */
#include "support/Cli.h"

#include <QDir>
#include <QFile>

namespace {

// Returns the JSON object of `status`, used to compare counts before and after a command.
QJsonObject status(const CliLibrary& library) {
    return library.json({QStringLiteral("status")}).object();
}

} // namespace

TEST(LibraryCommandsTest, ReviewsAndUndoesOnTheExampleDeck) {
    CliLibrary library;
    EXPECT_EQ(library.json({QStringLiteral("add-example")}).object()[u"name"].toString(),
              QStringLiteral("Piccole scoperte"));

    QJsonObject counts = status(library);
    QStringList keys = counts.keys();
    // QJsonObject returns its keys sorted, so this alphabetical list fixes the exact set of status
    // fields.
    EXPECT_EQ(keys, (QStringList{"cards", "decks", "dueCount", "libraryID", "newCount", "notes", "ready", "reviews",
                                 "reviewsToday"}));
    EXPECT_EQ(counts[u"cards"].toInt(), 6);
    EXPECT_EQ(counts[u"newCount"].toInt(), 6);
    EXPECT_EQ(counts[u"ready"].toInt(), 5); // the two cards of the reversed note never come together

    const QJsonArray queue = library.json({QStringLiteral("queue")}).array();
    // The queue holds the five ready cards out of six new ones.
    ASSERT_EQ(queue.size(), 5);
    const QString card = queue[0].toObject()[u"id"].toString();
    EXPECT_TRUE(queue[0].toObject()[u"memory"].toObject().contains(u"due"));

    const QJsonObject shown = library.json({QStringLiteral("show"), card}).object();
    EXPECT_FALSE(shown[u"question"].toString().isEmpty());
    EXPECT_FALSE(shown[u"answer"].toString().isEmpty());

    const QJsonObject preview = library.json({QStringLiteral("preview"), card}).object();
    EXPECT_EQ(preview.keys(), (QStringList{"again", "easy", "good", "hard"}));
    // Good on a new card schedules it 10 minutes on: 600000 ms after the fixed clock.
    EXPECT_EQ(preview[u"good"].toObject()[u"interval"].toString(), QStringLiteral("tra 10 min"));
    EXPECT_EQ(preview[u"good"].toObject()[u"due"].toDouble(), CliLibrary::kNowMilliseconds + 600000);

    // Identifiers are taken in either letter case.
    const QJsonObject event = library.json({QStringLiteral("review"), card.toLower(), QStringLiteral("good")}).object();
    EXPECT_EQ(event[u"cardID"].toString(), card);
    // Good is stored as rating 3, and the event takes the fixed clock as its time.
    EXPECT_EQ(event[u"rating"].toInt(), 3);
    EXPECT_EQ(event[u"reviewedAt"].toDouble(), CliLibrary::kNowMilliseconds);
    counts = status(library);
    EXPECT_EQ(counts[u"reviewsToday"].toInt(), 1);
    // The reviewed card has left the ready set, so 5 becomes 4.
    EXPECT_EQ(counts[u"ready"].toInt(), 4);
    // The automatic backup is written before the command ends.
    EXPECT_FALSE(QDir(library.path(QStringLiteral("data/Backups"))).isEmpty(QDir::Files));

    const QJsonObject undone = library.json({QStringLiteral("undo")}).object();
    EXPECT_EQ(undone[u"id"], event[u"id"]);
    EXPECT_EQ(undone[u"undoneAt"].toDouble(), CliLibrary::kNowMilliseconds);
    // The undo puts the card back among the ready ones; a second undo with nothing left prints
    // JSON null.
    EXPECT_EQ(status(library)[u"ready"].toInt(), 5);
    EXPECT_EQ(library.run({QStringLiteral("--json"), QStringLiteral("undo")}).out, "null\n");
}

TEST(LibraryCommandsTest, StudyReadsKeysFromPipedInput) {
    CliLibrary library;
    library.json({QStringLiteral("add-example")});
    // Reveal and rate good; reveal and rate again; undo that; reveal and quit.
    const CliRun run = library.run({QStringLiteral("study")}, " 3 1u q");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString out = QString::fromUtf8(run.out);
    EXPECT_TRUE(out.contains(QStringLiteral("3 Bene tra 10 min"))) << run.out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Annullato: Da rivedere"))) << run.out.toStdString();
    const QJsonObject counts = status(library);
    // `reviews` counts both stored events, the undone one too, while `reviewsToday` leaves the
    // undone one out.
    EXPECT_EQ(counts[u"reviews"].toInt(), 2);
    EXPECT_EQ(counts[u"reviewsToday"].toInt(), 1);
}

TEST(LibraryCommandsTest, RefusalsAndUsageErrors) {
    CliLibrary library;
    // Ten bytes of text make a file that is neither a ZIP package nor an image; the empty CSV is a
    // second unreadable input.
    QFile notPackage(library.path(QStringLiteral("appunti.bin")));
    ASSERT_TRUE(notPackage.open(QIODevice::WriteOnly));
    notPackage.write("solo testo");
    notPackage.close();
    QFile emptyCsv(library.path(QStringLiteral("vuoto.csv")));
    ASSERT_TRUE(emptyCsv.open(QIODevice::WriteOnly));
    emptyCsv.close();
    const QString deck = library.json({QStringLiteral("deck-save"), QStringLiteral("--name"), QStringLiteral("Storia")})
                             .object()[u"id"]
                             .toString();

    const struct {
        QStringList arguments;
        QString message;
    } refusals[] = {
        {{"inspect", notPackage.fileName()}, QStringLiteral("Il file non è un archivio ZIP.")},
        {{"inspect", emptyCsv.fileName()}, QStringLiteral("Il file non è valido o supera 32 MB.")},
        {{"note-save", "--deck", deck, "--kind", "cloze", "--front", "Senza parole nascoste"},
         QStringLiteral("Nascondi almeno una parola, per esempio {{c1::Tokyo}}.")},
        {{"prefs", "--retention", "1"}, QStringLiteral("Le impostazioni di ripasso non sono valide.")},
        {{"review", "9B47B7B0-4E6F-4940-B4D2-ABFD72240CDF", "good"},
         QStringLiteral("Nessuna carta con identificativo 9B47B7B0-4E6F-4940-B4D2-ABFD72240CDF.")},
        {{"image-add", notPackage.fileName()},
         QStringLiteral("Usa un’immagine PNG, JPEG, GIF, HEIC, TIFF o WebP valida, fino a 20 MiB.")},
    };
    // Each refusal exits with 1, and its last stderr line is exactly the message the user sees.
    for (const auto& refusal : refusals) {
        const CliRun run = library.run(refusal.arguments);
        EXPECT_EQ(run.exitCode, 1) << refusal.arguments.join(u' ').toStdString();
        EXPECT_EQ(run.lastErrorLine(), refusal.message) << run.err.toStdString();
    }

    // A library that cannot be opened refuses every command.
    const CliRun blocked = runCli(
        {QStringLiteral("--data-dir"), notPackage.fileName() + QStringLiteral("/dati"), QStringLiteral("status")});
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_TRUE(blocked.lastErrorLine().startsWith(QStringLiteral("Impossibile creare la cartella")))
        << blocked.err.toStdString();

    const QStringList usageErrors[] = {
        {"review"}, {"review", deck, "benissimo"}, {"sconosciuto"}, {"--now", "ieri", "status"}};
    for (const QStringList& arguments : usageErrors) {
        const CliRun run = library.run(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains("Uso: quenda-cli")) << run.err.toStdString();
    }
}

TEST(LibraryCommandsTest, HelpListsEveryCommand) {
    const CliRun help = runCli({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    // Each name must appear indented by two spaces and followed by a space, the way the listing
    // lays out commands.
    for (const char* command :
         {"status",  "decks",     "notes",         "queue",       "show",        "preview",   "review",  "undo",
          "study",   "deck-save", "note-save",     "delete-deck", "delete-note", "suspend",   "prefs",   "add-example",
          "inspect", "import",    "export-backup", "export-deck", "export-csv",  "image-add", "schedule"})
        EXPECT_TRUE(help.out.contains(QByteArray("\n  ") + command + ' ')) << command;
}

TEST(LibraryCommandsTest, DecksCarryTheirCountsInJsonAsInText) {
    CliLibrary library;
    library.json({QStringLiteral("add-example")});
    const QJsonObject deck = library.json({QStringLiteral("decks")}).array()[0].toObject();
    EXPECT_EQ(deck[u"name"].toString(), QStringLiteral("Piccole scoperte"));
    // Five notes make six cards because the reversed note has two.
    EXPECT_EQ(deck[u"notes"].toInt(), 5);
    EXPECT_EQ(deck[u"cards"].toInt(), 6);
    // The text output states the same counts in Italian.
    EXPECT_TRUE(library.run({QStringLiteral("decks")}).out.contains("(5 note, 6 carte)"));
}

// Sibling cards never share the queue: `cards` is where a note's other cards can be found.
TEST(LibraryCommandsTest, CardsListsEveryCardOfANote) {
    CliLibrary library;
    const QString deck = library.newDeck(QStringLiteral("Lingue"));
    const QString note =
        library.json({"note-save", "--deck", deck, "--kind", "reversed", "--front", "casa", "--back", "house"})
            .object()[u"id"]
            .toString();
    // A reversed note yields two cards with ordinals 0 and 1, and `cards` lists both even though
    // only one can be queued at a time.
    const QJsonArray cards = library.json({QStringLiteral("cards"), note}).array();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0][u"ordinal"].toInt(), 0);
    EXPECT_EQ(cards[1][u"ordinal"].toInt(), 1);
    library.json({QStringLiteral("review"), cards[0][u"id"].toString(), QStringLiteral("good")});

    const QStringList lines = QString::fromUtf8(library.run({QStringLiteral("cards"), note}).out).split(u'\n');
    // Two card lines plus the empty rest after the final newline.
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    // After the good rating the first card is in learning, due ten minutes after the fixed clock;
    // the second is still new.
    EXPECT_EQ(lines[0],
              cards[0][u"id"].toString() + QStringLiteral("  casa  · in apprendimento, scade 11/12/2026 10:10"));
    EXPECT_EQ(lines[1], cards[1][u"id"].toString() + QStringLiteral("  house  · nuova"));
    // A deck identifier is not a note identifier, so `cards` refuses it with exit 1.
    EXPECT_EQ(library.run({QStringLiteral("cards"), deck}).exitCode, 1);
}

TEST(LibraryCommandsTest, StatusShowsHowItsNumbersAddUp) {
    CliLibrary library;
    library.json({QStringLiteral("add-example")});
    library.json({QStringLiteral("review"), library.json({QStringLiteral("queue")}).array()[0][u"id"].toString(),
                  QStringLiteral("good")});
    // Moving the clock makes the learning card due, so it counts as due beside the four remaining
    // new cards.
    library.now = QStringLiteral("2026-12-11T10:00:00Z"); // the learning card is due again

    const QStringList lines = QString::fromUtf8(library.run({QStringLiteral("status")}).out).split(u'\n');
    // Eight lines with the last one empty; the third to sixth break down the ready count.
    ASSERT_EQ(lines.size(), 8) << lines.join(u'\n').toStdString();
    // Worked numbers: 5 ready = 1 due + 4 new. Of the five never-studied cards, four are offered
    // and one waits because its sibling is already in play. With 10 new cards a day and one
    // started today, 9 remain.
    EXPECT_EQ(lines.mid(2, 4), (QStringList{
                                   QStringLiteral("Da studiare ora: 5 = 1 in scadenza + 4 nuove"),
                                   QStringLiteral("  in scadenza: 1 = 1 in apprendimento + 0 in ripasso"),
                                   QStringLiteral("  nuove: 4 delle 5 mai studiate; oggi se ne possono iniziare "
                                                  "ancora 9 (10 al giorno)"),
                                   QStringLiteral("  in attesa: 1 carta (una sola carta per nota alla volta)"),
                               }));
    EXPECT_EQ(lines[6], QStringLiteral("Ripassi di oggi: 1"));
}

// A time or a retention that no backup could hold is refused where it comes in, so nothing is stored and
// backups, and the imports that need one first, keep working.
TEST(LibraryCommandsTest, RefusesTimesAndRetentionsNoBackupCouldHold) {
    CliLibrary library;
    library.json({QStringLiteral("add-example")});
    const QJsonObject before = status(library);
    // All three values fail the study-settings validation with the same message.
    for (const char* retention : {"0.5", "1e-300", "0.995"}) {
        const CliRun run = library.run({QStringLiteral("prefs"), QStringLiteral("--retention"), retention});
        EXPECT_EQ(run.exitCode, 1) << retention;
        EXPECT_EQ(run.lastErrorLine(), QStringLiteral("Le impostazioni di ripasso non sono valide.")) << retention;
    }
    const QString card = library.json({QStringLiteral("queue")}).array()[0].toObject()[u"id"].toString();
    // Both times lie outside the accepted range and are usage errors (exit 2), so the review never
    // runs.
    for (const char* now : {"0001-01-01", "3000-01-01T00:00:01Z"}) {
        const CliRun run =
            runCli({QStringLiteral("--data-dir"), library.path(QStringLiteral("data")), QStringLiteral("--now"),
                    QString::fromLatin1(now), QStringLiteral("review"), card, QStringLiteral("good")});
        EXPECT_EQ(run.exitCode, 2) << now;
        EXPECT_TRUE(run.err.contains("istante fuori dall’intervallo consentito")) << run.err.toStdString();
    }
    // Nothing changed: status matches its earlier value and the retention is still 0.9.
    EXPECT_EQ(status(library), before);
    EXPECT_EQ(library.json({QStringLiteral("prefs")}).object()[u"desiredRetention"].toDouble(), 0.9);

    const QString csv = library.path(QStringLiteral("mazzo.csv"));
    library.json(
        {QStringLiteral("export-csv"), library.json({QStringLiteral("decks")}).array()[0][u"id"].toString(), csv});
    // The import makes a backup first; exactly one pre-import backup shows backups still work
    // after the refused inputs.
    library.json({QStringLiteral("import"), csv});
    EXPECT_EQ(QDir(library.path(QStringLiteral("data/Backups")))
                  .entryList({QStringLiteral("Quenda-prima-importazione-*")}, QDir::Files)
                  .size(),
              1);
}

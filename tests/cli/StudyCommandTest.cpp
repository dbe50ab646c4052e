/*
 * Drives the interactive `study` command by feeding keystrokes on stdin and checks what the
 * session prints and what `status` counts afterwards. The helpers read the queue and a card's
 * question through the JSON commands, and `questionShownAfter` pulls from the session text the
 * first question printed after a given line. Each test prepares its library through separate CLI
 * commands before the session starts, so ratings made outside the session can be told apart from
 * those made inside it.
 */
#include "BackupFile.h"
#include "support/Cli.h"
#include "support/QtPrinters.h"

namespace {

// Takes the id of the first queued card. The queue is expected to be non-empty.
QString firstInQueue(const CliLibrary& library) {
    return library.json({QStringLiteral("queue")}).array()[0][u"id"].toString();
}

QString questionOf(const CliLibrary& library, const QString& card) {
    return library.json({QStringLiteral("show"), card}).object()[u"question"].toString();
}

// The question shown first after `marker` in a session's output.
QString questionShownAfter(const QString& out, const QString& marker) {
    // Finds the marker, then the first "Domanda" heading after it. The question is the rest of
    // that indented line: for an output of "Annullato: Bene\n…Domanda\n  Capitale?\n" it returns
    // "Capitale?".
    const qsizetype at = out.indexOf(marker);
    // A missing marker yields an empty string, so the caller's EXPECT_EQ fails and shows the
    // session output.
    if (at < 0)
        return {};
    const QString heading = QStringLiteral("Domanda\n  ");
    const qsizetype question = out.indexOf(heading, at) + heading.size();
    return out.sliced(question, out.indexOf(u'\n', question) - question);
}

} // namespace

// Both reviews are made by separate `review` commands, so they belong to no session; an undo
// pressed first in the session finds nothing of its own to take back, and today's count stays at
// 2.
TEST(StudyCommandTest, UndoReachesOnlyTheRatingsOfTheSession) {
    CliLibrary library;
    library.json({QStringLiteral("add-example")});
    for (int i = 0; i < 2; ++i)
        library.json({QStringLiteral("review"), firstInQueue(library), QStringLiteral("good")});

    const CliRun run = library.run({QStringLiteral("study")}, "uq");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(run.out).contains(QStringLiteral("Niente da annullare"))) << run.out.toStdString();
    EXPECT_EQ(library.json({QStringLiteral("status")}).object()[u"reviewsToday"].toInt(), 2);
}

// As on the review screen: an undo brings its card back, hidden, and the next undo waits for a rating.
TEST(StudyCommandTest, UndoBringsBackTheCardOncePerRating) {
    CliLibrary library;
    library.json({QStringLiteral("add-example")});
    library.json({QStringLiteral("review"), firstInQueue(library), QStringLiteral("good")}); // before the session
    const QString first = firstInQueue(library);
    const QString question = questionOf(library, first);

    // Reveal, rate good, undo (the next card is showing), undo again, reveal, quit.
    const CliRun run = library.run({QStringLiteral("study")}, " 3uu q");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString out = QString::fromUtf8(run.out);
    // Only one of the two undo keys takes effect, and the refusal is printed after it.
    EXPECT_EQ(out.count(QStringLiteral("Annullato:")), 1) << run.out.toStdString();
    EXPECT_EQ(questionShownAfter(out, QStringLiteral("Annullato: Bene")), question) << run.out.toStdString();
    EXPECT_GT(out.indexOf(QStringLiteral("Niente da annullare")), out.indexOf(QStringLiteral("Annullato: Bene")));
    EXPECT_TRUE(out.contains(QStringLiteral("Ripassi in questa sessione: 0")));
    const QJsonObject counts = library.json({QStringLiteral("status")}).object();
    EXPECT_EQ(counts[u"reviews"].toInt(), 2);
    // After the undo, only the review made before the session counts for today.
    EXPECT_EQ(counts[u"reviewsToday"].toInt(), 1);
}

TEST(StudyCommandTest, UndoAfterTheLastCardBringsItBack) {
    CliLibrary library;
    const QString deck = library.newDeck(QStringLiteral("Uno"));
    library.json({"note-save", "--deck", deck, "--kind", "basic", "--front", "Sola domanda", "--back", "Sì"});

    // Rating the only card ends the material ("Niente altro da studiare ora."), and the undo that
    // follows must still bring that card back.
    const CliRun run = library.run({QStringLiteral("study")}, " 3u q");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString out = QString::fromUtf8(run.out);
    EXPECT_LT(out.indexOf(QStringLiteral("Niente altro da studiare ora.")), out.indexOf(QStringLiteral("Annullato")));
    EXPECT_EQ(questionShownAfter(out, QStringLiteral("Annullato: Bene")), QStringLiteral("Sola domanda"))
        << run.out.toStdString();
    // The undone rating leaves no review for today.
    EXPECT_EQ(library.json({QStringLiteral("status")}).object()[u"reviewsToday"].toInt(), 0);
}

// A card whose last review lies in the future (a clock running ahead elsewhere) cannot be previewed:
// its intervals read as dashes and the session goes on.
TEST(StudyCommandTest, AFailedIntervalPreviewShowsDashes) {
    CliLibrary library;
    LibrarySnapshot imported = oneDeckLibrary(QStringLiteral("Dal futuro"),
                                              {Note{.front = QStringLiteral("Domanda"), .back = QStringLiteral("Sì")}});
    const Instant now = Instant::fromUnixMilliseconds(CliLibrary::kNowMilliseconds);
    // The card was due an hour ago, so it is queued, while its last review lies a day after the
    // CLI's fixed now.
    imported.cards[0].memory = MemoryState{.due = now.addingSeconds(-3600),
                                           .stability = 5,
                                           .difficulty = 5,
                                           .elapsedDays = 1,
                                           .scheduledDays = 1,
                                           .reps = 1,
                                           .stage = MemoryStage::review,
                                           .lastReview = now.addingSeconds(86400)};
    const QString file = library.path(QStringLiteral("futuro.quenda"));
    writeBackup(imported, file);
    library.json({QStringLiteral("import"), file, QStringLiteral("--replace")}); // a merge would reset progress

    const CliRun run = library.run({QStringLiteral("study")}, " q");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Each of the four rating choices shows an em dash in place of an interval, and quitting right
    // away records no review.
    EXPECT_TRUE(QString::fromUtf8(run.out).contains(
        QStringLiteral("1 Da rivedere \u2014 · 2 Difficile \u2014 · 3 Bene \u2014 · 4 Facile \u2014")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("Ripassi in questa sessione: 0"));
}

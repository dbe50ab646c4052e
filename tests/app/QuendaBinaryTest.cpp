/*
 * Drives the built application as a separate process through QuendaProcess, whose commands
 * ("wait", "tab-to", "key") answer with a line starting "ok" and whose first printed line is
 * "painted". Each test gets its own data and runtime folders. Afterwards an AppModel on the same
 * data folder reads the library back to check what the keys stored.
 */
#include "app/services/AppModel.h"
#include "support/Futures.h"
#include "support/QtPrinters.h"
#include "support/QuendaProcess.h"
#include "support/TestApplication.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class QuendaBinaryTest : public testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    // The last flag marks a launch as automated; the second-launch test passes false for the
    // launch that only hands its file to the first window and exits.
    QuendaProcess::Options options(QStringList arguments = {}, bool automated = true) const {
        return {data.path(), runtime.path(), std::move(arguments), {}, automated};
    }

    QTemporaryDir runtime;
    QTemporaryDir data;
};

TEST_F(QuendaBinaryTest, StudiesTheSampleDeckWithTheKeyboardAndQuits) {
    QuendaProcess quenda(options());
    ASSERT_EQ(quenda.nextLine(), QStringLiteral("painted"));
    for (const QString& button : {QStringLiteral("Prova un mazzo di esempio"), QStringLiteral("Inizia il ripasso")}) {
        ASSERT_EQ(quenda.command("wait " + button), QStringLiteral("ok"));
        ASSERT_EQ(quenda.command("tab-to " + button), QStringLiteral("ok"));
        ASSERT_EQ(quenda.command(QStringLiteral("key Space")), QStringLiteral("ok"));
    }
    int ratings = 0;
    // At most 20 cards are rated, so a session that never ends fails instead of hanging; `ratings`
    // counts the cards rated with key 3 before the end-of-session message appears.
    for (; ratings < 20; ++ratings) {
        const QString shown = quenda.command(QStringLiteral("wait Mostra risposta | Per ora, ci siamo."));
        if (shown == u"ok Per ora, ci siamo.")
            break;
        ASSERT_EQ(shown, QStringLiteral("ok Mostra risposta"));
        ASSERT_EQ(quenda.command(QStringLiteral("key Space")), QStringLiteral("ok"));
        ASSERT_EQ(quenda.command(QStringLiteral("wait Com’è andata?")), QStringLiteral("ok"));
        ASSERT_EQ(quenda.command(QStringLiteral("key 3")), QStringLiteral("ok"));
    }
    ASSERT_EQ(quenda.command(QStringLiteral("key Ctrl+Q")), QStringLiteral("ok"));
    EXPECT_EQ(quenda.waitForExit(), 0);

    // What the keys did is in the library: one good rating for every card of the session.
    AppModel model(data.path());
    waitFor(model.start());
    ASSERT_EQ(model.library().decks.size(), 1);
    EXPECT_GT(ratings, 0);
    // Each keyboard rating became exactly one stored review, so the counts must match.
    ASSERT_EQ(model.library().reviews.size(), ratings);
    for (const ReviewEvent& review : model.library().reviews)
        EXPECT_EQ(review.rating, ReviewRating::good);
    EXPECT_TRUE(model.queue().isEmpty());
}

TEST_F(QuendaBinaryTest, ASecondLaunchHandsItsFileToTheRunningWindowAndEnds) {
    QuendaProcess first(options());
    ASSERT_EQ(first.nextLine(), QStringLiteral("painted"));
    ASSERT_EQ(first.command(QStringLiteral("wait Prova un mazzo di esempio")), QStringLiteral("ok"));

    // A file that cannot be read: its import fails in the first window, with the model's message.
    const QString file = QDir(data.path()).filePath(QStringLiteral("mancante.csv"));
    // The second launch exits with 0 after handing its argument over; the first window then shows
    // the failed import's message.
    QuendaProcess second(options({file}, false));
    EXPECT_EQ(second.waitForExit(), 0);
    EXPECT_EQ(first.command(QStringLiteral("wait Il file non è valido o supera 32 MB.")), QStringLiteral("ok"));
}

TEST_F(QuendaBinaryTest, ALaunchAfterACrashOpensItsOwnWindow) {
    {
        QuendaProcess crashed(options());
        ASSERT_EQ(crashed.nextLine(), QStringLiteral("painted"));
        // Killing the process skips its normal shutdown; the next launch must still print
        // "painted" itself instead of handing off and exiting.
        crashed.process().kill();
        crashed.process().waitForFinished();
    }
    QuendaProcess next(options());
    EXPECT_EQ(next.nextLine(), QStringLiteral("painted"));
}

} // namespace

/*
 * Tests the root view's startup and its error alert. The view stays in its loading state until it
 * is first shown, then reaches either the library page or the startup error panel. The error
 * panel's buttons open the data folder and retry the start. The alert for a failed action shows
 * the model's error message, and closing it in any of three ways clears that message. Each test
 * uses the fixture's temporary root, clock and recording desktop services.
 */
#include "WindowFixture.h"

#include "app/ui/QuendaButton.h"
#include "app/ui/StartupErrorPanel.h"
#include "support/FutureFailures.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

using StartupTest = WindowTest;

TEST_F(StartupTest, TheWindowShowsTheLoadingStateUntilItsFirstShowStartsTheLibrary) {
    RootView view(model, desktop);
    EXPECT_EQ(view.detail(), RootView::Detail::loading);
    EXPECT_TRUE(model.isLoading()); // nothing starts before the window is shown
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.detail() == RootView::Detail::page; }));
    EXPECT_FALSE(model.startupError().has_value());
    // A successful start creates the Media folder inside the temporary root, which shows the
    // library really started.
    EXPECT_TRUE(QDir(root.filePath(QStringLiteral("Media"))).exists());
}

TEST_F(StartupTest, AFailedStartShowsThePanelWhoseButtonsShowTheFilesAndRetry) {
    const QString blocked = root.filePath(QStringLiteral("blocked"));
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // This root lies inside the plain file made above, so it can't be created and the first start
    // fails.
    AppModel failing(blocked + QStringLiteral("/inside"), clock);
    RootView view(failing, desktop);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.detail() == RootView::Detail::startupError; }));
    StartupErrorPanel* panel = view.startupErrorPanel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->message(), *failing.startupError());

    QTest::mouseClick(panel->showFilesButton(), Qt::LeftButton);
    // The Show files button passes the model's root directory, as a local-file URL, to the desktop
    // services.
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(failing.rootDirectory())});

    // Once the blocking file is gone the same path can be created, so Retry reaches the page and
    // clears the startup error.
    ASSERT_TRUE(QFile::remove(blocked));
    QTest::mouseClick(panel->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view.detail() == RootView::Detail::page; }));
    EXPECT_FALSE(failing.startupError().has_value());
}

TEST_F(StartupTest, TheErrorAlertShowsTheMessageAndClearsItHoweverItCloses) {
    auto view = openView();
    using Close = std::function<void(QDialog*)>;
    // Each way of closing gets its own failing save, so the alert's opening and the clearing of
    // the message are checked three times over.
    const Close closings[] = {
        [](QDialog* alert) { QTest::mouseClick(alertButton(alert, QStringLiteral("OK")), Qt::LeftButton); },
        [](QDialog* alert) { QTest::keyClick(alert, Qt::Key_Escape); },
        [](QDialog* alert) { alert->close(); },
    };
    for (const Close& close : closings) {
        // A deck without a name is refused, and that refusal's message is the text the alert must
        // show.
        EXPECT_EQ(failureOf(model.saveDeck(Deck{.id = Uuid::createRandom(), .colorHex = QStringLiteral("4F5FE7")})),
                  QStringLiteral("Dai un nome al mazzo."));
        auto* alert = qobject_cast<QMessageBox*>(view->openDialog());
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        EXPECT_EQ(alert->windowTitle(), QStringLiteral("Non è stato possibile completare l’operazione"));
        EXPECT_EQ(alert->informativeText(), QStringLiteral("Dai un nome al mazzo."));
        close(alert);
        EXPECT_FALSE(model.errorMessage().has_value());
        EXPECT_FALSE(alert->isVisible());
        QCoreApplication::processEvents(); // lets the closed alert go
    }
}

} // namespace

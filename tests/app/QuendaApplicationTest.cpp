/*
 * Tests QuendaApplication inside the test process: a window's geometry surviving a restart, and a
 * file handed over before the library has opened. Each test points QSettings' user scope at a
 * fresh temporary folder and gives the application its own data folder and test clock, so stored
 * geometry and library start empty.
 */
#include "app/ui/QuendaApplication.h"

#include "app/ui/MainWindow.h"
#include "support/QtPrinters.h"
#include "support/TestApplication.h"
#include "support/TestClock.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class QuendaApplicationTest : public testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        QuendaApplication::setUp(*qApp);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    }

    // Spins the event loop in 5 ms slices until the model is neither loading nor working; tests
    // call it before the application is destroyed or a result is read.
    static void waitUntilOpen(QuendaApplication& quenda) {
        while (quenda.model().isLoading() || quenda.model().isWorking())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    QTemporaryDir settings;
    QTemporaryDir data;
    TestClock clock;
};

TEST_F(QuendaApplicationTest, TheWindowReopensWhereItWasLastClosed) {
    {
        QuendaApplication quenda(data.path(), clock);
        quenda.show();
        quenda.window().setGeometry(120, 90, 1100, 760);
        waitUntilOpen(quenda);
    }
    QuendaApplication quenda(data.path(), clock);
    quenda.show();
    // The size is checked right after show, before the library has finished opening.
    EXPECT_EQ(quenda.window().size(), QSize(1100, 760));
    waitUntilOpen(quenda);
}

TEST_F(QuendaApplicationTest, AFileHandedOverWhileTheLibraryOpensIsImportedOnceItHasOpened) {
    QuendaApplication quenda(data.path(), clock);
    // A file that cannot be read: its import fails, with the model's message.
    quenda.activate(QUrl::fromLocalFile(QDir(data.path()).filePath(QStringLiteral("mancante.csv"))));
    // Nothing is reported yet: the import waits until the library has opened.
    EXPECT_EQ(quenda.model().errorMessage(), std::nullopt);
    quenda.show();
    waitUntilOpen(quenda);
    EXPECT_EQ(quenda.model().errorMessage(), QStringLiteral("Il file non è valido o supera 32 MB."));
}

} // namespace

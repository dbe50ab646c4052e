/*
 * Checks that the appearance controller turns the stored "appearance" setting into a colour
 * scheme. It also checks that choosing dark repaints open widgets, emits one change signal and
 * stores the choice. Each test points QSettings at its own temporary directory, so stored choices
 * never reach the next test.
 */
#include "app/ui/Appearance.h"

#include "support/TestApplication.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class AppearanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        // The organisation and application names decide which settings file a default-constructed
        // QSettings opens inside the redirected path.
        ASSERT_TRUE(m_settingsDir.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("Quenda"));
        QCoreApplication::setApplicationName(QStringLiteral("Quenda"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    }
    // The dark test changes the application palette, so the light one is put back for the tests
    // that follow.
    void TearDown() override { QApplication::setPalette(QuendaTheme::palette(QuendaTheme::Scheme::light)); }

    static void store(const QString& text) { QSettings().setValue("appearance", text); }

private:
    QTemporaryDir m_settingsDir;
};

TEST_F(AppearanceTest, TheStoredChoiceDecidesTheScheme) {
    store("dark");
    EXPECT_EQ(AppearanceController().scheme(), QuendaTheme::Scheme::dark);
    store("light");
    EXPECT_EQ(AppearanceController().scheme(), QuendaTheme::Scheme::light);

    store("system");
    const QuendaTheme::Scheme desktop = AppearanceController().scheme();
    // An empty text, a different capitalisation and an unknown word all count as the system
    // choice, so each must give the scheme that "system" gave.
    for (const char* unknown : {"", "Dark", "auto"}) {
        SCOPED_TRACE(unknown);
        store(unknown);
        AppearanceController controller;
        EXPECT_EQ(controller.choice(), AppearanceChoice::system);
        EXPECT_EQ(controller.scheme(), desktop);
    }
}

TEST_F(AppearanceTest, ChoosingDarkDarkensEveryWindowAndIsStored) {
    store("light");
    QWidget first;
    QWidget second;
    AppearanceController controller;
    EXPECT_EQ(QuendaTheme::scheme(first.palette()), QuendaTheme::Scheme::light);

    int schemeChanges = 0;
    QObject::connect(&controller, &AppearanceController::schemeChanged, [&] { ++schemeChanges; });
    controller.setChoice(AppearanceChoice::dark);
    // Processing events lets queued events reach the widgets before their palettes are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(first.palette().color(QPalette::Window), QuendaTheme::background(QuendaTheme::Scheme::dark));
    EXPECT_EQ(second.palette().color(QPalette::WindowText), QuendaTheme::ink(QuendaTheme::Scheme::dark));
    EXPECT_EQ(schemeChanges, 1);
    EXPECT_EQ(QSettings().value("appearance").toString(), "dark");
    // A fresh controller reads the stored text back, so the choice outlives the controller that
    // made it.
    EXPECT_EQ(AppearanceController().choice(), AppearanceChoice::dark);
}

} // namespace

/*
 * Tests the settings window. It covers study preferences loaded from and saved to the model,
 * controls disabled while the model works, the backup status line, opening the backup folder
 * through the desktop fixture, the appearance choice applied to all windows and stored, and the
 * version label. The fixture waits for the model to start, keeps settings isolated in a member,
 * and resets the application palette to light afterwards so one test's dark choice does not reach
 * the next.
 */
#include "app/ui/SettingsView.h"
#include "app/ui/Appearance.h"
#include "app/ui/QuendaPercentageSlider.h"
#include "app/ui/QuendaSegmentedControl.h"
#include "app/ui/QuendaStepper.h"
#include "window/WindowFixture.h"

#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTest>

namespace {

class SettingsViewTest : public WindowTest {
protected:
    SettingsViewTest() { EXPECT_TRUE(waitFor(model.start()).isFinished()); }
    ~SettingsViewTest() override { QApplication::setPalette(QuendaTheme::palette(QuendaTheme::Scheme::light)); }

    std::unique_ptr<SettingsView> openSettings() {
        auto view = std::make_unique<SettingsView>(model, appearance, desktop);
        view->present();
        return view;
    }

    // Declared before the appearance controller, so by member initialization order the settings
    // are isolated before the controller is built.
    IsolatedSettings settings;
    AppearanceController appearance;
};

TEST_F(SettingsViewTest, SavingStoresTheEditedStudyFieldsAndShowsTheToast) {
    // The pair is the daily new-card limit and the desired retention, as the later checks on
    // preferences show.
    ASSERT_TRUE(act(model.savePreferences({20, 0.85})));
    auto view = openSettings();
    EXPECT_EQ(view->newLimitStepper()->value(), 20);
    EXPECT_DOUBLE_EQ(view->retentionSlider()->value(), 0.85);

    // One increase step adds 5, taking 20 to 25.
    QTest::mouseClick(view->newLimitStepper()->increaseButton(), Qt::LeftButton);
    view->retentionSlider()->setFocus();
    // Twenty steps of 0.01 from 0.85 would reach 1.05; the slider stops at its maximum of 0.95.
    for (int i = 0; i < 20; ++i) // well past the right end, which holds
        QTest::keyClick(view->retentionSlider(), Qt::Key_Right);
    EXPECT_EQ(QuendaPercentageSlider::percentText(view->retentionSlider()->value()), "95%");
    QTest::mouseClick(view->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(view->saveButton()->isEnabled()); // disabled while the save runs
    ASSERT_TRUE(waitUntil([&] { return model.toast().has_value(); }));
    EXPECT_EQ(*model.toast(), "Impostazioni salvate");
    EXPECT_EQ(model.library().preferences.dailyNewLimit, 25);
    EXPECT_DOUBLE_EQ(model.library().preferences.desiredRetention, 0.95);
    EXPECT_TRUE(view->saveButton()->isEnabled());

    // Edits that were not saved are dropped when the window closes; reopening loads the library's values.
    QTest::mouseClick(view->newLimitStepper()->decreaseButton(), Qt::LeftButton);
    view->close();
    view->present();
    EXPECT_EQ(view->newLimitStepper()->value(), 25);
}

// A backup may bring a limit far beyond the stepper's range: it shows as it is and only moves back.
TEST_F(SettingsViewTest, StudyControlsKeepTheirRangesAndShowStoredValuesBeyondThem) {
    // A limit of 1000 lies far above the stepper's maximum of 100.
    ASSERT_TRUE(act(model.savePreferences({1000, 0.99})));
    auto view = openSettings();
    QuendaStepper* stepper = view->newLimitStepper();
    EXPECT_EQ(stepper->value(), 1000);
    EXPECT_FALSE(stepper->increaseButton()->isEnabled());
    // Decreasing moves down one step to 995 instead of clamping to the maximum, and increasing
    // stays disabled.
    QTest::mouseClick(stepper->decreaseButton(), Qt::LeftButton);
    EXPECT_EQ(stepper->value(), 995);
    EXPECT_EQ(std::tuple(stepper->minimum(), stepper->maximum(), stepper->step()), std::tuple(0, 100, 5));

    QuendaPercentageSlider* slider = view->retentionSlider();
    EXPECT_DOUBLE_EQ(slider->value(), 0.99);
    slider->setFocus();
    // From 0.99, above the maximum, Left moves down one 0.01 step; EXPECT_NEAR absorbs the
    // floating-point error.
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_NEAR(slider->value(), 0.98, 1e-9);
    EXPECT_EQ(std::tuple(slider->minimum(), slider->maximum(), slider->step()), std::tuple(0.80, 0.95, 0.01));
}

TEST_F(SettingsViewTest, StudyControlsWaitWhileTheModelWorks) {
    auto view = openSettings();
    // While the example deck is being added, the stepper, the slider and the save button are all
    // disabled.
    QFuture<bool> example = model.addExampleDeck();
    ASSERT_TRUE(model.isWorking());
    for (QWidget* control :
         std::initializer_list<QWidget*>{view->newLimitStepper(), view->retentionSlider(), view->saveButton()})
        EXPECT_FALSE(control->isEnabled());
    EXPECT_TRUE(waitFor(example).result());
    EXPECT_TRUE(view->saveButton()->isEnabled());
}

TEST_F(SettingsViewTest, BackupStatusTellsTheLastBackupOrItsFailure) {
    auto view = openSettings();
    // The status line stays hidden until a backup has been made.
    EXPECT_FALSE(view->backupStatus()->isVisible());

    addDeck();
    // Advancing the fixture clock after a change lets the automatic backup run.
    clock.advance(6);
    ASSERT_TRUE(waitUntil([&] { return model.lastBackup().has_value(); }));
    EXPECT_TRUE(view->backupStatus()->isVisible());
    EXPECT_EQ(view->backupStatus()->text(), "Ultimo backup: 11 dic 2025, 12:00");
    EXPECT_EQ(view->backupStatus()->palette().color(QPalette::WindowText),
              QuendaTheme::muted(QuendaTheme::Scheme::light));

    // A file where the backup folder should be makes the next automatic backup fail.
    ASSERT_TRUE(QDir(model.backupDirectory()).removeRecursively());
    QFile blocker(model.backupDirectory());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    addDeck(QStringLiteral("Geografia"));
    clock.advance(6);
    ASSERT_TRUE(waitUntil([&] { return model.backupError().has_value(); }));
    // The failure text carries the model's error after a fixed prefix and turns red.
    EXPECT_EQ(view->backupStatus()->text(), "Backup non riuscito: " + *model.backupError());
    EXPECT_EQ(view->backupStatus()->palette().color(QPalette::WindowText),
              QuendaTheme::systemRed(QuendaTheme::Scheme::light));
}

TEST_F(SettingsViewTest, BackupFolderOpensThroughTheDesktop) {
    auto view = openSettings();
    QTest::mouseClick(view->backupFolderButton(), Qt::LeftButton);
    // The click asks the desktop fixture to open the backup directory's URL, which the fixture
    // records.
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(model.backupDirectory())});
}

TEST_F(SettingsViewTest, ChoosingDarkDarkensEveryWindowAtOnceAndIsStored) {
    auto root = openView();
    auto view = openSettings();
    EXPECT_EQ(view->appearanceControl()->selection().toString(), "light");
    // Option 2 is the dark choice, as the following checks show; processEvents lets the palette
    // change reach every window.
    QTest::mouseClick(view->appearanceControl()->optionButton(2), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(appearance.choice(), AppearanceChoice::dark);
    // The choice is stored under the "appearance" key of the isolated settings.
    EXPECT_EQ(QSettings().value("appearance").toString(), "dark");
    EXPECT_EQ(QuendaTheme::scheme(view->palette()), QuendaTheme::Scheme::dark);
    EXPECT_EQ(QuendaTheme::scheme(root->palette()), QuendaTheme::Scheme::dark);

    // A change made on the controller is reflected by the control.
    appearance.setChoice(AppearanceChoice::system); // from elsewhere: the control follows
    EXPECT_EQ(view->appearanceControl()->selection().toString(), "system");
}

TEST_F(SettingsViewTest, VersionLabelNamesTheVersionOrTheDevelopmentBuild) {
    // A non-empty version gets the alpha suffix, and an empty one gives the development label.
    EXPECT_EQ(SettingsView::versionLabel("2.1"), "Quenda 2.1 · Alpha");
    EXPECT_EQ(SettingsView::versionLabel(""), "Quenda · Sviluppo");
    // The view takes the application version when built; it is cleared afterwards so no other test
    // sees it.
    QCoreApplication::setApplicationVersion("1.0");
    auto view = openSettings();
    EXPECT_EQ(view->version()->text(), "Quenda 1.0 · Alpha");
    QCoreApplication::setApplicationVersion({});
}

} // namespace

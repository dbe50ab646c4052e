#pragma once

#include <QWidget>

class AppModel;
class AppearanceController;
class DesktopServices;
class QAbstractButton;
class QLabel;
class QuendaPercentageSlider;
class QuendaSegmentedControl;
class QuendaStepper;
class QVBoxLayout;

/// The settings window (590 × 690, its page scrolling): the appearance, the two study preferences, the
/// backup and import commands with the state of the automatic backups, and the version.
///
/// The appearance is stored and applied at once through the `AppearanceController`, so every window
/// switches together. The study fields are loaded from the library each time the window appears and kept
/// while it stays open; "Salva impostazioni di studio" stores them through the model and, when the save
/// ran without an error, shows the toast "Impostazioni salvate" in the main window. The study controls and
/// the save button are disabled while the model works. Failures are reported by the model's alert in the
/// main window; a failed automatic backup shows only in the backup status line.
///
/// One instance serves the application: `present` shows it, or raises it when it is open already.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    /// A window over `model` and `appearance` (both must outlive it); `desktop` opens the backup folder.
    SettingsView(AppModel& model, AppearanceController& appearance, QWidget* parent = nullptr);
    SettingsView(AppModel& model, AppearanceController& appearance, DesktopServices& desktop,
                 QWidget* parent = nullptr);

    /// Shows the window, or brings it to the front when it is open.
    void present();

    /// "Quenda 2.1 · Alpha" for the short version string "2.1"; "Quenda · Sviluppo" without one.
    static QString versionLabel(const QString& version);

    QuendaSegmentedControl* appearanceControl() const { return m_appearance; }
    QuendaStepper* newLimitStepper() const { return m_newLimit; }
    QuendaPercentageSlider* retentionSlider() const { return m_retention; }
    QAbstractButton* saveButton() const { return m_save; }
    QAbstractButton* exportButton() const { return m_export; }
    QAbstractButton* importButton() const { return m_import; }
    QAbstractButton* backupFolderButton() const { return m_backupFolder; }
    /// The backup status line; empty while there is nothing to report.
    QLabel* backupStatus() const { return m_backupStatus; }
    /// The version label of the footer.
    QLabel* version() const { return m_version; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildPage();
    QWidget* buildHeader(QWidget* page);
    void buildAppearance(QVBoxLayout* layout, QWidget* page);
    void buildStudy(QVBoxLayout* layout, QWidget* page);
    void buildBackups(QVBoxLayout* layout, QWidget* page);
    QWidget* buildFooter(QWidget* page);
    void loadStudyFields();
    void saveStudyFields();
    void updateWorking();
    void updateBackupStatus();

    AppModel& m_model;
    AppearanceController& m_appearanceController;
    DesktopServices& m_desktop;
    QuendaSegmentedControl* m_appearance = nullptr;
    QuendaStepper* m_newLimit = nullptr;
    QuendaPercentageSlider* m_retention = nullptr;
    QAbstractButton* m_save = nullptr;
    QAbstractButton* m_export = nullptr;
    QAbstractButton* m_import = nullptr;
    QAbstractButton* m_backupFolder = nullptr;
    QLabel* m_backupStatus = nullptr;
    QLabel* m_version = nullptr;
};

#pragma once

#include "app/services/AppModel.h"
#include "app/ui/Appearance.h"
#include "app/ui/QtFileDialogs.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <memory>
#include <optional>

class QApplication;
class MainWindow;
class SettingsView;

/// The desktop application around the one AppModel of a data folder: it applies the stored appearance,
/// shows the main window at once (the window opens the library behind its loading state) where it was
/// last closed, gives the import and export flows Qt's file dialogs, and opens the files it is handed
/// once the library is open.
class QuendaApplication : public QObject {
    Q_OBJECT

public:
    /// The application's name for the user settings, Qt's own texts in Italian and the display face;
    /// call once, right after creating the QApplication.
    static void setUp(QApplication& application);

    explicit QuendaApplication(const QString& dataDirectory, Clock& clock = Clock::system(), QObject* parent = nullptr);
    /// Remembers the window's geometry for the next start.
    ~QuendaApplication() override;

    AppModel& model() { return m_model; }
    MainWindow& window() { return *m_window; }

    /// Shows the main window with the size and place it had when the application last ended.
    void show();
    /// Brings the window to the front; with `file`, prepares its import as soon as the library is open
    /// and no other action or import is under way.
    void activate(const std::optional<QUrl>& file = std::nullopt);

private:
    void openWaitingFile();

    AppearanceController m_appearance;
    AppModel m_model;
    std::unique_ptr<MainWindow> m_window;
    QtFileDialogs m_dialogs;
    QList<QUrl> m_waitingFiles;
    // The one settings window, made when first asked for and raised when asked again.
    std::unique_ptr<SettingsView> m_settings;
};

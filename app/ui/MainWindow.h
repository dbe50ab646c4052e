#pragma once

#include <QMainWindow>

class AppModel;
class DesktopServices;
class RootView;

/// The one main window: the `RootView` as its content and the menu bar with the application's commands
/// ("Nuovo mazzo", "Nuova carta", "Importa…", "Esporta backup…", "Impostazioni…" and the help entry).
/// Each time the application becomes active it sets the model's current date to now, so due counts
/// refresh after the computer wakes or the user returns.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    /// A window of 1240 × 820 (at least 1040 × 720) over `model`, which must outlive it.
    explicit MainWindow(AppModel& model, QWidget* parent = nullptr);
    /// The same with the desktop's handlers replaced (tests record what would have been opened).
    MainWindow(AppModel& model, DesktopServices& desktop, QWidget* parent = nullptr);

    RootView* rootView() const { return m_root; }

signals:
    /// The user asked for the settings window (menu entry or the sidebar's link).
    void settingsRequested();

private:
    void buildMenus();

    AppModel& m_model;
    RootView* m_root;
};

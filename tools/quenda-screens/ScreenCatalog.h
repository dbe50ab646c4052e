#pragma once

#include <QDir>
#include <QString>

class MainWindow;

/// Pictures of the main window, in light and dark, written as `<screen>-<state>-<light|dark>.png` into
/// a folder. Sheets and alerts open over the window are drawn over its picture where the window manager
/// would place them.
class ScreenCatalog {
public:
    explicit ScreenCatalog(QDir folder) : m_folder(std::move(folder)) {}

    /// Pictures `window` as it is now, once in each appearance, without running any event (`settle` first
    /// for the latest state); false when a file could not be written.
    bool capture(MainWindow& window, const QString& screen, const QString& state);

    /// Lets posted events, layouts and zero-length timers run, so that the window shows its latest state.
    static void settle();

private:
    QDir m_folder;
};

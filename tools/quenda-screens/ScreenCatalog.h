#pragma once

#include "app/ui/QuendaTheme.h"

#include <QDir>
#include <QString>

class QWidget;

/// Pictures of the main window in one appearance, written as `<screen>-<state>-<light|dark>.png` into a
/// folder. Sheets and alerts open over the window are drawn over its picture where the window manager
/// would place them.
class ScreenCatalog {
public:
    /// Gives the application the palette of `scheme`, so that everything built from now on is in it.
    ScreenCatalog(QDir folder, QuendaTheme::Scheme scheme);

    /// Pictures `window` as it is now, without running any event (`settle` first for the latest state);
    /// false when the file could not be written.
    bool capture(QWidget& window, const QString& screen, const QString& state) const;

    QuendaTheme::Scheme scheme() const { return m_scheme; }

    /// Lets posted events, layouts and zero-length timers run, so that the window shows its latest state.
    static void settle();

private:
    QDir m_folder;
    QuendaTheme::Scheme m_scheme;
};

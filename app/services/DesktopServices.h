#pragma once

#include <QUrl>

/// The desktop's default handlers: opening a folder in the file manager or a link in the browser. The
/// application uses the desktop's; tests record what would have been opened.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    /// Opens `url` with the desktop's default handler; false when the desktop could not.
    virtual bool openUrl(const QUrl& url) = 0;

    /// The desktop's own handlers.
    static DesktopServices& system();
};

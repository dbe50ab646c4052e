#pragma once

#include "app/services/DesktopServices.h"

#include <QList>

/// Records what the application would have opened with the desktop's handlers, and opens nothing.
class RecordingDesktopServices final : public DesktopServices {
public:
    bool openUrl(const QUrl& url) override {
        opened.append(url);
        return true;
    }

    QList<QUrl> opened;
};

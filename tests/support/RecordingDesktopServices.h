#pragma once

#include "app/services/DesktopServices.h"

#include <QList>

/// Desktop handlers that only remember what they were asked to open.
class RecordingDesktopServices final : public DesktopServices {
public:
    bool openUrl(const QUrl& url) override {
        opened.append(url);
        return true;
    }

    QList<QUrl> opened;
};

/*
 * Provides the single process-wide DesktopServices, which hands each URL to QDesktopServices.
 */
#include "app/services/DesktopServices.h"

#include <QDesktopServices>

namespace {

class SystemDesktopServices final : public DesktopServices {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

} // namespace

DesktopServices& DesktopServices::system() {
    static SystemDesktopServices services;
    return services;
}

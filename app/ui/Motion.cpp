#include "app/ui/Motion.h"

#include "app/ui/DesktopPortal.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtGlobal>

namespace Motion {

namespace {

// GNOME's setting as the desktop portal relays it. No process is spawned for it: this runs on the way to
// the first paint.
bool gnomeAnimationsOff() {
    const auto enabled = DesktopPortal::instance().read(QStringLiteral("org.gnome.desktop.interface"),
                                                        QStringLiteral("enable-animations"));
    return enabled && !enabled->toBool();
}

bool kdeAnimationsOff() {
    const QString file = QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QStringLiteral("kdeglobals"));
    if (file.isEmpty())
        return false;
    bool ok = false;
    const double factor =
        QSettings(file, QSettings::IniFormat).value(QStringLiteral("KDE/AnimationDurationFactor")).toDouble(&ok);
    return ok && factor == 0;
}

} // namespace

bool reduceMotion() {
    static const bool desktopWish = gnomeAnimationsOff() || kdeAnimationsOff();
    return desktopWish || qEnvironmentVariableIntValue("QUENDA_REDUCE_MOTION") == 1;
}

int duration(int milliseconds) {
    return reduceMotion() ? 0 : milliseconds;
}

} // namespace Motion

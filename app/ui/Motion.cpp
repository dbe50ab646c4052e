#include "app/ui/Motion.h"

#include "app/ui/DesktopPortal.h"

#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QtGlobal>

namespace Motion {

namespace {

bool gnomeAnimationsOff() {
    const QString schema = QStringLiteral("org.gnome.desktop.interface");
    const QString key = QStringLiteral("enable-animations");
    if (auto enabled = DesktopPortal::instance().read(schema, key))
        return !enabled->toBool();
    if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty())
        return false;
    QProcess gsettings;
    gsettings.start(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
    // A missing schema or a stuck process counts as "animations on".
    return gsettings.waitForFinished(500) && gsettings.exitCode() == 0 &&
           gsettings.readAllStandardOutput().trimmed() == "false";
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

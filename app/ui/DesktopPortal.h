#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

/// The desktop's settings as the XDG desktop portal publishes them over the session bus (colour scheme,
/// animations). Everything answers "unknown" when there is no session bus or no portal.
class DesktopPortal : public QObject {
    Q_OBJECT

public:
    /// The one instance; it watches the portal's change signal from its first use on.
    static DesktopPortal& instance();

    /// The value of `key` in `settingsNamespace` (for example "org.freedesktop.appearance",
    /// "color-scheme"), or nothing when the portal does not answer promptly.
    std::optional<QVariant> read(const QString& settingsNamespace, const QString& key) const;

signals:
    void settingChanged(const QString& settingsNamespace, const QString& key, const QVariant& value);

private:
    DesktopPortal();
    bool m_available = false;

private slots:
    void onSettingChanged(const QString& settingsNamespace, const QString& key, const QDBusVariant& value);
};

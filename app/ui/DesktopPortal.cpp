/*
 * Reads desktop settings through the XDG portal's Settings interface on the session bus and relays
 * its SettingChanged signal. The single instance decides once, when built, whether the portal
 * service is registered. read then makes a blocking call capped at a short timeout, and both the
 * read and the relayed signal strip nested D-Bus variants before handing values on.
 */
#include "app/ui/DesktopPortal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
// A portal that does not answer this fast is treated as absent, so start-up never waits on it.
constexpr int timeoutMilliseconds = 250;

// A value may arrive wrapped in one or more D-Bus variants; layers are peeled until a plain value
// remains.
QVariant unwrapped(QVariant value) {
    while (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

DesktopPortal& DesktopPortal::instance() {
    // Built on first call and never destroyed, so the reference stays valid for the rest of the
    // run.
    static DesktopPortal* portal = new DesktopPortal;
    return *portal;
}

DesktopPortal::DesktopPortal() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Decided once: a portal registered after this point is not seen, and read always answers
    // nothing.
    m_available = bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service);
    if (m_available)
        bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                    SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

std::optional<QVariant> DesktopPortal::read(const QString& settingsNamespace, const QString& key) const {
    if (!m_available)
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    call << settingsNamespace << key;
    // Blocks up to 250 ms; an error reply, a timeout or an empty reply all give nothing.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, timeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return unwrapped(reply.arguments().constFirst());
}

void DesktopPortal::onSettingChanged(const QString& settingsNamespace, const QString& key, const QDBusVariant& value) {
    emit settingChanged(settingsNamespace, key, unwrapped(value.variant()));
}

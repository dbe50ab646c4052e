#include "app/ui/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {

// The primary may hold the lock a moment before it listens, or be busy for a while: a second launch
// keeps trying this long before it gives up.
constexpr int kHandOffMilliseconds = 10'000;
const QByteArray kActivate = QByteArrayLiteral("activate");
const QByteArray kOpen = QByteArrayLiteral("open ");
const QByteArray kConfirmation = QByteArrayLiteral("ok\n");

// Equal for every spelling of the same folder, even before it exists.
QString folderKey(const QString& dataDirectory) {
    const QFileInfo info(dataDirectory);
    const QString canonical = info.canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

QString runtimeFile(const QString& dataDirectory, const QString& extension) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(folder).filePath(QStringLiteral("quenda-%1.%2").arg(folderKey(dataDirectory), extension));
}

} // namespace

SingleInstance::SingleInstance(const QString& dataDirectory, QObject* parent)
    : QObject(parent), m_serverName(runtimeFile(dataDirectory, QStringLiteral("socket"))),
      m_lock(runtimeFile(dataDirectory, QStringLiteral("lock"))) {
    // A primary runs for days: only a lock whose process is gone is stale, never an old one.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
    if (!m_lock.tryLock(0))
        return false;
    // Holding the lock means no live primary: a socket file still there was left by a crash.
    QLocalServer::removeServer(m_serverName);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        m_server.reset();
        m_lock.unlock();
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { serve(socket); });
        // The request may have arrived with the connection.
        serve(socket);
    }
}

void SingleInstance::serve(QLocalSocket* socket) {
    if (!socket->canReadLine())
        return;
    const QByteArray line = socket->readLine().trimmed();
    std::optional<QUrl> file;
    if (line.startsWith(kOpen))
        file = QUrl::fromEncoded(line.mid(kOpen.size()), QUrl::StrictMode);
    if ((file && !file->isValid()) || (!file && line != kActivate)) {
        socket->abort();
        return;
    }
    socket->write(kConfirmation);
    socket->flush();
    emit activationRequested(file);
}

bool SingleInstance::handOff(const std::optional<QUrl>& file) const {
    const QByteArray request = (file ? kOpen + file->toEncoded() : kActivate) + '\n';
    const QDeadlineTimer deadline(kHandOffMilliseconds);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            socket.write(request);
            if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
                return false;
            while (!socket.canReadLine())
                if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                    return false;
            return socket.readLine() == kConfirmation;
        }
        QThread::msleep(50);
    }
    return false;
}

#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

/// One running Quenda per data folder. The first process to claim a folder becomes its primary: it
/// holds a lock and listens on a local socket, both in the user's runtime folder and named after the
/// data folder. A later launch on the same folder hands its request (a file to open, or just "come to
/// the front") to the primary and exits. A lock or socket left behind by a crashed primary is taken
/// over by the next launch.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const QString& dataDirectory, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// Becomes the primary for the folder and starts listening; false when another running process
    /// holds it (or the socket cannot be opened), and then `handOff` is the way to reach it.
    bool claim();

    /// Delivers `file` (or, without one, an activation) to the primary; true once the primary confirmed.
    bool handOff(const std::optional<QUrl>& file) const;

    /// The socket's path, derived from the data folder.
    const QString& serverName() const { return m_serverName; }

signals:
    /// Another launch asked for the window, and `file` to be opened when it brought one.
    void activationRequested(const std::optional<QUrl>& file);

private:
    void acceptConnections();
    void serve(QLocalSocket* socket);

    QString m_serverName;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Running the built quenda-cli, whose path the suite that uses these defines as QUENDA_CLI_PATH.

/// One run of the built quenda-cli.
struct CliRun {
    int exitCode;
    QByteArray out;
    QByteArray err;

    QJsonDocument json() const { return QJsonDocument::fromJson(out); }
    /// The last line written to stderr.
    QString lastErrorLine() const { return QString::fromUtf8(err).trimmed().split(u'\n').last(); }
};

/// Starts the built quenda-cli with `input` on its stdin, without waiting for it to end.
inline void startCli(QProcess& process, const QStringList& arguments, const QByteArray& input = {}) {
    process.start(QStringLiteral(QUENDA_CLI_PATH), arguments);
    if (!process.waitForStarted())
        return;
    process.write(input);
    process.closeWriteChannel();
}

/// Waits for a started run to end.
inline CliRun finishCli(QProcess& process) {
    if (process.error() == QProcess::FailedToStart)
        return {-1, {}, {}};
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

inline CliRun runCli(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    startCli(process, arguments, input);
    return finishCli(process);
}

/// A data directory of its own, with the current time and the time zone fixed for every command.
class CliLibrary {
public:
    static constexpr double kNowMilliseconds = 1796979600000.0; // 2026-12-11T09:00:00Z
    QTemporaryDir dir;
    /// The --now of every command.
    QString now = QStringLiteral("2026-12-11T09:00:00Z");
    /// Creates a deck named `name` and gives its identifier.
    QString newDeck(const QString& name) const {
        return json({QStringLiteral("deck-save"), QStringLiteral("--name"), name}).object()[u"id"].toString();
    }

    CliRun run(const QStringList& arguments, const QByteArray& input = {}) const {
        return runCli(withGlobalOptions(arguments), input);
    }
    /// Starts a command in this library without waiting for it (finishCli waits).
    void start(QProcess& process, const QStringList& arguments) const {
        startCli(process, withGlobalOptions(arguments));
    }
    /// Runs a command with --json that must succeed, and gives its document.
    QJsonDocument json(const QStringList& arguments) const {
        const CliRun result = run(QStringList{QStringLiteral("--json")} + arguments);
        EXPECT_EQ(result.exitCode, 0) << arguments.join(u' ').toStdString() << ": " << result.err.toStdString();
        return result.json();
    }
    QString path(const QString& name) const { return dir.filePath(name); }

private:
    QStringList withGlobalOptions(const QStringList& arguments) const {
        return QStringList{QStringLiteral("--data-dir"), dir.filePath(QStringLiteral("data")),
                           QStringLiteral("--now"),      now,
                           QStringLiteral("--tz"),       QStringLiteral("Europe/Rome")} +
               arguments;
    }
};

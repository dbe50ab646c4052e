#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QUrl>

// The real quenda binary for tests and benchmarks. QUENDA_BINARY and QUENDA_PLUGINS (the build's
// plugins folder) are defined by the target that includes this header.

/// quenda started offscreen on a data folder, with the automation plugin of tools/automation loaded:
/// commands go to its standard input, its answers come back on its standard output.
class QuendaProcess {
public:
    struct Options {
        QString dataDirectory;
        QString runtimeDirectory; ///< where the single-instance lock and socket live
        QStringList arguments;
        /// Reported as "painted showing" when visible at the window's first paint.
        QString paintedText;
        bool automated = true; ///< load the automation plugin
    };

    explicit QuendaProcess(const Options& options) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QUENDA_DATA_DIR"), options.dataDirectory);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), options.runtimeDirectory);
        // The user settings (window geometry, appearance) stay inside the test's folders too.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), options.runtimeDirectory + QStringLiteral("/config"));
        environment.insert(QStringLiteral("QUENDA_REDUCE_MOTION"), QStringLiteral("1"));
        if (options.automated) {
            environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(QUENDA_PLUGINS));
            environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"),
                               QStringLiteral("quendaautomation:") +
                                   QString::fromLatin1(QUrl::toPercentEncoding(options.paintedText)));
        }
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(QUENDA_BINARY), options.arguments);
    }

    ~QuendaProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QProcess& process() { return m_process; }

    /// The next line it prints, or an empty text when none comes within `milliseconds`.
    QString nextLine(int milliseconds = 30'000) {
        const QDeadlineTimer deadline(milliseconds);
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                return {};
        return QString::fromUtf8(m_process.readLine()).chopped(1);
    }

    /// Sends one command to the plugin and gives its answer.
    QString command(const QString& line) {
        m_process.write(line.toUtf8() + '\n');
        return nextLine();
    }

    /// Waits for it to end: its exit code, or -1 when it is still running or did not end normally.
    int waitForExit(int milliseconds = 30'000) {
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(milliseconds))
            return -1;
        if (m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }

private:
    QProcess m_process;
};

// A Qt input plugin that lets tests and benchmarks drive the real `quenda` binary from outside, the
// way a keyboard would, without any test code in the application. Qt loads it into any Qt program
// started with QT_PLUGIN_PATH pointing at the build's plugins folder and
// QT_QPA_GENERIC_PLUGINS=quendaautomation[:TEXT], TEXT percent-encoded (Qt reads it as Latin-1).
//
// It reads one command per line from standard input and answers each with one line on standard output,
// "ok" or "error" and why:
//   wait TEXT     until a visible widget shows TEXT (as its label, button text or accessible name);
//                 "wait A | B" waits for either and answers "ok A" or "ok B"
//   gone TEXT     until no visible widget shows TEXT
//   key KEYS      presses a key combination on the focused widget ("Space", "3", "Ctrl+Q")
//   tab-to TEXT   presses Tab until the focused widget shows TEXT
// Unasked, it prints "painted" when a window first paints, followed by " showing" when TEXT from the
// plugin's argument was visible at that moment.

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QGenericPlugin>
#include <QKeySequence>
#include <QLabel>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kWaitMilliseconds = 20'000;
constexpr int kMostTabs = 200;

bool shows(const QWidget* widget, const QString& text) {
    if (!widget->isVisible())
        return false;
    if (widget->accessibleName() == text)
        return true;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text() == text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text() == text;
    return false;
}

bool anyWidgetShows(const QString& text) {
    const QList<QWidget*> widgets = QApplication::allWidgets();
    return std::any_of(widgets.begin(), widgets.end(), [&](const QWidget* widget) { return shows(widget, text); });
}

void answer(const QByteArray& line) {
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class Automation : public QObject {
public:
    explicit Automation(QString paintedText) : m_paintedText(std::move(paintedText)) {
        m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(m_input, &QSocketNotifier::activated, this, &Automation::readInput);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_painted && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            m_painted = true;
            const bool showing = !m_paintedText.isEmpty() && anyWidgetShows(m_paintedText);
            answer(showing ? "painted showing" : "painted");
        }
        return false;
    }

private:
    void readInput() {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            m_input->setEnabled(false);
            return;
        }
        m_pending.append(buffer, count);
        for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
            m_commands.push_back(QString::fromUtf8(m_pending.left(end)));
            m_pending.remove(0, end + 1);
        }
        runNext();
    }

    void runNext() {
        if (m_running || m_commands.empty())
            return;
        const QString command = m_commands.front();
        m_commands.pop_front();
        const qsizetype space = command.indexOf(u' ');
        const QString verb = command.left(space);
        const QString argument = space < 0 ? QString() : command.mid(space + 1);
        if (verb == u"wait") {
            const QStringList texts = argument.split(QStringLiteral(" | "));
            poll(
                [texts, this] {
                    for (const QString& text : texts)
                        if (anyWidgetShows(text)) {
                            m_found = texts.size() > 1 ? text : QString();
                            return true;
                        }
                    return false;
                },
                "never shown: " + argument);
        } else if (verb == u"gone")
            poll([argument] { return !anyWidgetShows(argument); }, "still shown: " + argument);
        else if (verb == u"key")
            finish(press(QKeySequence(argument)) ? QString() : "no such key: " + argument);
        else if (verb == u"tab-to")
            finish(tabTo(argument) ? QString() : "not reached with Tab: " + argument);
        else
            finish("unknown command: " + command);
    }

    void poll(std::function<bool()> condition, const QString& failure) {
        m_running = true;
        auto* timer = new QTimer(this);
        const QDeadlineTimer deadline(kWaitMilliseconds);
        connect(timer, &QTimer::timeout, this, [this, timer, condition, failure, deadline] {
            const bool met = condition();
            if (!met && !deadline.hasExpired())
                return;
            timer->deleteLater();
            m_running = false;
            finish(met ? QString() : failure);
        });
        timer->start(20);
    }

    void finish(const QString& failure) {
        const QString found = std::exchange(m_found, QString());
        answer(!failure.isEmpty() ? "error " + failure.toUtf8()
               : found.isEmpty()  ? QByteArray("ok")
                                  : "ok " + found.toUtf8());
        QTimer::singleShot(0, this, &Automation::runNext);
    }

    // Keys go where the user's would: the focused widget of the active window.
    static bool press(const QKeySequence& keys) {
        if (keys.isEmpty())
            return false;
        const QKeyCombination combination = keys[0];
        QTest::keyClick(static_cast<QWidget*>(nullptr), combination.key(), combination.keyboardModifiers());
        return true;
    }

    static bool tabTo(const QString& text) {
        for (int i = 0; i < kMostTabs; ++i) {
            if (QWidget* focus = QApplication::focusWidget(); focus && shows(focus, text))
                return true;
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
        }
        return false;
    }

    QString m_paintedText;
    QSocketNotifier* m_input = nullptr;
    QByteArray m_pending;
    std::deque<QString> m_commands;
    bool m_running = false;
    bool m_painted = false;
    QString m_found; // which of several awaited texts showed
};

} // namespace

class AutomationPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "automation.json")

public:
    QObject* create(const QString& name, const QString& specification) override {
        if (name.compare(u"quendaautomation", Qt::CaseInsensitive) != 0)
            return nullptr;
        return new Automation(QUrl::fromPercentEncoding(specification.toLatin1()));
    }
};

#include "AutomationPlugin.moc"

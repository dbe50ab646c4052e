#pragma once

#include "app/services/AppModel.h"
#include "app/services/Clock.h"
#include "app/services/EventLoopWait.h"
#include "app/services/FileDialogs.h"
#include "core/JsonWriter.h"
#include "core/LibraryRecords.h"

#include <QHash>
#include <QStringList>
#include <QTimeZone>

#include <iosfwd>
#include <memory>
#include <optional>

/// The clock of quenda-cli: the system's, unless `--now` fixes the current time for the whole run
/// and `--tz` names the user's time zone. Timers are the system's monotonic timers.
class CliClock final : public Clock {
public:
    CliClock(std::optional<Instant> fixedNow, QTimeZone zone) : m_fixedNow(fixedNow), m_zone(std::move(zone)) {}
    Instant now() const override;
    QTimeZone timeZone() const override { return m_zone; }

protected:
    void schedule(double seconds, QObject* context, std::function<void()> fire) override;

private:
    std::optional<Instant> m_fixedNow;
    QTimeZone m_zone;
};

/// Dialogs that never ask: every open or save dialog answers with the one file given on the command line.
/// The message a save dialog would have shown is kept, for the command to print.
class FixedFileDialogs final : public FileDialogs {
public:
    explicit FixedFileDialogs(QUrl file) : m_file(std::move(file)) {}
    std::optional<QUrl> chooseFileToOpen(const OpenRequest&) override { return m_file; }
    std::optional<QUrl> chooseSaveLocation(const SaveRequest& request) override {
        m_saveMessage = request.message;
        return m_file;
    }
    /// The message of the last save dialog asked for; empty when it had none.
    const QString& saveMessage() const { return m_saveMessage; }

private:
    QUrl m_file;
    QString m_saveMessage;
};

/// Thrown by argument parsing: the command was called wrongly (exit code 2, usage on stderr).
struct UsageError {
    QString message;
};

/// Thrown when a command cannot do its work (exit code 1, the message as the last line on stderr).
struct Refusal {
    QString message;
};

/// The arguments of one command: options `--name value` or bare flags, and positional arguments.
class CommandArguments {
public:
    /// Splits `arguments`; `valued` names the options that take a value, `flags` those that do not.
    /// Throws UsageError for an unknown option or a missing value.
    CommandArguments(const QStringList& arguments, const QStringList& valued, const QStringList& flags = {});

    std::optional<QString> option(const QString& name) const;
    bool flag(const QString& name) const { return m_flags.contains(name); }
    /// The positional arguments; throws UsageError unless there are exactly `count`.
    QStringList positional(qsizetype count) const;

private:
    QHash<QString, QString> m_options;
    QStringList m_flags;
    QStringList m_positional;
};

/// What every library command works with: the global options, the started model and the streams.
/// Lives on the main thread, which runs the event loop the model's futures finish on.
class CliContext {
public:
    CliContext(AppModel& model, CliClock& clock, bool json, std::istream& in, std::ostream& out, std::ostream& err)
        : model(model), clock(clock), json(json), in(in), out(out), err(err) {}

    AppModel& model;
    CliClock& clock;
    const bool json;
    std::istream& in;
    std::ostream& out;
    std::ostream& err;

    /// Runs the event loop until `future` has finished and gives its result; a failure it carries
    /// becomes a Refusal with the failure's message.
    template <typename T> static T outcome(QFuture<T> future) {
        waitInEventLoop(future);
        try {
            return resultOf(future);
        } catch (const OperationCancelled&) {
            throw Refusal{notDoneMessage()};
        } catch (...) {
            throw Refusal{messageOf(std::current_exception())};
        }
    }
    /// Waits for an action; throws Refusal when it failed or did not run.
    void act(QFuture<bool> action);
    /// Reviews `card` through the model; the recorded event. Throws Refusal.
    ReviewEvent review(const Flashcard& card, ReviewRating rating);
    /// Writes the automatic backup of a change now, instead of after its delay.
    void flushBackup();

    /// What the user reads about an action that did not run, with no reason given.
    static QString notDoneMessage();

    // Look-ups by identifier (either letter case). Throw UsageError for text that is no identifier and
    // Refusal when no such record exists.
    static Uuid parseID(const QString& text);
    const Deck& deck(const QString& text) const;
    const Note& note(const QString& text) const;
    const Flashcard& card(const QString& text) const;
    const Note& noteOf(const Flashcard& card) const;

    // Output.
    /// A JSON writer set up for one document (package record form, keys sorted).
    static JsonWriter jsonWriter();
    /// Writes the finished document and a newline to `out`.
    void print(const JsonWriter& writer) const;
    void print(const QString& line) const;
    /// A time as the user reads it in their time zone, e.g. "11/12/2026 14:30".
    QString dateText(Instant time) const;
};

/// One line of `text` at most `width` characters long, newlines folded into spaces.
QString oneLine(const QString& text, qsizetype width);
/// Italian name of a stage as the lists show it (note kinds show their `title`).
QString stageText(MemoryStage stage);
/// Parses a rating, 1-4 or again/hard/good/easy; nothing when it is neither.
std::optional<ReviewRating> parseRating(const QString& text);
/// The name used for a rating in JSON and on the command line.
const char* ratingKey(ReviewRating rating);

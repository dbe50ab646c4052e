/*
 * Supplies the clock, argument splitter, record look-ups and small formatters that every library
 * command shares. CommandArguments sorts one command's raw arguments into valued options, flags
 * and positionals, and throws UsageError on any misuse. CliContext blocks on the model's futures
 * by running the event loop, turning failures and false results into Refusal. It finds decks,
 * notes and cards by identifier with a linear scan of the model's current library snapshot. Dates
 * are shown in the clock's zone, so `--tz` changes every printed time.
 */
#include "app/cli/CliContext.h"

#include "app/cli/GlobalOptions.h"
#include "app/cli/TerminalText.h"
#include "core/RecordJson.h"

#include <QDateTime>
#include <QTimer>

#include <cmath>
#include <ostream>

Instant CliClock::now() const {
    // With `--now` set, every call returns the same instant, so the whole run sees one fixed time.
    if (m_fixedNow)
        return *m_fixedNow;
    return Instant::fromUnixMilliseconds(double(QDateTime::currentMSecsSinceEpoch()));
}

void CliClock::schedule(double seconds, QObject* context, std::function<void()> fire) {
    // Negative delays are clamped to zero and seconds are rounded to the nearest millisecond:
    // 1.2345 s gives lround(1234.5) = 1235 ms.
    const int milliseconds = int(std::lround(std::max(0.0, seconds) * 1000.0));
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, context, std::move(fire));
}

CommandArguments::CommandArguments(const QStringList& arguments, const QStringList& valued, const QStringList& flags) {
    bool onlyPositional = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // An argument is positional when it comes after "--", when it does not start with "--", or
        // when it is exactly "--". Only the first bare "--" switches to positional-only mode; a
        // later one is kept as a positional argument. For example, ["a", "--", "--deck"] gives the
        // positionals ["a", "--deck"].
        if (onlyPositional || !argument.startsWith(u"--") || argument.size() == 2) {
            if (argument == u"--" && !onlyPositional)
                onlyPositional = true;
            else
                m_positional.append(argument);
        } else if (valued.contains(argument)) {
            // A valued option that is the last argument has no value to take.
            if (i + 1 >= arguments.size())
                throw UsageError{QStringLiteral("manca il valore di %1").arg(argument)};
            // The next argument is taken as the value even if it starts with "--". When an option
            // is repeated, insert replaces the old value, so the last one wins.
            m_options.insert(argument, arguments[++i]);
        } else if (flags.contains(argument)) {
            m_flags.append(argument);
        } else if (GlobalOptions::isGlobalOption(argument)) {
            throw UsageError{QStringLiteral("%1 è un’opzione globale: va prima del nome del comando").arg(argument)};
        } else {
            throw UsageError{QStringLiteral("opzione sconosciuta: %1").arg(argument)};
        }
    }
}

std::optional<QString> CommandArguments::option(const QString& name) const {
    const auto found = m_options.constFind(name);
    if (found == m_options.cend())
        return std::nullopt;
    return *found;
}

// The count must match exactly. For example, with count 2 and one argument received, the message
// is "servono 2 argomenti, ricevuto 1"; with count 0, any positional argument gives "argomenti di
// troppo".
QStringList CommandArguments::positional(qsizetype count) const {
    if (m_positional.size() == count)
        return m_positional;
    if (count == 0)
        throw UsageError{QStringLiteral("argomenti di troppo")};
    const QString wanted =
        count == 1 ? QStringLiteral("serve 1 argomento") : QStringLiteral("servono %1 argomenti").arg(count);
    const QString received = m_positional.size() == 1 ? QStringLiteral("ricevuto 1")
                                                      : QStringLiteral("ricevuti %1").arg(m_positional.size());
    throw UsageError{wanted + QStringLiteral(", ") + received};
}

QString CliContext::notDoneMessage() {
    return QStringLiteral("L’operazione non è stata eseguita.");
}

void CliContext::act(QFuture<bool> action) {
    // Exceptions are already turned into Refusal by outcome; this step adds the case where the
    // action finished but reported false.
    if (!outcome(std::move(action)))
        throw Refusal{notDoneMessage()};
}

ReviewEvent CliContext::review(const Flashcard& card, ReviewRating rating) {
    act(model.review(card, rating));
    // Reviews are listed in the order they were recorded, so the card's last one is the one just made:
    // found a few steps from the end, however long the history.
    const QList<ReviewEvent>& reviews = model.library().reviews;
    for (auto review = reviews.crbegin(); review != reviews.crend(); ++review)
        if (review->cardID == card.id)
            return *review;
    // Reached only when the action succeeded but no event for this card appears in the library.
    throw Refusal{QStringLiteral("Il ripasso non è stato registrato.")};
}

void CliContext::flushBackup() {
    waitInEventLoop(model.writePendingBackup());
    // A failed backup is reported on err but does not throw, so the command still succeeds.
    if (model.backupError())
        writeLine(err, QStringLiteral("Backup automatico non riuscito: ") + *model.backupError());
}

Uuid CliContext::parseID(const QString& text) {
    // Surrounding whitespace is trimmed before parsing, so " id " is accepted.
    const std::optional<Uuid> id = Uuid::fromString(QStringView(text).trimmed());
    if (!id)
        throw UsageError{QStringLiteral("identificativo non valido: %1").arg(text)};
    return *id;
}

const Deck& CliContext::deck(const QString& text) const {
    const Uuid id = parseID(text);
    for (const Deck& deck : model.library().decks)
        if (deck.id == id)
            return deck;
    throw Refusal{QStringLiteral("Nessun mazzo con identificativo %1.").arg(id.toString())};
}

const Note& CliContext::note(const QString& text) const {
    const Uuid id = parseID(text);
    for (const Note& note : model.library().notes)
        if (note.id == id)
            return note;
    throw Refusal{QStringLiteral("Nessuna nota con identificativo %1.").arg(id.toString())};
}

const Flashcard& CliContext::card(const QString& text) const {
    const Uuid id = parseID(text);
    for (const Flashcard& card : model.library().cards)
        if (card.id == id)
            return card;
    throw Refusal{QStringLiteral("Nessuna carta con identificativo %1.").arg(id.toString())};
}

const Note& CliContext::noteOf(const Flashcard& card) const {
    // This goes through the text form of the identifier, so a card whose note is absent ends in
    // the Refusal "Nessuna nota…".
    return note(card.noteID.toString());
}

JsonWriter CliContext::jsonWriter() {
    return JsonWriter(RecordJson::keyOrder(JsonForm::package));
}

void CliContext::print(const JsonWriter& writer) const {
    out << writer.data().toStdString() << "\n";
}

void CliContext::print(const QString& line) const {
    writeLine(out, line);
}

QString CliContext::dateText(Instant time) const {
    // A non-finite instant is shown as an em dash instead of a date.
    if (!time.isFinite())
        return QStringLiteral("\u2014");
    const QDateTime local =
        QDateTime::fromMSecsSinceEpoch(qint64(std::llround(time.unixMilliseconds())), clock.timeZone());
    return local.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString oneLine(const QString& text, qsizetype width) {
    QString line = text.simplified();
    // The result never exceeds `width`. With width 50 and a 60-character line, the code keeps the
    // first 49 characters, trims trailing spaces, then appends the ellipsis.
    if (line.size() > width)
        line = line.left(width - 1).trimmed() + QChar(0x2026);
    return line;
}

QString stageText(MemoryStage stage) {
    switch (stage) {
    case MemoryStage::new_:
        return QStringLiteral("nuova");
    case MemoryStage::learning:
        return QStringLiteral("in apprendimento");
    case MemoryStage::review:
        return QStringLiteral("in ripasso");
    case MemoryStage::relearning:
        return QStringLiteral("da riapprendere");
    }
    // Fallback for a value outside the listed enumerators.
    return {};
}

std::optional<ReviewRating> parseRating(const QString& text) {
    // Matching ignores case and surrounding spaces, and accepts either the rating's integer value
    // or its key: " Good " matches good.
    const QString key = text.trimmed().toLower();
    for (ReviewRating rating : kAllReviewRatings)
        if (key == QString::number(int(rating)) || key == QLatin1String(ratingKey(rating)))
            return rating;
    return std::nullopt;
}

const char* ratingKey(ReviewRating rating) {
    switch (rating) {
    case ReviewRating::again:
        return "again";
    case ReviewRating::hard:
        return "hard";
    case ReviewRating::good:
        return "good";
    case ReviewRating::easy:
        return "easy";
    }
    // An empty key for a value outside the enumerators.
    return "";
}

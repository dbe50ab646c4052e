// `quenda-cli study`: the review screen in a terminal.

#include "app/cli/CliContext.h"
#include "app/cli/CliOutput.h"
#include "app/cli/ReviewCommands.h"
#include "app/cli/TerminalText.h"
#include "app/services/StudyTexts.h"
#include "core/CardFactory.h"
#include "core/QuendaError.h"
#include "core/StudyScheduler.h"

#include <istream>
#include <ostream>
#include <string_view>
#include <utility>

#include <termios.h>
#include <unistd.h>

namespace {

// Single key presses: from a terminal in raw mode (no Enter, no echo; restored when destroyed), or
// characters from piped input.
class KeyReader {
public:
    explicit KeyReader(std::istream& in)
        : m_in(in), m_terminal(isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &m_saved) == 0) {
        if (!m_terminal)
            return;
        termios raw = m_saved;
        // Ctrl-C arrives as a key (it quits) so the terminal is always restored.
        raw.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    }
    ~KeyReader() {
        if (m_terminal)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    KeyReader(const KeyReader&) = delete;
    KeyReader& operator=(const KeyReader&) = delete;

    /// The next key; nothing once the input has ended.
    std::optional<char> next() {
        char key = 0;
        if (m_terminal)
            return ::read(STDIN_FILENO, &key, 1) == 1 ? std::optional<char>(key) : std::nullopt;
        return m_in.get(key) ? std::optional<char>(key) : std::nullopt;
    }
    /// The next of `wanted`, skipping other keys; 'q' when the input ends or on Ctrl-C and Ctrl-D.
    char nextOf(std::string_view wanted) {
        while (const std::optional<char> key = next()) {
            if (*key == '\x03' || *key == '\x04')
                return 'q';
            if (wanted.find(*key) != std::string_view::npos)
                return *key;
        }
        return 'q';
    }

private:
    std::istream& m_in;
    termios m_saved{};
    bool m_terminal;
};

// Follows the review screen: the card on screen is `m_currentID`, taken afresh from the queue after each
// rating; `u` undoes only a rating of this session, once, and brings its card back.
class StudySession {
public:
    StudySession(CliContext& context, std::optional<Uuid> deckID)
        : m_context(context), m_deckID(deckID), m_screen(context.json ? context.err : context.out) {}

    void run() {
        KeyReader keys(m_context.in);
        const QList<Flashcard> initial = currentQueue();
        say(QStringLiteral("%1: %2 da studiare. Spazio mostra la risposta, 1-4 valuta, u annulla, q esce.")
                .arg(m_deckID ? m_context.deck(m_deckID->toString()).name : QStringLiteral("Tutta la libreria"),
                     countText(initial.size(), "carta", "carte")));
        takeFirstOf(initial);
        while (step(keys)) {
        }
        say(QStringLiteral("Ripassi in questa sessione: %1").arg(m_completed));
    }

    bool changed() const { return m_changed; }

    void printResult() const {
        if (!m_context.json)
            return;
        JsonWriter json = CliContext::jsonWriter();
        json.beginObject();
        json.key("reviewed");
        json.integer(m_completed);
        json.endObject();
        m_context.print(json);
    }

private:
    // Shows the card's hidden or revealed side and acts on one key; false once the session ends.
    bool step(KeyReader& keys) {
        const std::optional<Flashcard> card = currentCard();
        if (!card)
            return stepAtEnd(keys);
        const CardPresentation presentation = CardFactory::presentation(m_context.noteOf(*card), *card);
        if (m_revealed) {
            printAnswer(m_screen, presentation);
            say(ratingChoices(*card) + QStringLiteral("  (u: annulla · q: esci)"));
        } else {
            // The queue the card was just taken from gives the count; building it again costs a few
            // milliseconds on a large library.
            const qsizetype due =
                m_takenQueueSize ? *std::exchange(m_takenQueueSize, std::nullopt) : currentQueue().size();
            say(QStringLiteral("\n[%1 da studiare] %2").arg(due).arg(stageText(card->memory.stage)));
            printQuestion(m_screen, presentation);
            say(QStringLiteral("(spazio: risposta · u: annulla · q: esci)"));
        }
        const char key = keys.nextOf(m_revealed ? "1234uq" : " uq");
        if (key == 'q')
            return false;
        if (key == 'u')
            undo();
        else if (key == ' ')
            m_revealed = true;
        else
            rate(*card, ReviewRating(key - '0'));
        return true;
    }

    // No card on screen: one that fell due meanwhile comes up; otherwise the session ends, unless its
    // last rating may still be undone.
    bool stepAtEnd(KeyReader& keys) {
        takeFirstOf(currentQueue());
        if (m_currentID)
            return true;
        say(QStringLiteral("\nNiente altro da studiare ora."));
        if (!m_canUndo)
            return false;
        say(QStringLiteral("(u: annulla l’ultimo ripasso · q: esci)"));
        if (keys.nextOf("uq") == 'q')
            return false;
        undo();
        return true;
    }

    QList<Flashcard> currentQueue() const { return m_context.model.queue(m_deckID, m_context.clock.now()); }

    // Puts the first card of `queue` on screen, and keeps the queue's size for showing with it.
    void takeFirstOf(const QList<Flashcard>& queue) {
        m_currentID = queue.isEmpty() ? std::nullopt : std::optional<Uuid>(queue.first().id);
        m_takenQueueSize = queue.size();
    }

    std::optional<Flashcard> currentCard() const {
        if (m_currentID)
            for (const Flashcard& card : m_context.model.library().cards)
                if (card.id == *m_currentID)
                    return card;
        return std::nullopt;
    }

    // Each rating with the interval it would give; a dash where the preview fails.
    QString ratingChoices(const Flashcard& card) const {
        const Instant now = m_context.clock.now();
        std::map<ReviewRating, MemoryState> preview;
        try {
            preview = StudyScheduler(m_context.model.library().preferences.desiredRetention).preview(card, now);
        } catch (const QuendaError&) {
            // The rating itself will say what is wrong.
        }
        QStringList choices;
        for (const ReviewRating rating : kAllReviewRatings) {
            const auto state = preview.find(rating);
            choices.append(QStringLiteral("%1 %2 %3")
                               .arg(int(rating))
                               .arg(title(rating), state == preview.end()
                                                       ? QStringLiteral("\u2014")
                                                       : StudyTexts::intervalText(state->second.due, now)));
        }
        return choices.join(QStringLiteral(" · "));
    }

    void rate(const Flashcard& card, ReviewRating rating) {
        m_context.review(card, rating);
        m_changed = true;
        ++m_completed;
        m_canUndo = true;
        m_revealed = false;
        say(QStringLiteral("→ %1, di nuovo %2").arg(title(rating), nextDueText(card.id)));
        takeFirstOf(currentQueue());
    }

    void undo() {
        if (!m_canUndo) {
            say(QStringLiteral(
                "Niente da annullare: si annulla solo l’ultima valutazione di questa sessione, una volta."));
            return;
        }
        m_canUndo = false;
        const std::optional<ReviewEvent> undone = CliContext::outcome(m_context.model.undoReview());
        if (!undone) {
            say(QStringLiteral("Niente da annullare."));
            return;
        }
        m_changed = true;
        m_completed = std::max<qsizetype>(0, m_completed - 1);
        m_revealed = false;
        m_currentID = undone->cardID;
        m_takenQueueSize = std::nullopt;
        say(QStringLiteral("Annullato: %1").arg(title(undone->rating)));
    }

    QString nextDueText(const Uuid& cardID) const {
        for (const Flashcard& card : m_context.model.library().cards)
            if (card.id == cardID)
                return StudyTexts::intervalText(card.memory.due, m_context.clock.now());
        return QStringLiteral("\u2014");
    }

    void say(const QString& line) {
        writeLine(m_screen, line);
        m_screen.flush();
    }

    CliContext& m_context;
    std::optional<Uuid> m_deckID;
    std::ostream& m_screen;
    std::optional<Uuid> m_currentID;
    std::optional<qsizetype> m_takenQueueSize; ///< of the queue `m_currentID` was just taken from, until shown
    bool m_revealed = false;
    bool m_canUndo = false;    ///< a rating of this session can be undone
    qsizetype m_completed = 0; ///< ratings of this session, less those undone
    bool m_changed = false;
};

} // namespace

void runStudyCommand(CliContext& context, const QStringList& arguments) {
    const CommandArguments parsed(arguments, {QStringLiteral("--deck")});
    parsed.positional(0);
    std::optional<Uuid> deckID;
    if (const std::optional<QString> deck = parsed.option(QStringLiteral("--deck")))
        deckID = context.deck(*deck).id;
    StudySession session(context, deckID);
    try {
        session.run();
    } catch (const Refusal&) {
        if (session.changed())
            context.flushBackup();
        throw;
    }
    if (session.changed())
        context.flushBackup();
    session.printResult();
}

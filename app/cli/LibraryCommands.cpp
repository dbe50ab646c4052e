/*
 * Implements the library commands status, decks, notes, queue, cards, show and preview. Each first
 * parses its arguments with CommandArguments, rejecting stray options and wrong positional counts
 * before reading anything. It then reads the model's snapshot or queries and prints JSON when
 * `--json` is set, otherwise Italian lines. Times come from the context's clock, so `--now` and
 * `--tz` apply throughout.
 */
#include "app/cli/LibraryCommands.h"

#include "app/cli/CliContext.h"
#include "app/cli/CliOutput.h"
#include "app/services/StudyTexts.h"
#include "core/CardFactory.h"
#include "core/RecordJson.h"
#include "core/StudyScheduler.h"

#include <QSet>

#include <algorithm>

namespace {

// An invalid or unknown `--deck` fails here with UsageError or Refusal, before anything is listed.
std::optional<Uuid> deckOption(CliContext& context, const CommandArguments& arguments) {
    if (const std::optional<QString> text = arguments.option(QStringLiteral("--deck")))
        return context.deck(*text).id;
    return std::nullopt;
}

// New cards that can still be started today: the daily limit less the new cards reviewed today, each
// counted once, as the study queue counts them.
qsizetype newCardsLeftToday(const AppModel& model) {
    // A set, so a card rated several times today while new counts once.
    QSet<Uuid> started;
    for (const ReviewEvent& review : model.reviewsToday())
        if (review.before.stage == MemoryStage::new_)
            started.insert(review.cardID);
    // A negative limit counts as 0, and the result never goes below 0: with a limit of 20 and 25
    // cards started, 0 are left.
    const std::int64_t limit = std::max<std::int64_t>(0, model.library().preferences.dailyNewLimit);
    return qsizetype(std::max<std::int64_t>(0, limit - started.size()));
}

// The cards as JSON records, or one line each (`none` when there are none).
void printCards(const CliContext& context, const QList<Flashcard>& cards, const QString& none) {
    // In JSON an empty list prints as an empty array; the `none` line is for text output only.
    if (context.json) {
        printRecords(context, cards);
        return;
    }
    if (cards.isEmpty())
        context.print(none);
    for (const Flashcard& card : cards)
        context.print(cardLine(context, card));
}

} // namespace

void runStatusCommand(CliContext& context, const QStringList& arguments) {
    // Built only to reject any option or positional argument.
    CommandArguments(arguments, {}).positional(0);
    const AppModel& model = context.model;
    const LibrarySnapshot& library = model.library();
    // The queue covers all decks at the clock's current time.
    const QList<Flashcard> queue = model.queue(std::nullopt, context.clock.now());
    const qsizetype today = model.reviewsToday().size();
    if (context.json) {
        JsonWriter json = CliContext::jsonWriter();
        json.beginObject();
        json.key("libraryID");
        json.uuid(library.libraryID);
        writeCounts(json, {{"decks", library.decks.size()},
                           {"notes", library.notes.size()},
                           {"cards", library.cards.size()},
                           {"reviews", library.reviews.size()},
                           {"dueCount", model.dueCount()},
                           {"newCount", model.newCount()},
                           {"reviewsToday", today},
                           {"ready", queue.size()}});
        json.endObject();
        context.print(json);
        return;
    }
    qsizetype learning = 0;
    qsizetype review = 0;
    for (const Flashcard& card : queue) {
        learning += card.memory.stage == MemoryStage::learning || card.memory.stage == MemoryStage::relearning;
        review += card.memory.stage == MemoryStage::review;
    }
    const qsizetype due = learning + review;
    // Every queued card that is in neither the learning nor the review stages counts as fresh.
    const qsizetype fresh = queue.size() - due;
    const qsizetype budget = newCardsLeftToday(model);
    // This counts due or startable cards that the queue does not hold. For example, with dueCount
    // 10, due 7, newCount 30, budget 5 and fresh 3, the result is 3 + 5 − 3 = 5.
    const qsizetype waiting = model.dueCount() - due + std::min(model.newCount(), budget) - fresh;
    context.print(QStringLiteral("Archivio %1").arg(library.libraryID.toString()));
    context.print(QStringLiteral("%1 · %2 · %3 · %4")
                      .arg(countText(library.decks.size(), "mazzo", "mazzi"),
                           countText(library.notes.size(), "nota", "note"),
                           countText(library.cards.size(), "carta", "carte"),
                           countText(library.reviews.size(), "ripasso", "ripassi")));
    context.print(QStringLiteral("Da studiare ora: %1 = %2 in scadenza + %3")
                      .arg(queue.size())
                      .arg(due)
                      .arg(countText(fresh, "nuova", "nuove")));
    context.print(
        QStringLiteral("  in scadenza: %1 = %2 in apprendimento + %3 in ripasso").arg(due).arg(learning).arg(review));
    context.print(
        QStringLiteral("  nuove: %1 delle %2 mai studiate; oggi se ne possono iniziare ancora %3 (%4 al giorno)")
            .arg(fresh)
            .arg(model.newCount())
            .arg(budget)
            .arg(std::max<std::int64_t>(0, library.preferences.dailyNewLimit)));
    if (waiting > 0)
        context.print(QStringLiteral("  in attesa: %1 (una sola carta per nota alla volta)")
                          .arg(countText(waiting, "carta", "carte")));
    context.print(QStringLiteral("Ripassi di oggi: %1").arg(today));
}

void runDecksCommand(CliContext& context, const QStringList& arguments) {
    CommandArguments(arguments, {}).positional(0);
    const LibrarySnapshot& library = context.model.library();
    if (context.json) {
        printDecks(context, library.decks);
        return;
    }
    if (library.decks.isEmpty())
        context.print(QStringLiteral("Nessun mazzo."));
    for (const Deck& deck : library.decks)
        context.print(deckLine(context, deck));
}

void runNotesCommand(CliContext& context, const QStringList& arguments) {
    const CommandArguments parsed(arguments, {QStringLiteral("--deck"), QStringLiteral("--search")});
    parsed.positional(0);
    const std::optional<Uuid> deckID = deckOption(context, parsed);
    // The search is always set, to an empty string when absent, so it replaces any search the
    // model held before.
    context.model.setSearch(parsed.option(QStringLiteral("--search")).value_or(QString()));
    const QList<Note> notes = context.model.notes(deckID);
    if (context.json) {
        printRecords(context, notes);
        return;
    }
    if (notes.isEmpty())
        context.print(QStringLiteral("Nessuna nota."));
    for (const Note& note : notes)
        context.print(noteLine(note));
}

void runQueueCommand(CliContext& context, const QStringList& arguments) {
    const CommandArguments parsed(arguments, {QStringLiteral("--deck")});
    parsed.positional(0);
    printCards(context, context.model.queue(deckOption(context, parsed), context.clock.now()),
               QStringLiteral("Niente da studiare ora."));
}

void runCardsCommand(CliContext& context, const QStringList& arguments) {
    const Note& note = context.note(CommandArguments(arguments, {}).positional(1)[0]);
    QList<Flashcard> cards;
    for (const Flashcard& card : context.model.library().cards)
        if (card.noteID == note.id)
            cards.append(card);
    // The sort is stable, so cards with equal ordinals keep their library order.
    std::ranges::stable_sort(cards, {}, &Flashcard::ordinal);
    printCards(context, cards, QStringLiteral("Nessuna carta."));
}

void runShowCommand(CliContext& context, const QStringList& arguments) {
    const QStringList positional = CommandArguments(arguments, {}).positional(1);
    const Flashcard& card = context.card(positional[0]);
    const CardPresentation presentation = CardFactory::presentation(context.noteOf(card), card);
    if (context.json) {
        JsonWriter json = CliContext::jsonWriter();
        json.beginObject();
        json.key("question");
        // JSON holds the plain question and answer strings, while the text output uses the
        // documents' export text.
        json.string(presentation.question);
        json.key("answer");
        json.string(presentation.answer);
        if (presentation.hint) {
            json.key("hint");
            json.string(*presentation.hint);
        }
        json.endObject();
        context.print(json);
        return;
    }
    printQuestion(context.out, presentation);
    printAnswer(context.out, presentation);
}

void runPreviewCommand(CliContext& context, const QStringList& arguments) {
    const QStringList positional = CommandArguments(arguments, {}).positional(1);
    const Flashcard& card = context.card(positional[0]);
    const Instant now = context.clock.now();
    // A std::map keyed by rating, so both outputs list the ratings in ascending order.
    std::map<ReviewRating, MemoryState> preview;
    try {
        // The scheduler is built from the library's desired retention; any exception it throws
        // becomes a Refusal.
        preview = StudyScheduler(context.model.library().preferences.desiredRetention).preview(card, now);
    } catch (...) {
        throw Refusal{messageOf(std::current_exception())};
    }
    if (context.json) {
        JsonWriter json = CliContext::jsonWriter();
        json.beginObject();
        for (const auto& [rating, state] : preview) {
            json.key(ratingKey(rating));
            json.beginObject();
            json.key("due");
            RecordJson::write(json, state.due, JsonForm::package);
            json.key("interval");
            // The interval is measured from the same `now` the preview was made at.
            json.string(StudyTexts::intervalText(state.due, now));
            json.endObject();
        }
        json.endObject();
        context.print(json);
        return;
    }
    for (const auto& [rating, state] : preview)
        context.print(QStringLiteral("%1 %2 %3 (%4)")
                          .arg(int(rating))
                          .arg(title(rating).leftJustified(13),
                               StudyTexts::intervalText(state.due, now).leftJustified(14),
                               context.dateText(state.due)));
}

/*
 * Derives per-deck card and note counts, paused notes and the next-review sentence from the
 * library, plus the Italian singular or plural words shown beside counts. Each function makes one
 * pass over the snapshot's cards or notes and keeps no state.
 */
#include "app/ui/LibraryFigures.h"

#include "app/services/AppModel.h"
#include "app/services/StudyTexts.h"

namespace LibraryFigures {

QHash<Uuid, qsizetype> cardCounts(const LibrarySnapshot& library) {
    QHash<Uuid, qsizetype> counts;
    for (const Flashcard& card : library.cards)
        ++counts[card.deckID];
    return counts;
}

QHash<Uuid, qsizetype> noteCounts(const LibrarySnapshot& library) {
    QHash<Uuid, qsizetype> counts;
    for (const Note& note : library.notes)
        ++counts[note.deckID];
    return counts;
}

QSet<Uuid> pausedNoteIDs(const LibrarySnapshot& library) {
    QSet<Uuid> suspended;
    QSet<Uuid> studied;
    // Each card puts its note into one of two sets; removing every note that has an unsuspended
    // card leaves notes whose cards are all suspended, and a note with no cards never enters
    // either set.
    for (const Flashcard& card : library.cards)
        (card.isSuspended ? suspended : studied).insert(card.noteID);
    return suspended.subtract(studied);
}

QString nextReviewText(const AppModel& model) {
    std::optional<Instant> earliest;
    for (const Flashcard& card : model.library().cards)
        if (!card.isSuspended && card.memory.due > model.currentDate() && (!earliest || card.memory.due < *earliest))
            earliest = card.memory.due;
    if (!earliest)
        return QStringLiteral("Aggiungi nuove idee alla tua libreria, quando vuoi.");
    return QStringLiteral("Prossimo ripasso %1.")
        .arg(StudyTexts::relativeDate(*earliest, model.currentDate(), model.clock().timeZone()));
}

QString frontText(const Note& note) {
    return note.frontDocument ? note.frontDocument->exportText() : note.front;
}

QString cardWord(qsizetype count) {
    return count == 1 ? QStringLiteral("carta") : QStringLiteral("carte");
}

QString readyWord(qsizetype count) {
    return count == 1 ? QStringLiteral("pronta") : QStringLiteral("pronte");
}

QString contentWord(qsizetype count) {
    return QStringLiteral("contenut") + (count == 1 ? QLatin1Char('o') : QLatin1Char('i'));
}

} // namespace LibraryFigures

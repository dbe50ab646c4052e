/*
 * Supplies the Italian titles and explanations shown for note kinds and review ratings, the text
 * and integer forms these take in stored data, and the check that a library's identifiers do not
 * repeat. Each from-raw-value function returns nothing for a value outside its enum, so callers
 * can reject bad input instead of casting it.
 */
#include "core/LibraryRecords.h"

QString title(NoteKind kind) {
    switch (kind) {
    case NoteKind::basic:
        return QStringLiteral("Domanda e risposta");
    case NoteKind::reversed:
        return QStringLiteral("Anche al contrario");
    case NoteKind::cloze:
        return QStringLiteral("Parole nascoste");
    }
    // Every enumerator returns above, so this is reached only for a value no enumerator has.
    Q_UNREACHABLE();
}

QString rawValue(NoteKind kind) {
    switch (kind) {
    case NoteKind::basic:
        return QStringLiteral("basic");
    case NoteKind::reversed:
        return QStringLiteral("reversed");
    case NoteKind::cloze:
        return QStringLiteral("cloze");
    }
    Q_UNREACHABLE();
}

// Compares against each kind's raw value, so only the exact spelling rawValue produces is
// accepted; "Basic" or " basic" give nothing.
std::optional<NoteKind> noteKindFromRawValue(QAnyStringView text) {
    for (NoteKind kind : kAllNoteKinds)
        if (text == rawValue(kind))
            return kind;
    return std::nullopt;
}

std::optional<MemoryStage> memoryStageFromRawValue(long long value) {
    // The bounds are the four stages' values, checked before the cast so that no out-of-range
    // stage is ever built; 4 gives nothing.
    if (value < 0 || value > 3)
        return std::nullopt;
    return static_cast<MemoryStage>(value);
}

QString title(ReviewRating rating) {
    switch (rating) {
    case ReviewRating::again:
        return QStringLiteral("Da rivedere");
    case ReviewRating::hard:
        return QStringLiteral("Difficile");
    case ReviewRating::good:
        return QStringLiteral("Bene");
    case ReviewRating::easy:
        return QStringLiteral("Facile");
    }
    Q_UNREACHABLE();
}

QString explanation(ReviewRating rating) {
    switch (rating) {
    case ReviewRating::again:
        return QStringLiteral("Non ricordavo la risposta");
    case ReviewRating::hard:
        return QStringLiteral("Corretta, con molto sforzo");
    case ReviewRating::good:
        return QStringLiteral("Corretta, con sicurezza");
    case ReviewRating::easy:
        return QStringLiteral("Corretta e immediata");
    }
    Q_UNREACHABLE();
}

std::optional<ReviewRating> reviewRatingFromRawValue(long long value) {
    // Ratings run from 1 (again) to 4 (easy); 0 and 5 give nothing.
    if (value < 1 || value > 4)
        return std::nullopt;
    return static_cast<ReviewRating>(value);
}

// Each list is checked on its own, so a deck and a note sharing an identifier does not fail this.
bool hasUniqueIdentifiers(const LibrarySnapshot& snapshot) {
    return hasUniqueIdentifiers(snapshot.decks) && hasUniqueIdentifiers(snapshot.notes) &&
           hasUniqueIdentifiers(snapshot.cards) && hasUniqueIdentifiers(snapshot.reviews);
}

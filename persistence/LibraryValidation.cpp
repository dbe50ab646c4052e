/*
 * Checks library records before they are stored, throwing QuendaError::invalidContent with an
 * Italian message at the first rule that fails. The record checks build on one another: cards runs
 * memory on every card, review runs it on both states, and snapshot runs all of them over a whole
 * library. Snapshot then checks the references between records: notes to decks, cards to notes and
 * reviews to cards. The order of the checks decides which message a caller sees when several rules
 * fail.
 */
#include "persistence/LibraryValidation.h"

#include "core/MediaIdentifier.h"
#include "core/QuendaError.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace {

// Every refused rule ends here, so no check goes on after its first failure.
[[noreturn]] void refuse(const char16_t* message) {
    throw QuendaError::invalidContent(QString::fromUtf16(message));
}

void requireStorableDate(Instant date) {
    if (!date.isStorable())
        refuse(u"Una data non è valida.");
}

// NaN and infinities fail isfinite, so a NaN stability is refused here instead of slipping through
// the comparison with zero.
bool isNonNegativeFinite(double value) {
    return std::isfinite(value) && value >= 0;
}

void requireMatchingDocument(const std::optional<RichTextDocument>& document, const QString& text) {
    validateMatchingDocument(document, text,
                             QStringLiteral("Il testo della carta non corrisponde al suo documento formattato."));
}

} // namespace

namespace LibraryValidation {

void deck(const Deck& deck) {
    if (deck.name.trimmed().isEmpty())
        refuse(u"Dai un nome al mazzo.");
    requireStorableDate(deck.createdAt);
    requireStorableDate(deck.updatedAt);
}

void note(const Note& note) {
    if (note.front.trimmed().isEmpty())
        refuse(u"Scrivi il contenuto della domanda.");
    if (note.kind != NoteKind::cloze && note.back.trimmed().isEmpty())
        refuse(u"Scrivi una risposta per la carta.");
    if (note.imageID && !MediaIdentifier::isValid(*note.imageID))
        refuse(u"Il riferimento all’immagine non è valido.");
    requireMatchingDocument(note.frontDocument, note.front);
    requireMatchingDocument(note.backDocument, note.back);
    requireStorableDate(note.createdAt);
    requireStorableDate(note.updatedAt);
}

void memory(const MemoryState& state) {
    // Lapses may not exceed reps: reps 3 with lapses 4 is refused.
    const bool inRange = isNonNegativeFinite(state.stability) && isNonNegativeFinite(state.difficulty) &&
                         state.difficulty <= 10 && isNonNegativeFinite(state.elapsedDays) &&
                         isNonNegativeFinite(state.scheduledDays) && state.learningSteps >= 0 && state.reps >= 0 &&
                         state.lapses >= 0 && state.lapses <= state.reps;
    if (!inRange)
        refuse(u"Lo stato di ripasso contiene valori non validi.");
    requireStorableDate(state.due);
    if (state.lastReview)
        requireStorableDate(*state.lastReview);
    // A new card needs no history; any other stage needs a last review, at least one rep, positive
    // stability and a difficulty of at least 1.
    if (state.stage == MemoryStage::new_)
        return;
    if (!state.lastReview || state.reps <= 0 || state.stability <= 0 || state.difficulty < 1)
        refuse(u"La cronologia di una carta è incompleta.");
}

void cards(const QList<Flashcard>& cards, const Note& note) {
    // A duplicate ordinal shrinks the set below the list: ordinals 0, 1, 1 give a set of 2 against
    // 3 cards. An empty list is refused as well.
    QSet<std::int64_t> ordinals;
    for (const Flashcard& card : cards)
        ordinals.insert(card.ordinal);
    if (cards.isEmpty() || !hasUniqueIdentifiers(cards) || ordinals.size() != cards.size())
        refuse(u"Le carte generate sono mancanti o duplicate.");
    for (const Flashcard& card : cards) {
        if (card.noteID != note.id || card.deckID != note.deckID || card.ordinal < 0)
            refuse(u"Una carta non appartiene alla nota o al mazzo indicato.");
        memory(card.memory);
    }
}

void review(const ReviewEvent& event) {
    requireStorableDate(event.reviewedAt);
    if (event.undoneAt)
        requireStorableDate(*event.undoneAt);
    memory(event.before);
    memory(event.after);
    if (event.algorithm.isEmpty() || !StudyPreferences::isRetentionInRange(event.retention))
        refuse(u"I parametri del ripasso non sono validi.");
}

bool arePreferencesValid(const StudyPreferences& preferences) {
    return preferences.isDailyNewLimitInRange() && StudyPreferences::isRetentionInRange(preferences.desiredRetention);
}

// The order of the checks is preferences, then duplicate identifiers, decks, notes with their
// cards, cards without a note, and finally reviews.
void snapshot(const LibrarySnapshot& snapshot) {
    if (!arePreferencesValid(snapshot.preferences))
        refuse(u"Le impostazioni di ripasso non sono valide.");
    if (!hasUniqueIdentifiers(snapshot))
        refuse(u"Il file contiene identificativi duplicati.");

    QSet<Uuid> deckIDs;
    for (const Deck& each : snapshot.decks) {
        deck(each);
        deckIDs.insert(each.id);
    }

    // The cards of each note, in snapshot order.
    QHash<Uuid, QList<Flashcard>> cardsByNote;
    for (const Flashcard& card : snapshot.cards)
        cardsByNote[card.noteID].append(card);
    QSet<Uuid> noteIDs;
    for (const Note& each : snapshot.notes) {
        note(each);
        if (!deckIDs.contains(each.deckID))
            refuse(u"Il mazzo di una nota non è presente nel file.");
        // value() gives an empty list for a note that has no cards, and cards() refuses an empty
        // list.
        cards(cardsByNote.value(each.id), each);
        noteIDs.insert(each.id);
    }

    QSet<Uuid> cardIDs;
    // A card whose note is missing sits in a group that no note looks up, so only this second pass
    // catches it.
    for (const Flashcard& card : snapshot.cards) {
        if (!noteIDs.contains(card.noteID))
            refuse(u"La nota di una carta non è presente nel file.");
        cardIDs.insert(card.id);
    }

    for (const ReviewEvent& event : snapshot.reviews) {
        review(event);
        if (!cardIDs.contains(event.cardID))
            refuse(u"La carta di un ripasso non è presente nel file.");
    }
}

} // namespace LibraryValidation

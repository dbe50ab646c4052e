/*
 * Backs the library repository with one SQLiteDatabase. Each public method submits one access to
 * the database's serial worker and returns its future. Input checks run inside the access but
 * before the transaction, so a rejected input reaches the caller through the future. The stores go
 * through the LibraryStorage helpers inside a single transaction, so a refusal thrown partway
 * rolls back every row already written. Both constructors block on the library migration, so every
 * later access finds the schema in place.
 */
#include "persistence/SQLiteLibraryRepository.h"

#include "core/RecordJson.h"
#include "persistence/LibraryStorage.h"
#include "persistence/LibraryValidation.h"

#include <QHash>
#include <QSet>

using namespace LibraryStorage;

namespace {

// Being [[noreturn]], it can close any guard branch. The exception is QuendaError::invalidContent
// carrying the given text.
[[noreturn]] void refuse(const char16_t* message) {
    throw QuendaError::invalidContent(QString::fromUtf16(message));
}

// A disabled InMemory means no path was chosen, and it is refused rather than opening a throwaway
// database.
SQLiteDatabase::InMemory requireInMemory(SQLiteLibraryRepository::InMemory inMemory) {
    if (!inMemory.enabled)
        refuse(u"Specifica un percorso per salvare la libreria.");
    return {};
}

void replaceLibrary(const LibrarySnapshot& snapshot, SQLiteConnection& db) {
    db.execute("DELETE FROM decks"); // notes, cards and reviews follow by cascade; metadata stays
    // Decks go first, then notes, then cards and reviews, so each row finds its parent already
    // stored.
    for (const Deck& deck : snapshot.decks)
        save(deck, db);
    for (const Note& note : snapshot.notes)
        save(note, db);
    for (const Flashcard& card : snapshot.cards)
        save(card, db);
    for (const ReviewEvent& review : snapshot.reviews)
        insert(review, db);
    // The snapshot's libraryID and preferences replace the stored ones. The merge path leaves them
    // untouched.
    setMetadata(snapshot.libraryID, "libraryID", db);
    setMetadata(snapshot.preferences, "preferences", db);
}

/// Adds what the library lacks: stored decks and notes win over the snapshot's, the cards of new notes
/// start fresh at `now`, reviews and metadata are left out.
void mergeLibrary(const LibrarySnapshot& snapshot, Instant now, SQLiteConnection& db) {
    for (const Deck& deck : snapshot.decks) {
        if (!exists(deck.id, "decks", db))
            save(deck, db);
    }
    // Only cards of notes added by this import are taken. A card of a note that was already stored
    // is skipped even when that card is absent, so stored notes keep their cards unchanged.
    QSet<Uuid> addedNotes;
    for (const Note& note : snapshot.notes) {
        if (exists(note.id, "notes", db))
            continue;
        save(note, db);
        addedNotes.insert(note.id);
    }
    for (const Flashcard& card : snapshot.cards) {
        if (!addedNotes.contains(card.noteID))
            continue;
        // The whole import fails here, and the decks and notes added before it are rolled back
        // with the transaction.
        if (exists(card.id, "cards", db))
            refuse(u"Una carta importata usa un identificativo già presente.");
        Flashcard fresh = card;
        fresh.memory = MemoryState::newCard(now);
        fresh.isSuspended = false;
        save(fresh, db);
    }
}

} // namespace

SQLiteLibraryRepository::SQLiteLibraryRepository(const QString& path, SQLiteOpenOptions options)
    : m_database(path, options) {
    m_database.migrate({libraryMigration()});
}

// `requireInMemory` runs in the member initializer, so a refused InMemory throws before any
// database is opened.
SQLiteLibraryRepository::SQLiteLibraryRepository(InMemory inMemory) : m_database(requireInMemory(inMemory)) {
    m_database.migrate({libraryMigration()});
}

QFuture<LibrarySnapshot> SQLiteLibraryRepository::load() {
    return m_database.read([](SQLiteConnection& db) { return LibraryStorage::load(db); });
}

QFuture<void> SQLiteLibraryRepository::saveDeck(const Deck& deck) {
    return m_database.access([deck](SQLiteConnection& db) {
        // Throwing here stores the error in the future and never opens a transaction.
        LibraryValidation::deck(deck);
        db.transaction([&] { save(deck, db); });
    });
}

// Incoming cards are matched to stored ones by ordinal. For example, stored 0→A and 1→B with
// incoming 0→X and 2→Y: X takes A's id, memory and suspension. Y must carry an id no card already
// uses. B is in neither, so it is deleted.
QFuture<void> SQLiteLibraryRepository::saveNote(const Note& note, const QList<Flashcard>& cards) {
    return m_database.access([note, cards](SQLiteConnection& db) {
        LibraryValidation::note(note);
        LibraryValidation::cards(cards, note);
        db.transaction([&] {
            // A note whose deck is absent fails with missingRecord before any card is touched.
            if (!exists(note.deckID, "decks", db))
                throw QuendaError::missingRecord();
            QHash<std::int64_t, Flashcard> storedByOrdinal;
            const QList<Flashcard> stored = LibraryStorage::cards(note.id, db);
            for (const Flashcard& card : stored)
                storedByOrdinal.insert(card.ordinal, card);

            // A surviving ordinal keeps the stored card's identity, progress and suspension.
            QList<Flashcard> final;
            final.reserve(cards.size());
            QSet<Uuid> finalIDs;
            for (Flashcard card : cards) {
                if (const auto match = storedByOrdinal.constFind(card.ordinal); match != storedByOrdinal.cend()) {
                    card.id = match->id;
                    card.memory = match->memory;
                    card.isSuspended = match->isSuspended;
                } else if (exists(card.id, "cards", db)) {
                    refuse(u"L’identificativo di una carta è già utilizzato.");
                }
                finalIDs.insert(card.id);
                final.append(card);
            }
            // Cards whose ordinal vanished are removed before the note and its cards are saved.
            for (const Flashcard& card : stored) {
                if (!finalIDs.contains(card.id))
                    db.execute("DELETE FROM cards WHERE id = ?", {idValue(card.id)});
            }
            save(note, db);
            for (const Flashcard& card : final)
                save(card, db);
        });
    });
}

QFuture<void> SQLiteLibraryRepository::deleteDeck(const Uuid& id) {
    return m_database.write(
        [id](SQLiteConnection& db) { db.execute("DELETE FROM decks WHERE id = ?", {idValue(id)}); });
}

QFuture<void> SQLiteLibraryRepository::deleteNote(const Uuid& id) {
    return m_database.write(
        [id](SQLiteConnection& db) { db.execute("DELETE FROM notes WHERE id = ?", {idValue(id)}); });
}

QFuture<void> SQLiteLibraryRepository::setSuspended(const QList<Uuid>& cardIDs, bool suspended) {
    return m_database.write([cardIDs, suspended](SQLiteConnection& db) {
        // Repeated ids are handled once. A missing id throws and rolls back every card already
        // changed, so either all listed cards change or none do.
        QSet<Uuid> done;
        for (const Uuid& id : cardIDs) {
            if (done.contains(id))
                continue;
            done.insert(id);
            std::optional<Flashcard> stored = card(id, db);
            if (!stored)
                throw QuendaError::missingRecord();
            stored->isSuspended = suspended;
            save(*stored, db);
        }
    });
}

// The review is accepted only when the card's stored memory still equals `event.before`. This
// catches a card that changed after the review was opened.
QFuture<void> SQLiteLibraryRepository::recordReview(const ReviewEvent& event) {
    return m_database.access([event](SQLiteConnection& db) {
        LibraryValidation::review(event);
        if (event.undoneAt)
            refuse(u"Non è possibile registrare un ripasso già annullato.");
        db.transaction([&] {
            std::optional<Flashcard> stored = card(event.cardID, db);
            if (!stored)
                throw QuendaError::missingRecord();
            if (stored->memory != event.before)
                refuse(u"La carta è cambiata. Riapri il ripasso prima di continuare.");
            if (stored->isSuspended)
                refuse(u"Questa carta è sospesa dal ripasso.");
            // Recording the same event twice is refused instead of inserting a second row.
            if (exists(event.id, "reviews", db))
                refuse(u"Questo ripasso è già stato registrato.");
            // The review row is inserted and the card is saved with `event.after` in the same
            // transaction.
            stored->memory = event.after;
            insert(event, db);
            save(*stored, db);
        });
    });
}

// Undoes the newest review not yet undone, chosen by rowid (insertion order) rather than by date.
// Each call goes one review further back. With no such review it returns nullopt.
QFuture<std::optional<ReviewEvent>> SQLiteLibraryRepository::undoLastReview(Instant now) {
    return m_database.access([now](SQLiteConnection& db) -> std::optional<ReviewEvent> {
        if (!now.isStorable())
            refuse(u"Una data non è valida.");
        return db.transaction([&]() -> std::optional<ReviewEvent> {
            const std::optional<QByteArray> json =
                db.blob("SELECT payload FROM reviews WHERE undoneAt IS NULL ORDER BY rowid DESC LIMIT 1");
            if (!json)
                return std::nullopt;
            ReviewEvent review = RecordJson::decode<ReviewEvent>(*json, JsonForm::database);
            std::optional<Flashcard> stored = card(review.cardID, db);
            // The card must still hold `review.after`. Any later change, such as a newer review
            // that was recorded and undone differently, blocks the undo.
            if (!stored || stored->memory != review.after)
                refuse(u"Il ripasso non può essere annullato perché la carta è cambiata.");
            stored->memory = review.before;
            review.undoneAt = now;
            save(*stored, db);
            // Both the undoneAt column and the JSON payload are rewritten, so the query at the top
            // skips this row next time and a decoded payload shows the undo date.
            db.execute("UPDATE reviews SET undoneAt = ?, payload = ? WHERE id = ?",
                       {dateValue(now), SQLiteValue::blob(RecordJson::encode(review, JsonForm::database)),
                        idValue(review.id)});
            return review;
        });
    });
}

// This validator returns a bool instead of throwing, hence the explicit refusal.
QFuture<void> SQLiteLibraryRepository::savePreferences(const StudyPreferences& preferences) {
    return m_database.access([preferences](SQLiteConnection& db) {
        if (!LibraryValidation::arePreferencesValid(preferences))
            refuse(u"Le impostazioni di ripasso non sono valide.");
        db.transaction([&] { setMetadata(preferences, "preferences", db); });
    });
}

// Validation runs before the transaction. Replace or merge then runs as one transaction, so a
// failed import leaves the library as it was.
QFuture<void> SQLiteLibraryRepository::importLibrary(const LibrarySnapshot& snapshot, bool replace, Instant now) {
    return m_database.access([snapshot, replace, now](SQLiteConnection& db) {
        LibraryValidation::snapshot(snapshot);
        db.transaction([&] {
            if (replace)
                replaceLibrary(snapshot, db);
            else
                mergeLibrary(snapshot, now, db);
        });
    });
}

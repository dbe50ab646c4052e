// Runs random repository operations on a library file until it is killed. The durability test kills it
// at random moments and checks the file afterwards.
//
// Usage: quenda_store_crash_child <library file> <seed>
//
// Every operation prints "begin <op> <args>" before it is issued and "done <op> <args>" once its future
// has completed, each line flushed, so the parent knows what was confirmed and what may be in flight.
// Operations:
//   deck <deckID>                    a new deck
//   note <noteID>                    a new reversed note (two cards) in some deck
//   import <deckID>                  a merging import of a new deck with three notes
//   review <reviewID> <noteID>       a review of a card of that note
//   undo <reviewID|-> <noteID|->     undo of the last standing review
//   suspend <0|1> <noteID>           both cards of the note suspended or resumed
//   delete <noteID>                  deletion of a note (never one of an imported deck)

#include "persistence/SQLiteLibraryRepository.h"

#include <QString>

#include <cstdio>
#include <random>

namespace {

// Writes one line and flushes it at once. When stdout is a pipe, stdio buffers output, so a line
// left unflushed would be lost when the parent kills the process. The parent would then believe
// the operation never began or never finished.
void say(const char* phase, const QString& text) {
    std::printf("%s %s\n", phase, text.toUtf8().constData());
    std::fflush(stdout);
}

// Every timestamp the driver sets is this fixed instant or an offset from it. Stored dates
// therefore depend only on the seed's choices and never on the wall clock.
Instant now() {
    return Instant::fromUnixSeconds(1'700'000'000.0);
}

// Chooses and performs one repository operation per step from the snapshot it is given. All
// randomness comes from one Mersenne Twister seeded from the command line, so a seed replays the
// same sequence of choices for the same snapshots.
class Driver {
public:
    Driver(SQLiteLibraryRepository& repository, unsigned seed) : m_repository(repository), m_random(seed) {}

    // The roll is in 0..99 and each branch is tested in order. An empty library always gets a
    // deck, and fewer than four notes always gets a note. After that, 30..35 imports, 36..74
    // reviews, 75..84 undoes, 85..92 suspends and 93..99 deletes. For example, a roll of 40 with
    // ten notes is a review. The two guards ensure that suspend and the other branches never see
    // an empty deck or note list.
    void step(const LibrarySnapshot& library) {
        const int dice = pick(100);
        if (library.decks.isEmpty() || dice < 5)
            addDeck();
        else if (library.notes.size() < 4 || dice < 30)
            addNote(library);
        else if (dice < 36)
            importDeck();
        else if (dice < 75)
            review(library);
        else if (dice < 85)
            undo(library);
        else if (dice < 93)
            suspend(library);
        else
            deleteNote(library);
    }

private:
    // Uniform in [0, bound - 1]. The bound must be at least 1, because pick(1) always gives 0.
    int pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }

    // Returns a reference into the list, so the list must be non-empty and must outlive the use.
    // Every caller checks emptiness first, or relies on the guards in step.
    template <typename T> const T& any(const QList<T>& list) { return list[pick(int(list.size()))]; }

    // The gap between "begin" and "done" is the window in which a kill leaves the operation
    // unconfirmed. The future is only waited on here; its result is not read.
    template <typename T> void run(const QString& text, QFuture<T> future) {
        say("begin", text);
        future.waitForFinished();
        say("done", text);
    }

    // Each deck gets a fresh random id. The name matters: addNote uses the "Import" prefix to tell
    // imported decks from the driver's own.
    Deck makeDeck(const QString& name) {
        return Deck{.id = Uuid::createRandom(),
                    .name = name,
                    .subtitle = {},
                    .symbol = QStringLiteral("book"),
                    .colorHex = QStringLiteral("4F5FE7"),
                    .createdAt = now(),
                    .updatedAt = now()};
    }

    // Builds a reversed note with one new card per side. The front carries a number in 0..999 and
    // updatedAt is shifted by 0..999 seconds, so notes differ in content and update time even
    // though they share a creation instant.
    std::pair<Note, QList<Flashcard>> makeNote(const Uuid& deckID, const QStringList& tags) {
        const Note note{.id = Uuid::createRandom(),
                        .deckID = deckID,
                        .kind = NoteKind::reversed,
                        .front = QStringLiteral("Domanda %1").arg(pick(1000)),
                        .back = QStringLiteral("Risposta"),
                        .tags = tags,
                        .createdAt = now(),
                        .updatedAt = now().addingSeconds(pick(1000))};
        QList<Flashcard> cards;
        // Ordinals 0 and 1 give the two directions of a reversed note. The int64 type matches the
        // Flashcard field.
        for (std::int64_t ordinal : {0, 1})
            cards.append(Flashcard{.id = Uuid::createRandom(),
                                   .noteID = note.id,
                                   .deckID = deckID,
                                   .ordinal = ordinal,
                                   .memory = MemoryState::newCard(now()),
                                   .isSuspended = false});
        return {note, cards};
    }

    void addDeck() {
        const Deck deck = makeDeck(QStringLiteral("Mazzo"));
        run(QStringLiteral("deck %1").arg(deck.id.toString()), m_repository.saveDeck(deck));
    }

    // Notes are only added to decks the driver created itself, so an imported deck keeps exactly
    // its three notes. If only imported decks exist, the step becomes a new deck instead.
    void addNote(const LibrarySnapshot& library) {
        QList<Deck> ownDecks;
        for (const Deck& deck : library.decks)
            if (!deck.name.startsWith(QLatin1String("Import")))
                ownDecks.append(deck);
        if (ownDecks.isEmpty())
            return addDeck();
        const auto [note, cards] = makeNote(any(ownDecks).id, {});
        run(QStringLiteral("note %1").arg(note.id.toString()), m_repository.saveNote(note, cards));
    }

    // Builds a separate snapshot with its own library id, one deck named "Import" and three notes
    // tagged "import", six cards in total. The false flag gives the merging import listed in the
    // header, and the tag is what deleteNote checks to leave these notes alone.
    void importDeck() {
        LibrarySnapshot snapshot{.libraryID = Uuid::createRandom()};
        snapshot.decks.append(makeDeck(QStringLiteral("Import")));
        for (int i = 0; i < 3; ++i) {
            const auto [note, cards] = makeNote(snapshot.decks[0].id, {QStringLiteral("import")});
            snapshot.notes.append(note);
            snapshot.cards += cards;
        }
        run(QStringLiteral("import %1").arg(snapshot.decks[0].id.toString()),
            m_repository.importLibrary(snapshot, false, now()));
    }

    // Reviews one random unsuspended card. If every card is suspended, the step adds a note
    // instead, so each step still issues exactly one operation.
    void review(const LibrarySnapshot& library) {
        QList<Flashcard> candidates;
        for (const Flashcard& card : library.cards)
            if (!card.isSuspended)
                candidates.append(card);
        if (candidates.isEmpty())
            return addNote(library);
        const Flashcard& card = any(candidates);
        // The review happens 0 to about 14,286 seconds (99,999 / 7) after the card was due, so
        // reviews land at varied moments.
        const Instant reviewedAt = card.memory.due.addingSeconds(pick(100'000) / 7.0);
        // New memory state: due 1 to 30 days later, stability between 0.5 and about 77.35,
        // difficulty 1.0 to 9.9, elapsedDays up to about 6.33. Reps grows by one and lapses stays,
        // so the state remains consistent with the card's history.
        MemoryState after{.due = reviewedAt.addingSeconds(86400.0 * (1 + pick(30))),
                          .stability = 0.5 + pick(1000) / 13.0,
                          .difficulty = 1 + pick(90) / 10.0,
                          .elapsedDays = pick(20) / 3.0,
                          .scheduledDays = double(1 + pick(30)),
                          .learningSteps = 0,
                          .reps = card.memory.reps + 1,
                          .lapses = card.memory.lapses,
                          .stage = MemoryStage::review,
                          .lastReview = reviewedAt};
        const ReviewEvent event{.id = Uuid::createRandom(),
                                .cardID = card.id,
                                .reviewedAt = reviewedAt,
                                .rating = ReviewRating::good,
                                .before = card.memory,
                                .after = after,
                                .algorithm = QStringLiteral("fsrs-6-default-v1"),
                                .retention = 0.9};
        run(QStringLiteral("review %1 %2").arg(event.id.toString(), card.noteID.toString()),
            m_repository.recordReview(event));
    }

    // "begin" is printed before the call because the undone review is only known once the call
    // returns. The "done" line then names it, or prints "- -" when nothing was left to undo.
    void undo(const LibrarySnapshot& library) {
        say("begin", QStringLiteral("undo"));
        const std::optional<ReviewEvent> undone = m_repository.undoLastReview(now()).result();
        if (!undone)
            return say("done", QStringLiteral("undo - -"));
        // The note is found through the snapshot taken before this step. noteID is left empty if
        // no card there matches the undone review's card.
        QString noteID;
        for (const Flashcard& card : library.cards)
            if (card.id == undone->cardID)
                noteID = card.noteID.toString();
        say("done", QStringLiteral("undo %1 %2").arg(undone->id.toString(), noteID));
    }

    // Suspends or resumes, with even odds, every card belonging to one random note. Notes made
    // here always have two cards. step's guard ensures library.notes is non-empty.
    void suspend(const LibrarySnapshot& library) {
        const Note& note = any(library.notes);
        QList<Uuid> cardIDs;
        for (const Flashcard& card : library.cards)
            if (card.noteID == note.id)
                cardIDs.append(card.id);
        const bool suspended = pick(2) == 0;
        run(QStringLiteral("suspend %1 %2").arg(suspended ? 1 : 0).arg(note.id.toString()),
            m_repository.setSuspended(cardIDs, suspended));
    }

    // Notes tagged "import" are excluded, so imported decks keep all three notes. With no own
    // notes, the step adds one instead.
    void deleteNote(const LibrarySnapshot& library) {
        QList<Note> own;
        for (const Note& note : library.notes)
            if (!note.tags.contains(QLatin1String("import")))
                own.append(note);
        if (own.isEmpty())
            return addNote(library);
        const Uuid id = any(own).id;
        run(QStringLiteral("delete %1").arg(id.toString()), m_repository.deleteNote(id));
    }

    SQLiteLibraryRepository& m_repository;
    std::mt19937 m_random;
};

} // namespace

// Exits with 2 on wrong usage and with 1 on any exception. Otherwise it loops until killed.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <library file> <seed>\n", argv[0]);
        return 2;
    }
    try {
        // "ready" is printed only after the repository has opened the file, so the parent knows
        // when kills start to test the stored data rather than start-up.
        SQLiteLibraryRepository repository(QString::fromLocal8Bit(argv[1]));
        say("ready", QString());
        // strtoul yields 0 for a seed that is not a number.
        Driver driver(repository, unsigned(std::strtoul(argv[2], nullptr, 10)));
        // Each step reloads the whole library, so every choice is based on what is actually
        // stored, including the effects of the previous operation.
        for (;;)
            driver.step(repository.load().result());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

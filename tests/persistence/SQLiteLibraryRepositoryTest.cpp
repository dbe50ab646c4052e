/*
 * Exercises SQLiteLibraryRepository on an in-memory database, where every test starts from one
 * deck and one basic note with its single card, saved in SetUp. Repository calls return futures
 * that the tests await. A refused call must throw the expected QuendaError and leave the whole
 * reloaded snapshot equal to the one taken just before it. The tests cover decks, notes, deletes,
 * suspension, recording and undoing reviews, preference ranges, replacing and merging imports, and
 * writes from several threads. A few tests reach past the repository through database() to read a
 * column, overwrite a row or plant a trigger.
 */
#include "persistence/SQLiteLibraryRepository.h"
#include "persistence/LibraryStorage.h"

#include "LibraryFixtures.h"
#include "support/Futures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <limits>
#include <thread>

using namespace Fixtures;

namespace {

// Only a QuendaError is caught and compared; any other exception type escapes this helper and ends
// the test. A call that succeeds is logged as a non-fatal failure naming the expected error.
template <typename T> void expectRefusal(QFuture<T> future, const QuendaError& expected) {
    try {
        await(future);
        ADD_FAILURE() << "succeeded, expected " << expected.what();
    } catch (const QuendaError& error) {
        EXPECT_EQ(error, expected);
    }
}

// The literal is compared, through the error's equality, with what the repository throws, so it
// must match that wording exactly, including the typographic apostrophe used in some messages.
QuendaError invalid(const char16_t* message) {
    return QuendaError::invalidContent(QString::fromUtf16(message));
}

class SQLiteLibraryRepositoryTest : public ::testing::Test {
protected:
    // The deck is saved before the note because a note whose deck is absent is refused with
    // missingRecord (see the "deck deleted meanwhile" case).
    void SetUp() override {
        await(repository.saveDeck(deck()));
        await(repository.saveNote(basic, {basicCard}));
    }

    // Each call reloads the full snapshot, so values read before a change stay as they were.
    LibrarySnapshot library() { return await(repository.load()); }

    /// Runs `change`, expects it refused with `expected`, and the library unchanged.
    template <typename T>
    void expectRefusedWithoutChange(std::function<QFuture<T>()> change, const QuendaError& expected) {
        // The snapshot covers decks, notes, cards, reviews and preferences, so comparing it
        // catches a partial write in any table.
        const LibrarySnapshot before = library();
        expectRefusal(change(), expected);
        EXPECT_EQ(library(), before);
    }

    // Linear scan of a fresh load; nullopt means the card is not stored, which the tests use to
    // check that a card was dropped or never inserted.
    std::optional<Flashcard> stored(const Uuid& cardID) {
        for (const Flashcard& c : library().cards)
            if (c.id == cardID)
                return c;
        return std::nullopt;
    }

    // GoogleTest builds a new fixture for each test, so every test gets its own empty in-memory
    // database.
    SQLiteLibraryRepository repository{SQLiteLibraryRepository::InMemory{}};
    const Note basic = note();
    const Flashcard basicCard = card(basic);
};

} // namespace

// The first save reuses deck()'s identifier and overwrites it; the second creates a new deck. A
// name of only spaces counts as missing.
TEST_F(SQLiteLibraryRepositoryTest, SaveDeckCreatesAndOverwritesAfterValidation) {
    Deck renamed = deck();
    renamed.name = QStringLiteral("Geografia");
    await(repository.saveDeck(renamed));
    await(repository.saveDeck(deck(1)));
    EXPECT_EQ(library().decks, (QList<Deck>{renamed, deck(1)}));
    renamed.name = QStringLiteral("  ");
    expectRefusedWithoutChange<void>([&] { return repository.saveDeck(renamed); }, invalid(u"Dai un nome al mazzo."));
}

TEST_F(SQLiteLibraryRepositoryTest, SaveNoteKeepsProgressOfSurvivingOrdinalsAndDropsTheOthers) {
    Note reversed = note(1);
    reversed.kind = NoteKind::reversed;
    const Flashcard first = card(reversed, 0, 40);
    const Flashcard second = card(reversed, 1, 40);
    await(repository.saveNote(reversed, {first, second}));
    const ReviewEvent firstReview = review(first, 1);
    const ReviewEvent secondReview = review(second, 2);
    await(repository.recordReview(firstReview));
    await(repository.recordReview(secondReview));
    // The first card now carries both a review and the suspended flag, which the edit below must
    // keep.
    await(repository.setSuspended({first.id}, true));

    // Edited back to one card, passed with a fresh identifier and fresh memory.
    Note edited = reversed;
    // Going from reversed to basic leaves only ordinal 0, so ordinal 1 and its review must go.
    edited.kind = NoteKind::basic;
    edited.back = QStringLiteral("Nuova risposta");
    // The passed card has ordinal 0 but a new identifier; the stored ordinal-0 card keeps its
    // identifier, memory and suspension, and the passed one is not inserted.
    Flashcard fresh = card(edited, 0, 90);
    await(repository.saveNote(edited, {fresh}));

    const LibrarySnapshot after = library();
    Flashcard kept = first;
    kept.memory = firstReview.after;
    kept.isSuspended = true;
    EXPECT_EQ(stored(first.id), kept);
    EXPECT_EQ(stored(second.id), std::nullopt);
    EXPECT_EQ(stored(fresh.id), std::nullopt);
    // Only the review of the surviving card remains; the dropped card's review went with it.
    EXPECT_EQ(after.reviews, QList<ReviewEvent>{firstReview});
    EXPECT_TRUE(after.notes.contains(edited));
}

TEST_F(SQLiteLibraryRepositoryTest, SaveNoteInsertsNewOrdinalsAsGivenAndMovesCardsWithTheirNote) {
    await(repository.saveDeck(deck(1)));
    Note moved = basic;
    moved.deckID = deck(1).id;
    moved.kind = NoteKind::reversed;
    // Keeping basicCard's identifier matches it to the stored ordinal 0; only its deck changes,
    // following the note.
    Flashcard zero = basicCard;
    zero.deckID = moved.deckID;
    // The new ordinal 1 is stored with the memory given here, not reset to a new card's memory.
    Flashcard one = card(moved, 1, 50);
    one.memory = reviewedMemory();
    await(repository.saveNote(moved, {zero, one}));
    EXPECT_EQ(library().cards, (QList<Flashcard>{zero, one}));
}

TEST_F(SQLiteLibraryRepositoryTest, SaveNoteRefusals) {
    Note other = note(1);
    Flashcard collides = card(other, 0, 60);
    collides.id = basicCard.id; // a new ordinal of `other` using the identifier of another note's card
    // This deck identifier is never saved.
    Note orphan = note(2, id(0xD0, 9));
    Note blank = note(3);
    blank.front.clear();
    Note single = note(4);
    struct Case {
        const char* name;
        Note note;
        QList<Flashcard> cards;
        QuendaError expected;
    };
    const Case cases[] = {
        {"identifier in use", other, {collides}, invalid(u"L’identificativo di una carta è già utilizzato.")},
        {"deck deleted meanwhile", orphan, {card(orphan, 0, 70)}, QuendaError::missingRecord()},
        {"note invalid", blank, {card(blank, 0, 80)}, invalid(u"Scrivi il contenuto della domanda.")},
        {"no cards", single, {}, invalid(u"Le carte generate sono mancanti o duplicate.")},
    };
    // The cases run one after another on the same repository; since each is refused, each starts
    // from the SetUp state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefusedWithoutChange<void>([&] { return repository.saveNote(c.note, c.cards); }, c.expected);
    }
}

TEST_F(SQLiteLibraryRepositoryTest, DeletesCascadeAndIgnoreUnknownIdentifiers) {
    await(repository.recordReview(review(basicCard)));
    // Unknown identifiers succeed as no-ops instead of failing, and the stored review survives
    // them.
    await(repository.deleteNote(id(0xA0, 77)));
    await(repository.deleteDeck(id(0xD0, 77)));
    EXPECT_EQ(library().reviews.size(), 1);
    // Deleting the note removes its card and review but leaves the deck.
    await(repository.deleteNote(basic.id));
    LibrarySnapshot after = library();
    EXPECT_TRUE(after.notes.isEmpty() && after.cards.isEmpty() && after.reviews.isEmpty());
    EXPECT_EQ(after.decks.size(), 1);

    await(repository.saveNote(basic, {basicCard}));
    // Deleting a deck removes its notes and cards too.
    await(repository.deleteDeck(deck().id));
    after = library();
    EXPECT_TRUE(after.decks.isEmpty() && after.notes.isEmpty() && after.cards.isEmpty());
}

TEST_F(SQLiteLibraryRepositoryTest, SetSuspendedIsAllOrNothing) {
    Note second = note(1);
    await(repository.saveNote(second, {card(second, 0, 5)}));
    expectRefusedWithoutChange<void>(
        [&] {
            // One unknown identifier fails the whole call, so basicCard stays unsuspended as well.
            return repository.setSuspended({basicCard.id, id(0xC0, 99)}, true);
        },
        QuendaError::missingRecord());
    // A repeated identifier in the list is accepted.
    await(repository.setSuspended({basicCard.id, card(second, 0, 5).id, basicCard.id}, true));
    for (const Flashcard& c : library().cards) {
        EXPECT_TRUE(c.isSuspended);
    }
    await(repository.setSuspended({basicCard.id}, false));
    EXPECT_FALSE(stored(basicCard.id)->isSuspended);
    // Resuming a card touches only the flag, not its memory.
    EXPECT_EQ(stored(basicCard.id)->memory, basicCard.memory);
    // An empty list succeeds.
    await(repository.setSuspended({}, true));
}

TEST_F(SQLiteLibraryRepositoryTest, RecordReviewStoresTheEventAndTheCardsNewMemory) {
    const ReviewEvent event = review(basicCard);
    await(repository.recordReview(event));
    const LibrarySnapshot after = library();
    EXPECT_EQ(after.reviews, QList<ReviewEvent>{event});
    EXPECT_EQ(stored(basicCard.id)->memory, event.after);
}

TEST_F(SQLiteLibraryRepositoryTest, RecordReviewRefusals) {
    const ReviewEvent event = review(basicCard);
    ReviewEvent undone = event;
    undone.undoneAt = at(1'700'000'600);
    // Note 5 and its card were never saved.
    ReviewEvent unknown = review(card(note(5), 0, 55), 5);
    ReviewEvent stale = event;
    // A fresh identifier ensures the refusal comes from the mismatched `before`, not from a reused
    // identifier.
    stale.id = id(0xE0, 6);
    stale.before.reps = 7;
    stale.before.lapses = 0;
    ReviewEvent badRetention = event;
    // A retention of 1 is out of range for a review event.
    badRetention.retention = 1;
    struct Case {
        const char* name;
        ReviewEvent event;
        QuendaError expected;
    };
    const Case cases[] = {
        {"invalid", badRetention, invalid(u"I parametri del ripasso non sono validi.")},
        {"already undone", undone, invalid(u"Non è possibile registrare un ripasso già annullato.")},
        {"unknown card", unknown, QuendaError::missingRecord()},
        {"stale before", stale, invalid(u"La carta è cambiata. Riapri il ripasso prima di continuare.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefusedWithoutChange<void>([&] { return repository.recordReview(c.event); }, c.expected);
    }

    // The same event twice: the card has moved on, which is what the second attempt reports.
    await(repository.recordReview(event));
    expectRefusedWithoutChange<void>([&] { return repository.recordReview(event); },
                                     invalid(u"La carta è cambiata. Riapri il ripasso prima di continuare."));
    // Undone, the card is back at `before`, and the identifier is what is refused.
    await(repository.undoLastReview(at(1'700'000'700)));
    expectRefusedWithoutChange<void>([&] { return repository.recordReview(event); },
                                     invalid(u"Questo ripasso è già stato registrato."));
    // A suspended card is refused even though `before` matches.
    await(repository.setSuspended({basicCard.id}, true));
    ReviewEvent fresh = event;
    // A new identifier and a matching `before` leave suspension as the only reason to refuse.
    fresh.id = id(0xE0, 9);
    expectRefusedWithoutChange<void>([&] { return repository.recordReview(fresh); },
                                     invalid(u"Questa carta è sospesa dal ripasso."));
}

// A stale event for a suspended card reports the change first: the screen that sent it is out of date.
TEST_F(SQLiteLibraryRepositoryTest, RecordReviewReportsAChangedCardBeforeASuspendedOne) {
    await(repository.setSuspended({basicCard.id}, true));
    ReviewEvent stale = review(basicCard);
    stale.before.reps = 7;
    expectRefusedWithoutChange<void>([&] { return repository.recordReview(stale); },
                                     invalid(u"La carta è cambiata. Riapri il ripasso prima di continuare."));
}

TEST_F(SQLiteLibraryRepositoryTest, UndoLastReviewWalksBackThroughStandingReviews) {
    // With no reviews, undo returns nullopt rather than failing.
    EXPECT_EQ(await(repository.undoLastReview(at(1'700'000'000))), std::nullopt);
    Note other = note(1);
    const Flashcard otherCard = card(other, 0, 3);
    await(repository.saveNote(other, {otherCard}));
    const ReviewEvent first = review(basicCard, 1);
    ReviewEvent second = review(otherCard, 2);
    await(repository.recordReview(first));
    await(repository.recordReview(second));

    // The most recent standing review is undone even though it is for a different card than the
    // earlier one.
    const std::optional<ReviewEvent> undone = await(repository.undoLastReview(at(1'700'001'000)));
    ReviewEvent expected = second;
    expected.undoneAt = at(1'700'001'000);
    EXPECT_EQ(undone, expected);
    EXPECT_EQ(stored(otherCard.id)->memory, otherCard.memory);
    // An undone review stays in the history, now carrying its undoneAt.
    EXPECT_EQ(library().reviews, (QList<ReviewEvent>{first, expected}));
    // undoneAt is stored as text of Unix seconds with one decimal, e.g. 1700001000 becomes
    // "1700001000.0".
    await(repository.database().read([&](SQLiteConnection& db) {
        EXPECT_EQ(db.blob("SELECT undoneAt FROM reviews WHERE id = ?", {LibraryStorage::idValue(second.id)}),
                  QByteArray::number(at(1'700'001'000).unixSeconds(), 'f', 1));
    }));

    // The already undone event is skipped, so the next undo reaches the earlier review on
    // basicCard.
    EXPECT_EQ(await(repository.undoLastReview(at(1'700'002'000)))->id, first.id);
    EXPECT_EQ(stored(basicCard.id)->memory, basicCard.memory);
    EXPECT_EQ(await(repository.undoLastReview(at(1'700'003'000))), std::nullopt);
}

TEST_F(SQLiteLibraryRepositoryTest, UndoLastReviewRefusesWhenTheCardHasChanged) {
    const ReviewEvent event = review(basicCard);
    await(repository.recordReview(event));
    // Overwrite the card's row with other progress, as another writer of the file could.
    await(repository.database().write([&](SQLiteConnection& db) {
        Flashcard changed = basicCard;
        changed.memory = reviewedMemory(1'800'000'000, 4);
        // LibraryStorage::save writes the row directly, bypassing the repository's checks.
        LibraryStorage::save(changed, db);
    }));
    expectRefusedWithoutChange<std::optional<ReviewEvent>>(
        [&] { return repository.undoLastReview(at(1'700'001'000)); },
        invalid(u"Il ripasso non può essere annullato perché la carta è cambiata."));
    // The card is still changed here, yet the date error is reported, so the date is checked
    // before the card is compared.
    expectRefusedWithoutChange<std::optional<ReviewEvent>>(
        [&] { return repository.undoLastReview(at(std::numeric_limits<double>::quiet_NaN())); },
        invalid(u"Una data non è valida."));
}

TEST_F(SQLiteLibraryRepositoryTest, SavePreferencesChecksTheRange) {
    // 1000 new cards a day and 0.8 retention are accepted; the loop below shows 1001 and -1, and
    // retentions of 1.0 and 0.0, refused.
    await(repository.savePreferences({.dailyNewLimit = 1000, .desiredRetention = 0.8}));
    EXPECT_EQ(library().preferences, (StudyPreferences{.dailyNewLimit = 1000, .desiredRetention = 0.8}));
    for (const StudyPreferences& wrong :
         {StudyPreferences{1001, 0.9}, StudyPreferences{-1, 0.9}, StudyPreferences{10, 1.0}, StudyPreferences{10, 0.0}})
        expectRefusedWithoutChange<void>([&] { return repository.savePreferences(wrong); },
                                         invalid(u"Le impostazioni di ripasso non sono valide."));
}

// What no backup package could hold is never stored: a retention outside 0.7 to 0.99, an undo dated
// outside the years 940 to 3000.
TEST_F(SQLiteLibraryRepositoryTest, RefusesRetentionsAndDatesNoBackupCouldHold) {
    for (double retention : {0.5, 1e-300, 0.995})
        expectRefusedWithoutChange<void>(
            [&] {
                return repository.savePreferences({10, retention});
            },
            invalid(u"Le impostazioni di ripasso non sono valide."));
    // A standing review is recorded first so that the refusal comes from the date, not from an
    // empty history.
    await(repository.recordReview(review(basicCard)));
    expectRefusedWithoutChange<std::optional<ReviewEvent>>(
        [&] { return repository.undoLastReview(at(32'535'216'000)); }, invalid(u"Una data non è valida."));
}

TEST_F(SQLiteLibraryRepositoryTest, ReplacingImportTakesTheSnapshotWhole) {
    LibrarySnapshot incoming = snapshot();
    incoming.reviews[0].undoneAt = at(1'700'000'900);
    incoming.cards[0].isSuspended = true;
    // This extra deck is absent from incoming, so the equality below also shows that a replacing
    // import drops existing data.
    await(repository.saveDeck(deck(7)));
    await(repository.importLibrary(incoming, true, Instant()));
    EXPECT_EQ(library(), incoming);
}

TEST_F(SQLiteLibraryRepositoryTest, AFailedReplacingImportLeavesTheOldLibrary) {
    await(repository.recordReview(review(basicCard)));
    // The trigger aborts any review insert whose identifier text starts with E0, so the
    // replacement fails partway, after its earlier writes.
    await(repository.database().write([](SQLiteConnection& db) {
        db.execute("CREATE TRIGGER refuse BEFORE INSERT ON reviews WHEN NEW.id LIKE 'E0%' "
                   "BEGIN SELECT RAISE(ABORT, 'inserimento rifiutato'); END");
    }));
    LibrarySnapshot incoming = snapshot();
    incoming.libraryID = id(0xF1);
    const LibrarySnapshot before = library();
    try {
        // SQLite's RAISE message comes back as a PlatformError, not a QuendaError.
        await(repository.importLibrary(incoming, true, Instant()));
        FAIL();
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("inserimento rifiutato"));
    }
    EXPECT_EQ(library(), before);
    expectRefusedWithoutChange<void>(
        [&] {
            // Invalid preferences are refused with a QuendaError before anything is written.
            LibrarySnapshot broken = incoming;
            broken.preferences.desiredRetention = 2;
            return repository.importLibrary(broken, true, Instant());
        },
        invalid(u"Le impostazioni di ripasso non sono valide."));
}

TEST_F(SQLiteLibraryRepositoryTest, MergingImportAddsOnlyWhatIsNewWithFreshCards) {
    const LibrarySnapshot before = library();
    LibrarySnapshot incoming = snapshot(); // same deck and note identifiers as the stored ones
    incoming.decks[0].name = QStringLiteral("Altro nome");
    incoming.notes[0].front = QStringLiteral("Testo cambiato");
    Note added = note(1);
    Flashcard addedCard = card(added, 0, 33);
    addedCard.memory = reviewedMemory();
    addedCard.isSuspended = true;
    incoming.notes.append(added);
    incoming.cards.append(addedCard);
    incoming.reviews.append(review(addedCard, 4));
    incoming.preferences = {.dailyNewLimit = 99, .desiredRetention = 0.7};
    incoming.libraryID = id(0xF9);

    const Instant now = Instant::fromUnixSeconds(1765450800);
    // false selects a merge; now is used for the reset memory of imported cards.
    await(repository.importLibrary(incoming, false, now));
    const LibrarySnapshot after = library();
    // A merge keeps the stored library identifier, preferences and decks; the renamed deck and
    // edited note of existing identifiers are ignored.
    EXPECT_EQ(after.libraryID, before.libraryID);
    EXPECT_EQ(after.preferences, before.preferences);
    EXPECT_EQ(after.decks, before.decks);
    EXPECT_TRUE(after.notes.contains(before.notes[0]) && after.notes.contains(added));
    // Imported reviews are not kept, not even the one for the newly added card.
    EXPECT_TRUE(after.reviews.isEmpty());
    const Flashcard imported = *stored(addedCard.id);
    // The added card loses its suspension and its reviewed memory, becoming
    // MemoryState::newCard(now).
    EXPECT_FALSE(imported.isSuspended);
    EXPECT_EQ(imported.memory.stage, MemoryStage::new_);
    EXPECT_EQ(imported.memory.reps, 0);
    EXPECT_EQ(imported.memory.lastReview, std::nullopt);
    EXPECT_EQ(imported.memory, MemoryState::newCard(now));
}

TEST_F(SQLiteLibraryRepositoryTest, MergingImportWithACollidingCardChangesNothing) {
    LibrarySnapshot incoming{.libraryID = id(0xF2)};
    incoming.decks = {deck(4)};
    Note fresh = note(4, deck(4).id);
    // The deck and note are new, but the card reuses basicCard's identifier, so the whole import
    // is refused and the new deck is not added either.
    Flashcard colliding = card(fresh, 0, 0);
    colliding.id = basicCard.id;
    incoming.notes = {fresh};
    incoming.cards = {colliding};
    expectRefusedWithoutChange<void>([&] { return repository.importLibrary(incoming, false, Instant()); },
                                     invalid(u"Una carta importata usa un identificativo già presente."));
}

TEST_F(SQLiteLibraryRepositoryTest, OperationsFromManyThreadsAllTakeEffect) {
    std::vector<std::thread> threads;
    for (std::uint8_t t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (std::uint8_t i = 0; i < 10; ++i)
                await(repository.saveDeck(deck(std::uint8_t(10 + t * 10 + i))));
        });
    for (std::thread& thread : threads)
        thread.join();
    // 40 decks from the threads plus the one saved in SetUp gives 41.
    EXPECT_EQ(library().decks.size(), 41);
}

/*
 * Tests AppModel against a real SQLite library in a temporary folder. A TestClock lets backup
 * delays, toast lifetimes and date refreshes be driven by advancing the clock instead of waiting.
 * The fixture builds the model on that folder; its helpers start it, perform actions through it
 * and read cards back from its in-memory snapshot. Several tests open a second
 * SQLiteLibraryRepository on the same library.sqlite, either to compare the model's snapshot,
 * queue and today's reviews with a fresh load, or to change the file behind the model's back. Work
 * that finishes on timers or workers is awaited by pumping the event loop until an observable
 * value changes.
 */
#include "app/services/AppModel.h"
#include "app/services/BackupService.h"
#include "core/CardFactory.h"
#include "core/StudyQueue.h"
#include "persistence/SQLiteLibraryRepository.h"
#include "support/FutureFailures.h"
#include "support/Futures.h"
#include "support/QtPrinters.h"
#include "support/TestApplication.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Makes an unsaved note with a random id and the same created and updated instant. The kind is
// basic unless the caller changes it.
Note basicNote(const Uuid& deckID, const QString& front, const QString& back, Instant at) {
    return Note{.id = Uuid::createRandom(),
                .deckID = deckID,
                .kind = NoteKind::basic,
                .front = front,
                .back = back,
                .createdAt = at,
                .updatedAt = at};
}

// Members are constructed in declaration order, so root and clock exist before model is built from
// root.path() and clock, and they are destroyed after it. Tests that reassign model build a second
// model on the same folder.
class AppModelTest : public ::testing::Test {
protected:
    AppModelTest() { ensureApplication(); }

    QTemporaryDir root;
    TestClock clock;
    std::unique_ptr<AppModel> model = std::make_unique<AppModel>(root.path(), clock);

    // Waits for start-up and fails with the model's own startup message if one is set.
    void start() {
        waitFor(model->start());
        ASSERT_FALSE(model->startupError().has_value()) << model->startupError()->toStdString();
    }
    // Waits for the action and returns its outcome. False means the model refused or rejected the
    // action.
    bool act(QFuture<bool> action) { return waitFor(action).result(); }

    // Positional initialisation follows the field order id, name, subtitle, symbol, colorHex,
    // createdAt, updatedAt.
    Deck addDeck(const QString& name = QStringLiteral("Storia")) {
        const Deck deck{Uuid::createRandom(),     name,        {},         QStringLiteral("book"),
                        QStringLiteral("4F5FE7"), clock.now(), clock.now()};
        EXPECT_TRUE(act(model->saveDeck(deck)));
        return deck;
    }
    // The model creates the note's cards from its kind on save. Tests read them back with cardsOf.
    Note addNote(const Deck& deck, NoteKind kind = NoteKind::basic, const QString& front = QStringLiteral("Domanda"),
                 const QString& back = QStringLiteral("Risposta")) {
        Note note = basicNote(deck.id, front, back, clock.now());
        note.kind = kind;
        EXPECT_TRUE(act(model->saveNote(note)));
        return note;
    }
    // Reads from the model's current snapshot, so it reflects only actions that have completed.
    QList<Flashcard> cardsOf(const Note& note) const {
        QList<Flashcard> cards;
        for (const Flashcard& card : model->library().cards)
            if (card.noteID == note.id)
                cards.append(card);
        return cards;
    }
    // Lists file names sorted by name, which is enough to count the backups written.
    QStringList backups() const { return QDir(model->backupDirectory()).entryList(QDir::Files, QDir::Name); }
};

} // namespace

TEST_F(AppModelTest, StartsOnceAndCanRetryAfterAFailure) {
    // A plain file named "blocked" makes the folder "blocked/inside" impossible to create, so
    // start-up fails.
    QFile blocker(root.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppModel failing(root.filePath(QStringLiteral("blocked/inside")), clock);
    waitFor(failing.start());
    EXPECT_TRUE(failing.startupError().has_value());
    EXPECT_FALSE(failing.isLoading());
    // After a failed start, every action is rejected with the unavailable-library message, and the
    // same message is put on the alert.
    EXPECT_EQ(failureOf(failing.saveDeck(Deck{.id = Uuid::createRandom(), .name = "x", .colorHex = "4F5FE7"})),
              QStringLiteral("L’archivio non è disponibile."));
    EXPECT_EQ(failing.errorMessage(), QStringLiteral("L’archivio non è disponibile."));
    // Once the obstacle is gone, calling start again succeeds, so a failed start does not stick.
    QFile::remove(root.filePath(QStringLiteral("blocked")));
    waitFor(failing.start());
    EXPECT_FALSE(failing.startupError().has_value());

    // A second start while the first is pending returns an already finished future instead of
    // starting again.
    QFuture<void> first = model->start();
    QFuture<void> second = model->start(); // returns at once: the first is still starting
    EXPECT_TRUE(second.isFinished());
    waitFor(first);
    EXPECT_FALSE(model->isLoading());
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("library.sqlite"))));
    EXPECT_TRUE(QDir(model->mediaDirectory()).exists());
}

// Start schedules an automatic backup only when the library has decks. An empty library has none
// after 7 seconds. A relaunch with one deck has none after 5.9 seconds but has one once the clock
// passes 6.1.
TEST_F(AppModelTest, StartSchedulesABackupOnlyForALibraryWithDecks) {
    start();
    clock.advance(7);
    EXPECT_TRUE(backups().isEmpty());
    addDeck();
    model = std::make_unique<AppModel>(root.path(), clock); // a new launch on the same folder
    start();
    clock.advance(5.9);
    waitFor(QtFuture::makeReadyFuture());
    EXPECT_TRUE(backups().isEmpty());
    clock.advance(0.2);
    // lastBackup is only set when the backup has finished on its worker, so the loop pumps events
    // in 5 ms slices until it appears.
    while (!model->lastBackup())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(backups().size(), 1);
    EXPECT_TRUE(BackupService::isAutomaticBackupName(backups().first()));
}

// Five changes one second apart must produce one backup, not five. Each change pushes the pending
// backup back, and nothing is written while the clock stays within the tested window after the
// last note.
TEST_F(AppModelTest, BurstOfChangesWritesOneBackupAfterTheLast) {
    start();
    const Deck deck = addDeck();
    QSignalSpy backupsWritten(model.get(), &AppModel::lastBackupChanged);
    for (int i = 0; i < 5; ++i) {
        addNote(deck);
        clock.advance(1);
    }
    clock.advance(5.5);
    EXPECT_TRUE(backupsWritten.isEmpty());
    clock.advance(0.5);
    while (backupsWritten.isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // One more wait lets any further backup report. The counts then prove that only one was
    // written.
    waitFor(QtFuture::makeReadyFuture());
    EXPECT_EQ(backupsWritten.size(), 1);
    EXPECT_EQ(backups().size(), 1);
    EXPECT_FALSE(model->backupError().has_value());
}

// quenda-cli flushes the backup before it exits: one that started on its timer is waited for, as it is
// still reading the library when the flush comes.
TEST_F(AppModelTest, FlushWaitsForTheTimedBackupThatRuns) {
    start();
    addDeck();
    clock.advance(6);
    waitFor(model->writePendingBackup());
    EXPECT_EQ(backups().size(), 1);
    EXPECT_TRUE(model->lastBackup().has_value());
}

// Only one action runs at a time. The second saveDeck, issued while the first is pending, resolves
// false without setting an error message, and isWorking stays true until the first finishes.
TEST_F(AppModelTest, SecondActionIsRefusedSilentlyWhileOneRuns) {
    start();
    const Deck deck{Uuid::createRandom(), "A", {}, "book", "4F5FE7", clock.now(), clock.now()};
    QFuture<bool> first = model->saveDeck(deck);
    QFuture<bool> second = model->saveDeck(deck);
    EXPECT_TRUE(model->isWorking());
    EXPECT_FALSE(waitFor(second).result());
    EXPECT_TRUE(waitFor(first).result());
    EXPECT_FALSE(model->errorMessage().has_value());
    EXPECT_FALSE(model->isWorking());
}

// Saving a deck selects it. Turning a basic note into a reversed one keeps the existing card
// unchanged and adds a second. A rejected save leaves the cards exactly as they were.
TEST_F(AppModelTest, SavingNotesKeepsCardsAndShowsToasts) {
    start();
    const Deck deck = addDeck();
    EXPECT_EQ(model->selection(), NavigationItem::deck(deck.id));
    Note note = addNote(deck);
    EXPECT_EQ(model->toast(), QStringLiteral("Carta salvata"));
    const Flashcard original = cardsOf(note).first();

    note.kind = NoteKind::reversed;
    clock.advance(1);
    EXPECT_TRUE(act(model->saveNote(note)));
    const QList<Flashcard> cards = cardsOf(note);
    ASSERT_EQ(cards.size(), 2);
    EXPECT_TRUE(cards.contains(original));
    // The second toast restarted the 3 seconds: it is still up 2.5 seconds after it was shown.
    clock.advance(2.5);
    EXPECT_EQ(model->toast(), QStringLiteral("Carta salvata"));
    clock.advance(0.5);
    EXPECT_FALSE(model->toast().has_value());

    note.back.clear();
    EXPECT_EQ(failureOf(model->saveNote(note)), QStringLiteral("Scrivi anche la risposta."));
    EXPECT_EQ(model->errorMessage(), QStringLiteral("Scrivi anche la risposta."));
    EXPECT_EQ(cardsOf(note), cards);
}

// A fully unsuspended note becomes fully suspended, and a fully suspended one is resumed. A note
// with no stored cards, never saved, still toggles successfully.
TEST_F(AppModelTest, ToggleSuspendedSuspendsPartlySuspendedNotesAndResumesFullySuspendedOnes) {
    start();
    const Deck deck = addDeck();
    const Note note = addNote(deck, NoteKind::reversed);
    EXPECT_TRUE(act(model->toggleSuspended(note)));
    for (const Flashcard& card : cardsOf(note))
        EXPECT_TRUE(card.isSuspended);
    EXPECT_TRUE(act(model->toggleSuspended(note)));
    for (const Flashcard& card : cardsOf(note))
        EXPECT_FALSE(card.isSuspended);
    const Note orphan = basicNote(deck.id, "x", "y", clock.now());
    EXPECT_TRUE(act(model->toggleSuspended(orphan)));
}

TEST_F(AppModelTest, ToggleSuspendedSuspendsEveryCardOfAPartlySuspendedNote) {
    start();
    Note note = addNote(addDeck());
    ASSERT_TRUE(act(model->toggleSuspended(note)));
    // The kept forward card stays suspended while the new backward card is not, so the note is
    // only partly suspended.
    note.kind = NoteKind::reversed; // the kept forward card stays suspended, the new backward one is not
    ASSERT_TRUE(act(model->saveNote(note)));
    ASSERT_EQ(cardsOf(note).size(), 2);
    ASSERT_NE(cardsOf(note)[0].isSuspended, cardsOf(note)[1].isSuspended);
    // A partly suspended note is suspended entirely rather than resumed; only a fully suspended
    // note is resumed.
    EXPECT_TRUE(act(model->toggleSuspended(note)));
    for (const Flashcard& card : cardsOf(note))
        EXPECT_TRUE(card.isSuspended);
}

// After a good rating the new card enters a 10-minute learning step. It is not due until 600
// seconds pass and setCurrentDate refreshes the counts. Undo restores the card's previous memory.
// The review stays in library().reviews, one entry, but is excluded from reviewsToday and
// activeReviews. A second undo finds nothing left and returns no event, without an error.
TEST_F(AppModelTest, ReviewAndUndo) {
    start();
    const Deck deck = addDeck();
    const Note note = addNote(deck);
    const Flashcard card = model->queue().first();
    EXPECT_EQ(model->newCount(), 1);
    EXPECT_TRUE(act(model->review(card, ReviewRating::good)));
    EXPECT_EQ(model->reviewsToday().size(), 1);
    EXPECT_EQ(model->newCount(), 0);
    EXPECT_EQ(model->dueCount(), 0); // learning step of 10 minutes
    clock.advance(600);
    model->setCurrentDate(clock.now());
    EXPECT_EQ(model->dueCount(), 1);

    const std::optional<ReviewEvent> undone = waitFor(model->undoReview()).result();
    ASSERT_TRUE(undone.has_value());
    EXPECT_EQ(undone->cardID, card.id);
    EXPECT_EQ(cardsOf(note).first().memory, card.memory);
    EXPECT_TRUE(model->reviewsToday().isEmpty());
    EXPECT_EQ(model->activeReviews().size(), 0);
    EXPECT_EQ(model->library().reviews.size(), 1);

    EXPECT_FALSE(waitFor(model->undoReview()).result().has_value());
    EXPECT_FALSE(model->errorMessage().has_value());
}

// Once the store has undone a review, the caller learns which one, even when the reload after it fails.
TEST_F(AppModelTest, UndoGivesTheUndoneReviewEvenWhenTheReloadAfterItFails) {
    start();
    addNote(addDeck());
    const Flashcard card = model->queue().first();
    ASSERT_TRUE(act(model->review(card, ReviewRating::good)));
    // Another writer of the file leaves a deck nobody can read: every reload fails from now on.
    SQLiteLibraryRepository other(root.filePath(QStringLiteral("library.sqlite")));
    await(other.database().write(
        [](SQLiteConnection& db) { db.execute("UPDATE decks SET payload = ?", {SQLiteValue::blob("{}")}); }));
    EXPECT_NE(
        failureOf(model->saveDeck(Deck{Uuid::createRandom(), "Altro", {}, "book", "4F5FE7", clock.now(), clock.now()})),
        QStringLiteral("<no failure>"));
    model->clearErrorMessage();

    // The store has already marked the review undone when the reload fails. The caller still gets
    // the event with undoneAt set to the clock's time, and the model is no longer working.
    const std::optional<ReviewEvent> undone = waitFor(model->undoReview()).result();
    ASSERT_TRUE(undone.has_value());
    EXPECT_EQ(undone->cardID, card.id);
    EXPECT_EQ(undone->undoneAt, clock.now());
    EXPECT_TRUE(model->errorMessage().has_value()); // the reload's failure is still shown
    EXPECT_FALSE(model->isWorking());
}

// Automatic backups report to backupError, never to the alert; a request superseded by a newer one (here
// by an import) is never reported, even when it failed.
TEST_F(AppModelTest, AutomaticBackupFailuresShowInBackupErrorUnlessSuperseded) {
    start();
    // A file where the backup folder should be makes every backup fail with the "not a folder"
    // message.
    ASSERT_TRUE(QDir(model->backupDirectory()).removeRecursively());
    QFile blocker(model->backupDirectory()); // a file where the folder should be: every backup fails
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    ASSERT_TRUE(act(model->savePreferences({20, 0.85})));
    // The request for the backup scheduled by savePreferences. Its failure arrives while the
    // import is starting, and the import's newer request supersedes it, so backupError stays
    // empty.
    QFuture<void> superseded = model->writePendingBackup();
    // Let the backup fail on its worker; its outcome waits in the event queue until the import has begun.
    QThread::msleep(100);
    const Deck deck{Uuid::createRandom(), "Nuovo", {}, "book", "4F5FE7", clock.now(), clock.now()};
    const Note note = basicNote(deck.id, "Domanda", "Risposta", clock.now());
    const LibrarySnapshot incoming{.libraryID = Uuid::createRandom(),
                                   .decks = {deck},
                                   .notes = {note},
                                   .cards = CardFactory::cards(note, {}, clock.now())};
    QFuture<bool> import = model->applyImport(
        ImportRequest{Uuid::createRandom(), {PackageKind::deck, incoming, {}}, "Nuovo.quenda"}, false);
    waitFor(superseded);
    EXPECT_TRUE(waitFor(import).result());
    EXPECT_FALSE(model->backupError().has_value());

    // The import's own backup fails too, and since nothing supersedes it, its error reaches
    // backupError. The alert and lastBackup stay empty.
    clock.advance(6); // the import's own backup fails as well, and nothing supersedes it
    while (!model->backupError())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(model->backupError()->endsWith(QStringLiteral(": Non è una cartella")))
        << model->backupError()->toStdString();
    EXPECT_FALSE(model->errorMessage().has_value());
    EXPECT_FALSE(model->lastBackup().has_value());
}

// Deleting the selected deck moves the selection to the library. Adding the example deck selects
// today and shows a toast. Two example decks give 10 notes and 12 new cards, because each deck has
// 5 notes, one of them reversed: 6 cards per deck.
TEST_F(AppModelTest, SelectionFollowsDeckActions) {
    start();
    const Deck deck = addDeck();
    EXPECT_EQ(model->selectedDeck(), deck);
    EXPECT_TRUE(act(model->deleteDeck(deck)));
    EXPECT_EQ(model->selection(), NavigationItem::library());
    EXPECT_FALSE(model->selectedDeck().has_value());
    EXPECT_TRUE(act(model->addExampleDeck()));
    EXPECT_EQ(model->selection(), NavigationItem::today());
    EXPECT_EQ(model->toast(), QStringLiteral("Il tuo primo mazzo è pronto"));
    EXPECT_TRUE(act(model->addExampleDeck()));
    EXPECT_EQ(model->library().decks.size(), 2);
    EXPECT_EQ(model->library().notes.size(), 10);
    EXPECT_EQ(model->newCount(), 12); // the reversed note has two cards
}

// "ORO" finds the note containing "oro", so matching ignores case. "perche" matches "Perché", so
// accents are ignored. With the search cleared, the note updated 5 seconds later comes first in
// its deck, so notes are sorted newest update first. An unknown deck id gives an empty list.
TEST_F(AppModelTest, SearchIgnoresCaseAndDiacriticsAndSortsByUpdate) {
    start();
    EXPECT_TRUE(act(model->addExampleDeck()));
    model->setSearch(QStringLiteral("ORO"));
    const QList<Note> found = model->notes(std::nullopt);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().front, QStringLiteral("Il simbolo chimico dell’oro è {{c1::Au}}."));
    model->setSearch(QStringLiteral("capitale del giappone"));
    EXPECT_EQ(model->notes(std::nullopt).size(), 1);
    model->setSearch(QStringLiteral("perche"));
    const Deck deck = model->library().decks.first();
    Note accented = basicNote(deck.id, QStringLiteral("Perché il cielo è blu?"), QStringLiteral("Luce."), clock.now());
    clock.advance(5);
    accented.updatedAt = clock.now();
    EXPECT_TRUE(act(model->saveNote(accented)));
    EXPECT_EQ(model->notes(deck.id).size(), 1);
    model->setSearch({});
    EXPECT_EQ(model->notes(deck.id).first().id, accented.id);
    EXPECT_TRUE(model->notes(Uuid::createRandom()).isEmpty());
}

// Ticks come every 10 seconds. After 25 seconds the last tick was at 20, so currentDate is now
// minus 5. After stopping, 20 more seconds pass with no tick, so it is now minus 25. The ticks at
// 10 and 20 are the two changes heard.
TEST_F(AppModelTest, ClockRefreshesTheDateEveryTenSeconds) {
    start();
    QSignalSpy changes(model.get(), &AppModel::currentDateChanged);
    model->observeClock();
    clock.advance(25);
    EXPECT_EQ(model->currentDate(), clock.now().addingSeconds(-5));
    model->stopObservingClock();
    clock.advance(20);
    EXPECT_EQ(model->currentDate(), clock.now().addingSeconds(-25));
    // The first tick found the date that start-up had just set: observers hear only real changes.
    EXPECT_EQ(changes.size(), 2);
}

// Twelve reviews with an undo after the 5th and 10th (i % 5 == 4) still leave 12 stored reviews,
// because undone reviews stay with undoneAt set. Advancing 700 seconds passes the 600-second
// learning step, so reviewed cards come back into the queue.
TEST_F(AppModelTest, SnapshotAfterReviewsAndUndosEqualsAFullLoad) {
    start();
    ASSERT_TRUE(act(model->addExampleDeck()));
    const ReviewRating ratings[] = {ReviewRating::good, ReviewRating::again, ReviewRating::easy, ReviewRating::hard};
    for (int i = 0; i < 12; ++i) {
        const QList<Flashcard> queue = model->queue();
        ASSERT_FALSE(queue.isEmpty());
        ASSERT_TRUE(act(model->review(queue.first(), ratings[i % 4])));
        if (i % 5 == 4) {
            ASSERT_TRUE(waitFor(model->undoReview()).result().has_value());
        }
        clock.advance(700); // past the learning steps, so cards come back
        model->setCurrentDate(clock.now());
    }
    SQLiteLibraryRepository second(root.filePath(QStringLiteral("library.sqlite")));
    const LibrarySnapshot loaded = second.load().result();
    EXPECT_EQ(loaded.reviews.size(), 12);
    EXPECT_TRUE(model->library() == loaded);
}

// Whether an action patched the snapshot or reloaded it, the library, the queue and today's reviews are
// what a fresh load of the store gives, also across midnight.
TEST_F(AppModelTest, EveryActionLeavesWhatAFullLoadGives) {
    start();
    SQLiteLibraryRepository store(root.filePath(QStringLiteral("library.sqlite")));
    auto expectAsStored = [&](const char* after) {
        const LibrarySnapshot loaded = store.load().result();
        EXPECT_TRUE(model->library() == loaded) << after;
        const Instant now = model->currentDate();
        EXPECT_TRUE(model->queue() == StudyQueue::cards(loaded, std::nullopt, now, clock.timeZone())) << after;
        const Instant today = StudyQueue::startOfDay(now, clock.timeZone());
        QList<ReviewEvent> reviewsToday;
        for (const ReviewEvent& review : loaded.reviews)
            if (!review.undoneAt && StudyQueue::startOfDay(review.reviewedAt, clock.timeZone()) == today)
                reviewsToday.append(review);
        EXPECT_TRUE(model->reviewsToday() == reviewsToday) << after;
    };
    auto reviewFirst = [&](ReviewRating rating) {
        ASSERT_FALSE(model->queue().isEmpty());
        ASSERT_TRUE(act(model->review(model->queue().first(), rating)));
        clock.advance(61);
        model->setCurrentDate(clock.now());
    };

    ASSERT_TRUE(act(model->addExampleDeck()));
    expectAsStored("addExampleDeck");
    reviewFirst(ReviewRating::good);
    reviewFirst(ReviewRating::again);
    expectAsStored("review");
    ASSERT_TRUE(waitFor(model->undoReview()).result().has_value());
    expectAsStored("undoReview");
    Note edited = model->library().notes.first();
    edited.back = QStringLiteral("Un’altra risposta.");
    edited.updatedAt = clock.now();
    ASSERT_TRUE(act(model->saveNote(edited)));
    expectAsStored("saveNote");
    ASSERT_TRUE(act(model->toggleSuspended(edited)));
    expectAsStored("toggleSuspended");
    ASSERT_TRUE(act(model->savePreferences({2, 0.85})));
    expectAsStored("savePreferences");
    reviewFirst(ReviewRating::easy);
    // Deletes the note of the card just reviewed, so the deletion must also drop that card's
    // review from today's list and from the stored library.
    const Uuid reviewedCard = model->library().reviews.last().cardID;
    for (const Note& note : model->library().notes)
        if (!cardsOf(note).isEmpty() && cardsOf(note).first().id == reviewedCard) {
            ASSERT_TRUE(act(model->deleteNote(note)));
            break;
        }
    expectAsStored("deleteNote");

    // A full day later yesterday's reviews fall out of reviewsToday, and the queue is recomputed
    // for the new day.
    clock.advance(86400); // the next day: yesterday's reviews no longer count
    model->setCurrentDate(clock.now());
    expectAsStored("midnight");
    reviewFirst(ReviewRating::hard);
    expectAsStored("review on the next day");
    const Deck deck = addDeck(QStringLiteral("Importato"));
    const Note note = basicNote(deck.id, QStringLiteral("Domanda"), QStringLiteral("Risposta"), clock.now());
    const LibrarySnapshot incoming{.libraryID = Uuid::createRandom(),
                                   .decks = {deck},
                                   .notes = {note},
                                   .cards = CardFactory::cards(note, {}, clock.now())};
    // The deck is saved and then deleted so the import brings back a deck id the library no longer
    // has.
    ASSERT_TRUE(act(model->deleteDeck(deck)));
    expectAsStored("deleteDeck");
    ASSERT_TRUE(act(model->applyImport(
        ImportRequest{Uuid::createRandom(), {PackageKind::deck, incoming, {}}, QStringLiteral("Importato.quenda")},
        false)));
    expectAsStored("applyImport");
    reviewFirst(ReviewRating::good);
    expectAsStored("review after import");
}

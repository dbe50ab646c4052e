#include "persistence/LibraryStorage.h"

#include "core/Background.h"
#include "core/RecordJson.h"
#include "core/SerialExecutor.h"

#include <sys/mman.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace LibraryStorage {

const char* const kSchema = R"(CREATE TABLE metadata (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL);
CREATE TABLE decks (id TEXT PRIMARY KEY NOT NULL, createdAt REAL NOT NULL, payload BLOB NOT NULL);
CREATE TABLE notes (
    id TEXT PRIMARY KEY NOT NULL,
    deckID TEXT NOT NULL REFERENCES decks(id) ON DELETE CASCADE,
    updatedAt REAL NOT NULL,
    payload BLOB NOT NULL
);
CREATE TABLE cards (
    id TEXT PRIMARY KEY NOT NULL,
    noteID TEXT NOT NULL REFERENCES notes(id) ON DELETE CASCADE,
    deckID TEXT NOT NULL REFERENCES decks(id) ON DELETE CASCADE,
    ordinal INTEGER NOT NULL,
    due REAL NOT NULL,
    stage INTEGER NOT NULL,
    isSuspended INTEGER NOT NULL,
    payload BLOB NOT NULL,
    UNIQUE(noteID, ordinal)
);
CREATE TABLE reviews (
    id TEXT PRIMARY KEY NOT NULL,
    cardID TEXT NOT NULL REFERENCES cards(id) ON DELETE CASCADE,
    reviewedAt REAL NOT NULL,
    undoneAt REAL,
    payload BLOB NOT NULL
);
CREATE INDEX notes_by_deck ON notes(deckID, updatedAt DESC);
CREATE INDEX cards_due ON cards(deckID, isSuspended, due);
CREATE INDEX cards_by_note ON cards(noteID);
CREATE INDEX reviews_by_card ON reviews(cardID, reviewedAt);
)";

namespace {

// Each access runs on the database's one worker thread, so one decoder per thread is reused by every
// helper there: its parser buffers grow once instead of being set up for every payload.
RecordJsonDecoder& decoder() {
    thread_local RecordJsonDecoder instance;
    return instance;
}

template <typename T> T decoded(QByteArrayView json) {
    return decoder().decode<T>(json, JsonForm::database);
}

// A list of a million records is a few hundred megabytes of fresh memory; faulting it in by huge pages
// instead of 4 KiB pages saves a noticeable part of the load.
void adviseHugePages(void* data, qsizetype bytes) {
    constexpr std::uintptr_t hugePage = 2 * 1024 * 1024;
    if (bytes < qsizetype(4 * hugePage))
        return;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(bytes)) & ~(hugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // only advice: failure is harmless
}

template <typename T> SQLiteValue payload(const T& record) {
    return SQLiteValue::blob(RecordJson::encode(record, JsonForm::database));
}

} // namespace

SQLiteValue idValue(const Uuid& id) {
    QByteArray text(36, Qt::Uninitialized);
    id.writeCanonical(text.data());
    return SQLiteValue::text(std::move(text));
}

SQLiteMigration libraryMigration() {
    return {QStringLiteral("v1-library"), [](SQLiteConnection& db) {
                db.executeScript(kSchema);
                setMetadata(Uuid::createRandom(), "libraryID", db);
                setMetadata(StudyPreferences{}, "preferences", db);
            }};
}

template <typename T> T metadata(const char* key, SQLiteConnection& db) {
    SQLiteStatement statement = db.prepare("SELECT value FROM metadata WHERE key = ?");
    statement.bind({key});
    if (!statement.step())
        throw QuendaError::invalidContent(QStringLiteral("La libreria non contiene i metadati necessari."));
    return decoded<T>(statement.blob(0));
}

template <typename T> void setMetadata(const T& value, const char* key, SQLiteConnection& db) {
    db.execute("INSERT INTO metadata (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
               {key, SQLiteValue::blob(RecordJson::encode(value, JsonForm::database))});
}

/// Decodes the payloads of `statement` into `destination`, raw storage for `capacity` records, with a
/// helper on the global thread pool: this thread steps through the rows and copies payloads into
/// batches, both threads decode batches and construct the records in their rows' slots. Reading the
/// library's largest table is half database work, half decoding, so two cores nearly halve it; the
/// fresh memory of the records is faulted in by both as well. Gives the number of rows: the first
/// min(rows, capacity) slots then hold records, and rows beyond `capacity` went to `overflow`. The first
/// undecodable payload (in row order) is rethrown once both threads are done, with no record left
/// constructed.
template <typename T>
qsizetype decodeInParallel(SQLiteStatement& statement, T* destination, qsizetype capacity, QList<T>& overflow) {
    constexpr size_t kBatchRows = 1024;
    struct Batch {
        qsizetype firstRow = 0;
        std::vector<char> bytes;
        std::vector<size_t> ends;
    };
    struct Range {
        qsizetype first;
        qsizetype count;
    };
    std::vector<Range> constructed;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Batch> pending;
    std::vector<Batch> spare;
    bool finished = false;
    std::exception_ptr error;
    qsizetype errorRow = std::numeric_limits<qsizetype>::max();

    auto decodeBatch = [&](Batch& batch) {
        size_t start = 0;
        size_t i = 0;
        try {
            for (; i < batch.ends.size(); ++i) {
                new (destination + batch.firstRow + qsizetype(i))
                    T(decoded<T>(QByteArrayView(batch.bytes.data() + start, qsizetype(batch.ends[i] - start))));
                start = batch.ends[i];
            }
        } catch (...) {
            const qsizetype row = batch.firstRow + qsizetype(i);
            std::lock_guard lock(mutex);
            if (row < errorRow) {
                errorRow = row;
                error = std::current_exception();
            }
        }
        std::lock_guard lock(mutex);
        constructed.push_back(Range{batch.firstRow, qsizetype(i)});
    };
    // Takes the oldest batch and decodes it; false when there is none.
    auto decodeNext = [&](std::unique_lock<std::mutex>& lock) {
        if (pending.empty())
            return false;
        Batch batch = std::move(pending.front());
        pending.pop_front();
        lock.unlock();
        decodeBatch(batch);
        lock.lock();
        batch.bytes.clear();
        batch.ends.clear();
        spare.push_back(std::move(batch));
        return true;
    };
    // Should the pool be busy, this thread decodes every batch itself; the helper then starts with none left.
    QFuture<void> helper = runInBackground([&] {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return finished || !pending.empty(); });
            if (!decodeNext(lock) && finished)
                return;
        }
    });
    auto stopHelper = [&] {
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        wake.notify_all();
        helper.waitForFinished();
    };

    // What a failure leaves behind is destroyed before it is rethrown.
    auto destroyConstructed = [&] {
        for (const Range& range : constructed)
            std::destroy_n(destination + range.first, range.count);
    };
    qsizetype rows = 0;
    try {
        Batch batch;
        auto submit = [&] {
            std::unique_lock lock(mutex);
            pending.push_back(std::move(batch));
            wake.notify_one();
            // With a backlog this thread decodes too, so neither side waits for the other for long.
            while (pending.size() > 2)
                decodeNext(lock);
            batch = spare.empty() ? Batch{} : std::move(spare.back());
            if (!spare.empty())
                spare.pop_back();
        };
        while (statement.step()) {
            const QByteArrayView payload = statement.blob(0);
            if (rows >= capacity) {
                overflow.append(decoded<T>(payload));
                ++rows;
                continue;
            }
            if (batch.ends.empty())
                batch.firstRow = rows;
            batch.bytes.insert(batch.bytes.end(), payload.begin(), payload.end());
            batch.ends.push_back(batch.bytes.size());
            ++rows;
            if (batch.ends.size() == kBatchRows)
                submit();
        }
        if (!batch.ends.empty())
            submit();
        std::unique_lock lock(mutex);
        while (decodeNext(lock)) {
        }
    } catch (...) {
        stopHelper();
        destroyConstructed();
        throw;
    }
    stopHelper();
    if (error) {
        destroyConstructed();
        std::rethrow_exception(error);
    }
    return rows;
}

template <typename T> QList<T> all(const char* table, const char* order, SQLiteConnection& db) {
    // Growing a list of a million records by doubling copies each of them several times, so the rows are
    // counted first (a pass over the table's smallest index, no payload read). Rowids say nothing about
    // the count: one row may have rowid 5,000,000.
    const std::optional<QByteArray> rowCount = db.blob(std::string("SELECT count(*) FROM ") + table);
    const qsizetype capacity = qsizetype(rowCount.value_or("0").toLongLong());
    // Headroom for a long session's additions: the first append to a full list would move all of it.
    const qsizetype room = capacity + capacity / 16 + 8;
    SQLiteStatement statement = db.prepare(std::string("SELECT payload FROM ") + table + " ORDER BY " + order);
    // A helper pays off from a few batches on: the notes and cards of a large library gain as well. A
    // background load (an automatic backup's) keeps to its own thread: a helper from the pool would run
    // at normal priority, beside what the user is doing.
    constexpr qsizetype kParallelFrom = 4'096;
    if (capacity < kParallelFrom || SerialExecutor::isBackgroundThread()) {
        QList<T> records;
        records.reserve(room);
        while (statement.step())
            records.append(decoded<T>(statement.blob(0)));
        return records;
    }
    // The records are constructed in storage that the list then takes over with their count. Resizing a
    // list constructs every element first, on this thread: hundreds of megabytes faulted in before
    // decoding could start, and written twice.
    QArrayDataPointer<T> storage(QTypedArrayData<T>::allocate(room));
    adviseHugePages(storage.data(), room * qsizetype(sizeof(T)));
    QList<T> overflow;
    const qsizetype rows = decodeInParallel(statement, storage.data(), capacity, overflow);
    storage.size = std::min(rows, capacity);
    QList<T> records(std::move(storage));
    records.append(std::move(overflow));
    return records;
}

template Uuid metadata<Uuid>(const char*, SQLiteConnection&);
template StudyPreferences metadata<StudyPreferences>(const char*, SQLiteConnection&);
template void setMetadata<Uuid>(const Uuid&, const char*, SQLiteConnection&);
template void setMetadata<StudyPreferences>(const StudyPreferences&, const char*, SQLiteConnection&);
template QList<Deck> all<Deck>(const char*, const char*, SQLiteConnection&);
template QList<Note> all<Note>(const char*, const char*, SQLiteConnection&);
template QList<Flashcard> all<Flashcard>(const char*, const char*, SQLiteConnection&);
template QList<ReviewEvent> all<ReviewEvent>(const char*, const char*, SQLiteConnection&);

bool exists(const Uuid& id, const char* table, SQLiteConnection& db) {
    return db.boolean(std::string("SELECT EXISTS (SELECT 1 FROM ") + table + " WHERE id = ?)", {idValue(id)})
        .value_or(false);
}

std::optional<Flashcard> card(const Uuid& id, SQLiteConnection& db) {
    SQLiteStatement statement = db.prepare("SELECT payload FROM cards WHERE id = ?");
    statement.bind({idValue(id)});
    if (!statement.step())
        return std::nullopt;
    return decoded<Flashcard>(statement.blob(0));
}

QList<Flashcard> cards(const Uuid& noteID, SQLiteConnection& db) {
    SQLiteStatement statement = db.prepare("SELECT payload FROM cards WHERE noteID = ?");
    statement.bind({idValue(noteID)});
    QList<Flashcard> result;
    while (statement.step())
        result.append(decoded<Flashcard>(statement.blob(0)));
    return result;
}

void save(const Deck& deck, SQLiteConnection& db) {
    db.execute("INSERT INTO decks (id, createdAt, payload) VALUES (?, ?, ?) ON CONFLICT(id) DO UPDATE SET "
               "createdAt = excluded.createdAt, payload = excluded.payload",
               {idValue(deck.id), dateValue(deck.createdAt), payload(deck)});
}

void save(const Note& note, SQLiteConnection& db) {
    db.execute("INSERT INTO notes (id, deckID, updatedAt, payload) VALUES (?, ?, ?, ?) ON CONFLICT(id) DO UPDATE "
               "SET deckID = excluded.deckID, updatedAt = excluded.updatedAt, payload = excluded.payload",
               {idValue(note.id), idValue(note.deckID), dateValue(note.updatedAt), payload(note)});
}

void save(const Flashcard& card, SQLiteConnection& db) {
    db.execute("INSERT INTO cards (id, noteID, deckID, ordinal, due, stage, isSuspended, payload) VALUES (?, ?, ?, "
               "?, ?, ?, ?, ?)\n"
               "ON CONFLICT(id) DO UPDATE SET noteID = excluded.noteID, deckID = excluded.deckID,\n"
               "ordinal = excluded.ordinal, due = excluded.due, stage = excluded.stage,\n"
               "isSuspended = excluded.isSuspended, payload = excluded.payload",
               {idValue(card.id), idValue(card.noteID), idValue(card.deckID), card.ordinal, dateValue(card.memory.due),
                std::int64_t(card.memory.stage), card.isSuspended, payload(card)});
}

void insert(const ReviewEvent& review, SQLiteConnection& db) {
    db.execute("INSERT INTO reviews (id, cardID, reviewedAt, undoneAt, payload) VALUES (?, ?, ?, ?, ?)",
               {idValue(review.id), idValue(review.cardID), dateValue(review.reviewedAt),
                review.undoneAt ? dateValue(*review.undoneAt) : SQLiteValue(nullptr), payload(review)});
}

LibrarySnapshot load(SQLiteConnection& db) {
    LibrarySnapshot snapshot;
    snapshot.libraryID = metadata<Uuid>("libraryID", db);
    snapshot.decks = all<Deck>("decks", "createdAt, id", db);
    snapshot.notes = all<Note>("notes", "updatedAt DESC, id", db);
    snapshot.cards = all<Flashcard>("cards", "noteID, ordinal, id", db);
    snapshot.reviews = all<ReviewEvent>("reviews", "rowid", db);
    snapshot.preferences = metadata<StudyPreferences>("preferences", db);
    return snapshot;
}

} // namespace LibraryStorage

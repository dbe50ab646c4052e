#pragma once

#include "persistence/LibraryRepository.h"
#include "persistence/SQLiteDatabase.h"

/// The library repository on one SQLite database file (or a private in-memory database).
///
/// All operations, their validation included, run one at a time on the database's serialized
/// connection, so concurrent callers never see each other's partial work. The object owns its
/// connection for its whole life; destroying it finishes the operations already issued.
class SQLiteLibraryRepository : public LibraryRepository {
public:
    /// Opens the library file at `path` (creating it and its missing parent folders) and creates the
    /// schema on first use, in one transaction: a file that cannot take the schema (another program's
    /// database) is left exactly as it was. Opening a library that has its schema writes nothing.
    ///
    /// Another program may use the same file: opening and every operation wait up to
    /// `options.busyTimeout` for its lock, then fail with "La libreria è in uso da un altro programma.
    /// Riprova tra qualche istante." A library this process may not write opens for reading: `load`
    /// works, and every change fails with "La libreria è di sola lettura: le modifiche non possono
    /// essere salvate."
    ///
    /// Throws whatever fails on the way (PlatformError), and then no repository exists.
    explicit SQLiteLibraryRepository(const QString& path, SQLiteOpenOptions options = {});

    struct InMemory {
        bool enabled = true;
    };
    /// A private in-memory library. With `enabled` false: QuendaError::invalidContent("Specifica un
    /// percorso per salvare la libreria.").
    explicit SQLiteLibraryRepository(InMemory inMemory);

    QFuture<LibrarySnapshot> load() override;
    QFuture<void> saveDeck(const Deck& deck) override;
    QFuture<void> saveNote(const Note& note, const QList<Flashcard>& cards) override;
    QFuture<void> deleteDeck(const Uuid& id) override;
    QFuture<void> deleteNote(const Uuid& id) override;
    QFuture<void> setSuspended(const QList<Uuid>& cardIDs, bool suspended) override;
    QFuture<void> recordReview(const ReviewEvent& event) override;
    QFuture<std::optional<ReviewEvent>> undoLastReview(Instant now) override;
    QFuture<void> savePreferences(const StudyPreferences& preferences) override;
    QFuture<void> importLibrary(const LibrarySnapshot& snapshot, bool replace, Instant now) override;

    /// The connection, for tests and tools that inspect the rows.
    SQLiteDatabase& database() { return m_database; }

private:
    SQLiteDatabase m_database;
};

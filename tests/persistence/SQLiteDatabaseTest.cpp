/*
 * Tests SQLiteDatabase, which holds a connection to one file or to a private in-memory database
 * and lends it to callbacks through read and write, each returning a future that await unwraps.
 * Accesses run one at a time in submission order. write commits when the callback returns and
 * rolls back when it throws, passing the thrown error on unchanged. The tests also pin down the
 * open settings, value binding and SQLiteConnection's first-column helpers, engine errors as
 * PlatformError with the engine's text, migrations recorded in kMigrationTable, waiting on another
 * connection's lock with busyTimeout, and journal checkpointing and cleanup on close.
 */
#include "persistence/SQLiteDatabase.h"
#include "support/Futures.h"

#include "support/Errors.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <latch>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

QString textOf(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}

} // namespace

TEST(SQLiteDatabaseTest, OpensFileInMissingFoldersWithForeignKeysWalAndFullSync) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a/b/library.sqlite"));
    SQLiteDatabase database(path);
    EXPECT_TRUE(QFile::exists(path));
    await(database.read([](SQLiteConnection& db) {
        // Each connection must have foreign keys on, the WAL journal and synchronous level 2, the
        // value SQLite reports for FULL.
        EXPECT_EQ(db.boolean("PRAGMA foreign_keys"), true);
        EXPECT_EQ(textOf(*db.blob("PRAGMA journal_mode")), QStringLiteral("wal"));
        EXPECT_EQ(db.blob("PRAGMA synchronous"), QByteArray("2"));
    }));
}

TEST(SQLiteDatabaseTest, OpensTheFileNamedEvenWhenItsNameLooksLikeAURI) {
    QTemporaryDir dir;
    // The name contains %, ?, #, an accented letter and &mode=ro, which would carry meaning in a
    // SQLite URI. The checks below show it is created and opened as a plain path.
    const QString path = dir.filePath(QStringLiteral("50% ?#x/città&mode=ro.sqlite"));
    {
        SQLiteDatabase database(path);
        await(database.write([](SQLiteConnection& db) { db.execute("CREATE TABLE t (x)"); }));
    }
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("50% ?#x"))).entryList(QDir::Files),
              QStringList{QStringLiteral("città&mode=ro.sqlite")});
    // A read-only reopen through the same path must find the table written earlier, so both opens
    // reached the same file.
    SQLiteDatabase readOnly(path, {.readOnly = true});
    EXPECT_EQ(await(readOnly.read([](SQLiteConnection& db) { return db.blobs("SELECT name FROM sqlite_master"); })),
              QList<QByteArray>{"t"});
}

TEST(SQLiteDatabaseTest, InMemoryDatabasesArePrivate) {
    // Both instances create table t without an already-exists error, so each in-memory database is
    // separate from the other.
    SQLiteDatabase first(SQLiteDatabase::InMemory{});
    SQLiteDatabase second(SQLiteDatabase::InMemory{});
    await(first.write([](SQLiteConnection& db) { db.execute("CREATE TABLE t (x)"); }));
    await(second.write([](SQLiteConnection& db) { db.execute("CREATE TABLE t (x)"); }));
    // In-memory connections get the foreign-key setting too.
    EXPECT_EQ(await(first.read([](SQLiteConnection& db) { return db.boolean("PRAGMA foreign_keys"); })), true);
}

TEST(SQLiteDatabaseTest, OpeningSomethingThatIsNotADatabaseFailsWithTheEnginesMessage) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("garbage.sqlite"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of x are not a database, and opening must fail in the constructor with the
    // engine's own text.
    file.write(QByteArray(4096, 'x'));
    file.close();
    try {
        SQLiteDatabase database(path);
        FAIL() << "opened a file that is not a database";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("file is not a database"));
    }
}

TEST(SQLiteDatabaseTest, BindsEveryValueKindAndReadsItBack) {
    SQLiteDatabase database(SQLiteDatabase::InMemory{});
    await(database.read([](SQLiteConnection& db) {
        // Numbered parameters let each bound value appear twice, once inside typeof and once as
        // the value, so both the stored type and the value read back are checked.
        SQLiteStatement row = db.prepare("SELECT typeof(?1), ?1, typeof(?2), ?2, typeof(?3), ?3, typeof(?4), ?4, "
                                         "typeof(?5), ?5, typeof(?6), typeof(?7), ?7");
        // QString binds as text, int64 as integer, double as real, bool as integer 1, a blob as
        // blob, and nullptr as NULL. An empty blob stays a blob whose column is not NULL.
        row.bind({QStringLiteral("caffè"), std::int64_t(1) << 40, 0.1, true, SQLiteValue::blob("\0\1\2"), nullptr,
                  SQLiteValue::blob({})});
        ASSERT_TRUE(row.step());
        EXPECT_EQ(row.blob(0), "text");
        EXPECT_EQ(QString::fromUtf8(row.blob(1)), QStringLiteral("caffè"));
        EXPECT_EQ(row.blob(2), "integer");
        EXPECT_EQ(row.integer(3), std::int64_t(1) << 40);
        EXPECT_EQ(row.blob(4), "real");
        EXPECT_EQ(row.real(5), 0.1);
        EXPECT_EQ(row.blob(6), "integer");
        EXPECT_EQ(row.integer(7), 1);
        EXPECT_EQ(row.blob(8), "blob");
        EXPECT_EQ(row.blob(9).toByteArray(), QByteArray("\0\1\2"));
        EXPECT_EQ(row.blob(10), "null");
        EXPECT_EQ(row.blob(11), "blob");
        EXPECT_FALSE(row.isNull(12));
        // A SELECT with no FROM yields exactly one row.
        EXPECT_FALSE(row.step());
    }));
}

TEST(SQLiteDatabaseTest, FirstColumnHelpersTellNoRowFromAValue) {
    SQLiteDatabase database(SQLiteDatabase::InMemory{});
    await(database.write([](SQLiteConnection& db) {
        db.executeScript("CREATE TABLE t (k INTEGER, v BLOB, f INTEGER); INSERT INTO t VALUES (1, x'41', 0);"
                         "INSERT INTO t VALUES (2, x'42', 5);");
        // blob and boolean return nullopt when no row matches, as for k = 3, and a value, even
        // false, when one does. blobs and booleans return one entry per row, or an empty list.
        EXPECT_EQ(db.blob("SELECT v FROM t WHERE k = ?", {1}), QByteArray("A"));
        EXPECT_EQ(db.blob("SELECT v FROM t WHERE k = ?", {3}), std::nullopt);
        EXPECT_EQ(db.blobs("SELECT v FROM t ORDER BY k DESC"), (QList<QByteArray>{"B", "A"}));
        EXPECT_EQ(db.blobs("SELECT v FROM t WHERE k > 9"), QList<QByteArray>{});
        EXPECT_EQ(db.boolean("SELECT f FROM t WHERE k = ?", {1}), false);
        EXPECT_EQ(db.boolean("SELECT f FROM t WHERE k = ?", {2}), true);
        EXPECT_EQ(db.boolean("SELECT f FROM t WHERE k = ?", {3}), std::nullopt);
        EXPECT_EQ(db.booleans("SELECT f FROM t ORDER BY k"), (QList<bool>{false, true}));
    }));
}

TEST(SQLiteDatabaseTest, EngineErrorsBecomePlatformErrorsWithSQLitesMessage) {
    SQLiteDatabase database(SQLiteDatabase::InMemory{});
    try {
        // A failure inside a read access arrives as PlatformError whose description is exactly the
        // engine's message.
        await(database.read([](SQLiteConnection& db) { db.execute("SELECT * FROM nowhere"); }));
        FAIL();
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("no such table: nowhere"));
    }
    try {
        await(database.write([](SQLiteConnection& db) {
            db.executeScript("CREATE TABLE t (id TEXT PRIMARY KEY NOT NULL); INSERT INTO t VALUES ('a');");
            // The duplicate key fails inside the same write that created the table and its first
            // row, and the error still surfaces as PlatformError with the engine's text.
            db.execute("INSERT INTO t VALUES (?)", {"a"});
        }));
        FAIL();
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("UNIQUE constraint failed: t.id"));
    }
}

TEST(SQLiteDatabaseTest, WriteCommitsOnReturnAndRollsBackOnThrowPassingTheErrorOnUnchanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.sqlite"));
    {
        SQLiteDatabase database(path);
        await(database.write([](SQLiteConnection& db) { db.execute("CREATE TABLE t (x INTEGER)"); }));
        // write hands back the callback's return value, here 42, once it has committed.
        EXPECT_EQ(await(database.write([](SQLiteConnection& db) {
                      db.execute("INSERT INTO t VALUES (1)");
                      return 42;
                  })),
                  42);
        try {
            // The QuendaError thrown after the insert reaches the caller equal to the one thrown,
            // and the insert of 2 is undone.
            await(database.write([](SQLiteConnection& db) {
                db.execute("INSERT INTO t VALUES (2)");
                throw QuendaError::invalidContent(QStringLiteral("Una data non è valida."));
            }));
            FAIL();
        } catch (const QuendaError& error) {
            EXPECT_EQ(error, QuendaError::invalidContent(QStringLiteral("Una data non è valida.")));
        }
        // An engine failure after earlier writes of the same access undoes them too.
        EXPECT_THROW(await(database.write([](SQLiteConnection& db) {
                         db.execute("INSERT INTO t VALUES (3)");
                         db.execute("INSERT INTO nowhere VALUES (3)");
                     })),
                     PlatformError);
    }
    // A fresh open of the file sees only the value 1, so both rollbacks left nothing behind.
    SQLiteDatabase reopened(path);
    EXPECT_EQ(await(reopened.read([](SQLiteConnection& db) { return db.blobs("SELECT x FROM t"); })),
              QList<QByteArray>{"1"});
}

TEST(SQLiteDatabaseTest, ForeignKeyCascadesAct) {
    SQLiteDatabase database(SQLiteDatabase::InMemory{});
    await(database.write([](SQLiteConnection& db) {
        // With foreign keys on, deleting the parent row removes the child row that references it.
        db.executeScript("CREATE TABLE p (id TEXT PRIMARY KEY);"
                         "CREATE TABLE c (id TEXT, p TEXT REFERENCES p(id) ON DELETE CASCADE);"
                         "INSERT INTO p VALUES ('a'); INSERT INTO c VALUES ('x', 'a'); DELETE FROM p;");
        EXPECT_EQ(db.blobs("SELECT id FROM c"), QList<QByteArray>{});
    }));
}

TEST(SQLiteDatabaseTest, AccessesRunOneAtATimeInSubmissionOrder) {
    SQLiteDatabase database(SQLiteDatabase::InMemory{});
    std::vector<int> order;
    std::atomic<int> active = 0;
    std::atomic<bool> overlapped = false;
    QList<QFuture<void>> futures;
    // 200 accesses are queued from this thread without waiting. Each records its index and flags
    // an overlap if another access is running at that moment.
    for (int i = 0; i < 200; ++i)
        futures.append(database.read([&, i](SQLiteConnection&) {
            if (active.fetch_add(1) != 0)
                overlapped = true;
            // order is written without a lock; the test relies on accesses never running at once,
            // which overlapped checks.
            order.push_back(i);
            active.fetch_sub(1);
        }));
    // Other threads submitting at the same time are serialized too.
    std::vector<std::thread> threads;
    std::atomic<int> runs = 0;
    // Four threads each submit 50 accesses and wait for each one, adding 200 runs that also must
    // not overlap with the queued accesses.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                database
                    .read([&](SQLiteConnection&) {
                        if (active.fetch_add(1) != 0)
                            overlapped = true;
                        ++runs;
                        active.fetch_sub(1);
                    })
                    .waitForFinished();
        });
    for (std::thread& thread : threads)
        thread.join();
    for (QFuture<void>& future : futures)
        future.waitForFinished();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(runs, 200);
    ASSERT_EQ(order.size(), 200u);
    // The queued accesses must have run in submission order, 0 to 199.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[size_t(i)], i);
}

TEST(SQLiteDatabaseTest, NestedUseOfTheSameStatementWorks) {
    SQLiteDatabase database(SQLiteDatabase::InMemory{});
    await(database.write([](SQLiteConnection& db) {
        db.executeScript("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1); INSERT INTO t VALUES (2);");
        SQLiteStatement outer = db.prepare("SELECT x FROM t ORDER BY x");
        QList<QByteArray> seen;
        // blobs runs the same SQL while outer is still stepping, so it must leave the outer
        // statement's position intact. Two outer rows times two inner rows give 1, 2, 1, 2.
        while (outer.step())
            seen += db.blobs("SELECT x FROM t ORDER BY x");
        EXPECT_EQ(seen, (QList<QByteArray>{"1", "2", "1", "2"}));
    }));
}

TEST(SQLiteDatabaseTest, MigrationsRunOnceInOrderAndAreRecorded) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.sqlite"));
    QStringList applied;
    const QList<SQLiteMigration> migrations{
        {QStringLiteral("one"), [&](SQLiteConnection& db) { applied << "one", db.execute("CREATE TABLE a (x)"); }},
        {QStringLiteral("two"), [&](SQLiteConnection& db) { applied << "two", db.execute("CREATE TABLE b (x)"); }},
    };
    {
        SQLiteDatabase database(path);
        // migrate is called directly, without await, and the migrations' effects are read
        // afterwards.
        database.migrate(migrations);
    }
    SQLiteDatabase database(path);
    // The same list runs again on reopen, yet applied holds each name once, so identifiers already
    // recorded are skipped.
    database.migrate(migrations);
    EXPECT_EQ(applied, (QStringList{"one", "two"}));
    EXPECT_EQ(await(database.read([](SQLiteConnection& db) {
                  return db.blobs(std::string("SELECT identifier FROM ") + SQLiteDatabase::kMigrationTable);
              })),
              (QList<QByteArray>{"one", "two"}));
}

TEST(SQLiteDatabaseTest, AFailingMigrationLeavesNothingOfItselfBehind) {
    SQLiteDatabase database(SQLiteDatabase::InMemory{});
    const QList<SQLiteMigration> migrations{
        {QStringLiteral("one"), [](SQLiteConnection& db) { db.execute("CREATE TABLE a (x)"); }},
        {QStringLiteral("two"),
         [](SQLiteConnection& db) {
             db.execute("CREATE TABLE b (x)");
             // Migration two creates b and then fails on a, which one already made. Afterwards
             // only a and the migration table exist, so b went away with the failed migration
             // while one stayed.
             db.execute("CREATE TABLE a (x)");
         }},
    };
    try {
        database.migrate(migrations);
        FAIL();
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("table a already exists"));
    }
    EXPECT_EQ(await(database.read([](SQLiteConnection& db) {
                  return db.blobs("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
              })),
              (QList<QByteArray>{"a", SQLiteDatabase::kMigrationTable}));
}

TEST(SQLiteDatabaseTest, AWriterWaitsForAnotherConnectionsLockThenGivesUpInItalian) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.sqlite"));
    SQLiteDatabase other(path);
    await(other.write([](SQLiteConnection& db) { db.execute("CREATE TABLE t (x INTEGER)"); }));

    // Held for less than the wait: the writer gets the lock once it is free.
    std::latch holding(1);
    // brief holds other's write open for 200 ms after its insert. The latch makes sure the lock is
    // taken before patient tries to write.
    QFuture<void> brief = other.write([&](SQLiteConnection& db) {
        db.execute("INSERT INTO t VALUES (1)");
        holding.count_down();
        std::this_thread::sleep_for(200ms);
    });
    holding.wait();
    SQLiteDatabase patient(path);
    // patient waits with its default busyTimeout and commits once brief finishes, so that default
    // outlasts 200 ms.
    await(patient.write([](SQLiteConnection& db) { db.execute("INSERT INTO t VALUES (2)"); }));
    await(brief);

    // Held for longer: the writer gives up, and its transaction leaves nothing.
    std::latch holdingAgain(1);
    std::latch release(1);
    // longer keeps its write open until release is counted down, which happens only after
    // impatient has failed.
    QFuture<void> longer = other.write([&](SQLiteConnection& db) {
        db.execute("INSERT INTO t VALUES (3)");
        holdingAgain.count_down();
        release.wait();
    });
    holdingAgain.wait();
    // With a 50 ms busyTimeout impatient gives up, and its busy failure comes back as the Italian
    // message checked below rather than the engine's text.
    SQLiteDatabase impatient(path, {.busyTimeout = 50ms});
    const QString message = platformMessage(
        [&] { await(impatient.write([](SQLiteConnection& db) { db.execute("INSERT INTO t VALUES (4)"); })); });
    release.count_down();
    await(longer);
    EXPECT_EQ(message, QStringLiteral("La libreria è in uso da un altro programma. Riprova tra qualche istante."));
    // Rows 1, 2 and 3 are present and 4 is not: the write that gave up left nothing.
    EXPECT_EQ(await(impatient.read([](SQLiteConnection& db) { return db.blobs("SELECT x FROM t ORDER BY x"); })),
              (QList<QByteArray>{"1", "2", "3"}));
}

TEST(SQLiteDatabaseTest, AReadSeesOneStateWhileAnotherConnectionCommits) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.sqlite"));
    SQLiteDatabase reader(path);
    SQLiteDatabase writer(path);
    await(writer.write([](SQLiteConnection& db) { db.execute("CREATE TABLE t (x INTEGER)"); }));
    const QList<QByteArray> seen = await(reader.read([&](SQLiteConnection& db) {
        QList<QByteArray> counts = db.blobs("SELECT count(*) FROM t");
        // Awaiting writer inside reader's access works because the two databases serve accesses
        // separately. The commit lands mid-read, yet the second count still sees 0, so a read
        // keeps one state until it ends.
        await(writer.write([](SQLiteConnection& db) { db.execute("INSERT INTO t VALUES (1)"); }));
        counts += db.blobs("SELECT count(*) FROM t");
        return counts;
    }));
    EXPECT_EQ(seen, (QList<QByteArray>{"0", "0"}));
}

TEST(SQLiteDatabaseTest, TheJournalIsCheckpointedBesideTheWriterAndFoldedIntoTheFileOnClose) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.sqlite"));
    // One commit after another, 9 journal pages each: twice the pages at which the writer checkpoints.
    constexpr int kCommits = 900;
    {
        SQLiteDatabase database(path);
        await(database.write([](SQLiteConnection& db) { db.execute("CREATE TABLE t (x BLOB)"); }));
        qint64 largestJournal = 0;
        for (int i = 0; i < kCommits; ++i) {
            await(database.write([](SQLiteConnection& db) {
                db.execute("INSERT INTO t VALUES (?)", {SQLiteValue::blob(QByteArray(8 * 4096, 'x'))});
            }));
            // The -wal file's size is sampled after every commit to keep its peak.
            largestJournal = std::max(largestJournal, QFileInfo(path + "-wal").size());
        }
        // Without checkpoints the journal would hold every page written.
        EXPECT_LT(largestJournal, qint64(kCommits) * 9 * 4096 * 2 / 3);
    }
    // After the database is destroyed the journal file must be gone, with its pages in the main
    // file, as the count of 900 rows on reopen confirms.
    EXPECT_FALSE(QFile::exists(path + "-wal"));
    SQLiteDatabase reopened(path);
    EXPECT_EQ(await(reopened.read([](SQLiteConnection& db) { return db.blob("SELECT count(*) FROM t"); })),
              QByteArray::number(kCommits));
}

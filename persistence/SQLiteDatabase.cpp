#include "persistence/SQLiteDatabase.h"

#include "persistence/BackgroundCheckpoint.h"
#include "persistence/SQLiteErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

namespace {

[[noreturn]] void throwEngineError(sqlite3* db) {
    throw SQLiteErrors::lastError(db);
}

// Whether this process may change the existing file at `info`: the file itself, and its folder, where
// the journal files are created and removed.
bool isWritable(const QFileInfo& info) {
    return info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
}

// The file as a URI, so that options can follow it; every byte beyond the unreserved ones and '/' is
// escaped, as SQLite decodes them all.
QByteArray fileURI(const QString& absolutePath) {
    return "file:" + QFile::encodeName(absolutePath).toPercentEncoding("/");
}

} // namespace

// --- SQLiteStatement ---

SQLiteStatement::SQLiteStatement(sqlite3_stmt* statement, bool* inUse, bool owned)
    : m_statement(statement), m_inUse(inUse), m_owned(owned) {}

SQLiteStatement::SQLiteStatement(SQLiteStatement&& other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr)), m_inUse(std::exchange(other.m_inUse, nullptr)),
      m_owned(other.m_owned) {}

SQLiteStatement::~SQLiteStatement() {
    if (!m_statement)
        return;
    if (m_owned) {
        sqlite3_finalize(m_statement);
        return;
    }
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    if (m_inUse)
        *m_inUse = false;
}

void SQLiteStatement::fail() const {
    throwEngineError(sqlite3_db_handle(m_statement));
}

void SQLiteStatement::bindOne(int index, const SQLiteValue& value) {
    int rc = SQLITE_OK;
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::nullptr_t>)
                rc = sqlite3_bind_null(m_statement, index);
            else if constexpr (std::is_same_v<V, SQLiteValue::Text>)
                rc = sqlite3_bind_text64(m_statement, index, v.utf8.constData(), sqlite3_uint64(v.utf8.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
            else if constexpr (std::is_same_v<V, std::int64_t>)
                rc = sqlite3_bind_int64(m_statement, index, v);
            else if constexpr (std::is_same_v<V, double>)
                rc = sqlite3_bind_double(m_statement, index, v);
            else if constexpr (std::is_same_v<V, bool>)
                rc = sqlite3_bind_int(m_statement, index, v ? 1 : 0);
            else
                // An empty QByteArray may have a null data pointer, which SQLite would bind as NULL.
                rc = v.bytes.isEmpty() ? sqlite3_bind_zeroblob(m_statement, index, 0)
                                       : sqlite3_bind_blob64(m_statement, index, v.bytes.constData(),
                                                             sqlite3_uint64(v.bytes.size()), SQLITE_TRANSIENT);
        },
        value.storage());
    if (rc != SQLITE_OK)
        fail();
}

void SQLiteStatement::bind(SQLiteArguments arguments) {
    int index = 1;
    for (const SQLiteValue& value : arguments)
        bindOne(index++, value);
}

void SQLiteStatement::bind(const QList<SQLiteValue>& arguments) {
    int index = 1;
    for (const SQLiteValue& value : arguments)
        bindOne(index++, value);
}

bool SQLiteStatement::step() {
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail();
}

bool SQLiteStatement::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QByteArrayView SQLiteStatement::blob(int column) const {
    const void* data = sqlite3_column_blob(m_statement, column);
    const int size = sqlite3_column_bytes(m_statement, column);
    return QByteArrayView(static_cast<const char*>(data), size);
}

std::int64_t SQLiteStatement::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

double SQLiteStatement::real(int column) const {
    return sqlite3_column_double(m_statement, column);
}

// --- SQLiteConnection ---

SQLiteConnection::SQLiteConnection(sqlite3* db) : m_db(db) {}

SQLiteConnection::~SQLiteConnection() {
    for (auto& [sql, cached] : m_cache)
        sqlite3_finalize(cached.statement);
    sqlite3_close_v2(m_db);
}

void SQLiteConnection::fail() const {
    throwEngineError(m_db);
}

void SQLiteConnection::executeScript(const char* sql) {
    char* message = nullptr;
    if (const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message); rc != SQLITE_OK) {
        PlatformError error =
            SQLiteErrors::error(sqlite3_extended_errcode(m_db), message ? message : sqlite3_errmsg(m_db));
        sqlite3_free(message);
        throw error;
    }
}

SQLiteStatement SQLiteConnection::prepare(std::string_view sql) {
    auto it = m_cache.find(std::string(sql));
    if (it != m_cache.end() && !*it->second.inUse) {
        sqlite3_reset(it->second.statement);
        *it->second.inUse = true;
        return SQLiteStatement(it->second.statement, it->second.inUse.get(), false);
    }
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, &tail) !=
        SQLITE_OK)
        fail();
    if (!statement) // empty or comment-only text
        throw PlatformError(QStringLiteral("Istruzione SQL vuota."));
    if (it != m_cache.end()) // the cached one is borrowed by an enclosing use: this one is for this use only
        return SQLiteStatement(statement, nullptr, true);
    CachedStatement cached{statement, std::make_unique<bool>(true)};
    bool* inUse = cached.inUse.get();
    m_cache.emplace(std::string(sql), std::move(cached));
    return SQLiteStatement(statement, inUse, false);
}

void SQLiteConnection::execute(std::string_view sql, SQLiteArguments arguments) {
    SQLiteStatement statement = prepare(sql);
    statement.bind(arguments);
    while (statement.step()) {
    }
}

std::optional<QByteArray> SQLiteConnection::blob(std::string_view sql, SQLiteArguments arguments) {
    SQLiteStatement statement = prepare(sql);
    statement.bind(arguments);
    if (!statement.step())
        return std::nullopt;
    return statement.blob(0).toByteArray();
}

QList<QByteArray> SQLiteConnection::blobs(std::string_view sql, SQLiteArguments arguments) {
    SQLiteStatement statement = prepare(sql);
    statement.bind(arguments);
    QList<QByteArray> result;
    while (statement.step())
        result.append(statement.blob(0).toByteArray());
    return result;
}

std::optional<bool> SQLiteConnection::boolean(std::string_view sql, SQLiteArguments arguments) {
    SQLiteStatement statement = prepare(sql);
    statement.bind(arguments);
    if (!statement.step())
        return std::nullopt;
    return statement.integer(0) != 0;
}

QList<bool> SQLiteConnection::booleans(std::string_view sql, SQLiteArguments arguments) {
    SQLiteStatement statement = prepare(sql);
    statement.bind(arguments);
    QList<bool> result;
    while (statement.step())
        result.append(statement.integer(0) != 0);
    return result;
}

void SQLiteConnection::commit() {
    execute("COMMIT");
}

void SQLiteConnection::rollback() noexcept {
    // A failed statement may already have rolled the transaction back; the caller's error is what matters.
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// --- SQLiteDatabase ---

SQLiteDatabase::SQLiteDatabase(const QString& path, SQLiteOpenOptions options)
    : m_executor(QStringLiteral("quenda-sqlite"),
                 options.background ? SerialExecutor::Priority::background : SerialExecutor::Priority::normal) {
    const QFileInfo info(path);
    const bool readOnly = options.readOnly || (info.exists() && !isWritable(info));
    const QString folder = info.absolutePath();
    if (!readOnly && !QDir().mkpath(folder))
        throw PlatformError(
            QStringLiteral("Impossibile creare la cartella “%1”.").arg(QDir::toNativeSeparators(folder)));
    QByteArray uri = fileURI(info.absoluteFilePath());
    // Without journal files beside it, no program has the file open in WAL mode: the file alone is the
    // whole database and is read as unchanging. Otherwise a reader would create the journal files itself
    // (impossible in a folder it may not write) and, unable to remove them, leave them read-only for the
    // writers that come later.
    if (readOnly && !QFile::exists(info.absoluteFilePath() + "-shm") &&
        !QFile::exists(info.absoluteFilePath() + "-wal"))
        uri += "?immutable=1";
    open(uri.toStdString(),
         SQLITE_OPEN_URI | (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), options);
}

SQLiteDatabase::SQLiteDatabase(InMemory) : m_executor(QStringLiteral("quenda-sqlite")) {
    open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, SQLiteOpenOptions{});
}

void SQLiteDatabase::open(const std::string& name, int flags, const SQLiteOpenOptions& options) {
    QFuture<void> opened = m_executor.submit([this, name, flags, options] {
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const PlatformError error = db ? SQLiteErrors::lastError(db) : SQLiteErrors::error(rc, sqlite3_errstr(rc));
            sqlite3_close_v2(db);
            throw error;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, int(options.busyTimeout.count()));
        // Owns the handle from here on, so a failing pragma closes it, on this thread.
        auto connection = std::unique_ptr<SQLiteConnection>(new SQLiteConnection(db));
        connection->executeScript("PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL;");
        // Switching the journal mode writes the file's header: only done on a file this connection
        // creates, never on one that exists (a library already has it; someone else's file must stay as
        // it is).
        const bool isEmpty = !connection->boolean("PRAGMA page_count").value_or(false);
        if (!(flags & SQLITE_OPEN_READONLY) && isEmpty)
            connection->executeScript("PRAGMA journal_mode = WAL");
        if (!(flags & SQLITE_OPEN_READONLY) && connection->blob("PRAGMA journal_mode") == QByteArrayLiteral("wal"))
            m_checkpoint = std::make_unique<BackgroundCheckpoint>(name, flags, db);
        m_connection = std::move(connection);
    });
    opened.waitForFinished(); // rethrows the failure
}

SQLiteDatabase::~SQLiteDatabase() {
    // Queued behind every access already submitted, which the executor runs before it stops.
    m_executor.submit([this] {
        m_checkpoint.reset();
        m_connection.reset();
    });
}

void SQLiteDatabase::migrate(const QList<SQLiteMigration>& migrations) {
    QFuture<void> done = access([&migrations](SQLiteConnection& db) {
        const std::string table = kMigrationTable;
        // Read first: a file that is up to date is left untouched, so it opens even where it may only be read.
        const QSet<QByteArray> applied = db.readTransaction([&] {
            QSet<QByteArray> identifiers;
            const bool hasTable =
                db.boolean("SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?)",
                           {kMigrationTable})
                    .value_or(false);
            if (!hasTable)
                return identifiers;
            for (const QByteArray& identifier : db.blobs("SELECT identifier FROM " + table))
                identifiers.insert(identifier);
            return identifiers;
        });
        for (const SQLiteMigration& migration : migrations) {
            if (applied.contains(migration.identifier.toUtf8()))
                continue;
            // The bookkeeping belongs to the migration's transaction: a failed first migration leaves the
            // file without the table. Another connection may have applied the migration since the read.
            db.transaction([&] {
                db.execute("CREATE TABLE IF NOT EXISTS " + table + " (identifier TEXT NOT NULL PRIMARY KEY)");
                if (db.boolean("SELECT EXISTS (SELECT 1 FROM " + table + " WHERE identifier = ?)",
                               {migration.identifier})
                        .value_or(false))
                    return;
                migration.apply(db);
                db.execute("INSERT INTO " + table + " (identifier) VALUES (?)", {migration.identifier});
            });
        }
    });
    done.waitForFinished(); // rethrows the access's exception
}

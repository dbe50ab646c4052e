/*
 * Turns an SQLite result code into a PlatformError. The busy, read-only and cannot-open conditions
 * get the fixed messages listed in SQLiteErrors.h, and every other code carries the engine's own
 * description.
 */
#include "persistence/SQLiteErrors.h"

#include <sqlite3.h>

namespace SQLiteErrors {

PlatformError error(int code, const char* description) {
    // An extended code holds its primary code in the low byte, so SQLITE_BUSY_SNAPSHOT masks to
    // SQLITE_BUSY.
    switch (code & 0xFF) { // the primary code: every extended variant of a condition reads the same
    case SQLITE_BUSY:
        return PlatformError(
            QStringLiteral("La libreria è in uso da un altro programma. Riprova tra qualche istante."));
    case SQLITE_READONLY:
        return PlatformError(QStringLiteral("La libreria è di sola lettura: le modifiche non possono essere salvate."));
    case SQLITE_CANTOPEN:
        return PlatformError(QStringLiteral("Impossibile aprire il file della libreria."));
    default:
        return PlatformError(QString::fromUtf8(description));
    }
}

PlatformError lastError(sqlite3* db) {
    // The extended code can be passed as it is, because `error` masks it.
    return error(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

} // namespace SQLiteErrors

#pragma once

#include "core/QuendaError.h"

struct sqlite3;

/// The failures of the SQLite engine as the user reads them. The conditions the user can do something
/// about get an Italian message:
/// - the library is locked by another program longer than the wait allows: "La libreria è in uso da un
///   altro programma. Riprova tra qualche istante."
/// - a change to a library this process may only read: "La libreria è di sola lettura: le modifiche non
///   possono essere salvate."
/// - a library file that cannot be opened or created: "Impossibile aprire il file della libreria."
///
/// Any other failure keeps the engine's own description.
namespace SQLiteErrors {

/// The error of a failed call: `code` is the call's result code (primary or extended), `description`
/// the engine's text for it.
PlatformError error(int code, const char* description);

/// The error of the last failed call on `db`.
PlatformError lastError(sqlite3* db);

} // namespace SQLiteErrors

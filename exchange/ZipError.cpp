#include "exchange/ZipError.h"

#include "core/SystemError.h"

#include <cerrno>

namespace {

PlatformError described(const char* sentence) {
    return PlatformError(QString::fromUtf8(sentence));
}

} // namespace

PlatformError zipError(const zip_error_t& error, const QString& path) {
    switch (zip_error_system_type(&error)) {
    case ZIP_ET_SYS:
        // libzip sometimes loses the system's error number; an input/output error is the honest guess.
        return systemError(path, zip_error_code_system(&error) != 0 ? zip_error_code_system(&error) : EIO);
    case ZIP_ET_ZLIB:
        return described("L’archivio ZIP è danneggiato.");
    default:
        break;
    }
    switch (zip_error_code_zip(&error)) {
    case ZIP_ER_NOZIP:
        return described("Il file non è un archivio ZIP.");
    // Reading a damaged archive: its directory contradicts itself, an entry's header or data is broken,
    // or the file ends early.
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_EOF:
    case ZIP_ER_INVAL:
    case ZIP_ER_NOENT:
    case ZIP_ER_COMPRESSED_DATA:
        return described("L’archivio ZIP è danneggiato.");
    case ZIP_ER_MULTIDISK:
        return described("Gli archivi ZIP divisi in più parti non sono supportati.");
    case ZIP_ER_COMPNOTSUPP:
        return described("L’archivio ZIP usa un metodo di compressione non supportato.");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return described("L’archivio ZIP è protetto da password e non può essere letto.");
    case ZIP_ER_MEMORY:
        return described("Memoria insufficiente per leggere o scrivere l’archivio ZIP.");
    default:
        // Faults of the program's use of libzip, not of the file: the number lets a helper find them.
        return PlatformError(
            QStringLiteral("Errore interno nella gestione dell’archivio ZIP (%1).").arg(zip_error_code_zip(&error)));
    }
}

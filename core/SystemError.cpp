/*
 * Builds a PlatformError from a file path and an errno value: describe maps the number to fixed
 * Italian text through one switch, and systemError appends that text after the path.
 */
#include "core/SystemError.h"

#include <QDir>

#include <cerrno>

namespace {

// Pure lookup with no state; EMFILE and ENFILE share one text, and any number not listed, zero and
// negatives included, reaches the default branch.
QString describe(int error) {
    switch (error) {
    case ENOENT:
        return QStringLiteral("File o cartella non esistente");
    case EACCES:
        return QStringLiteral("Permesso negato");
    case EPERM:
        return QStringLiteral("Operazione non permessa");
    case ENOSPC:
        return QStringLiteral("Spazio esaurito sul dispositivo");
    case EDQUOT:
        return QStringLiteral("Quota del disco superata");
    case EROFS:
        return QStringLiteral("File system in sola lettura");
    case EIO:
        return QStringLiteral("Errore di input/output");
    case EISDIR:
        return QStringLiteral("È una cartella");
    case ENOTDIR:
        return QStringLiteral("Non è una cartella");
    case EEXIST:
        return QStringLiteral("Il file esiste già");
    case ENAMETOOLONG:
        return QStringLiteral("Nome del file troppo lungo");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Troppi file aperti");
    case EBUSY:
        return QStringLiteral("Dispositivo o risorsa occupata");
    case EFBIG:
        return QStringLiteral("File troppo grande");
    case ELOOP:
        return QStringLiteral("Troppi livelli di collegamenti simbolici");
    case ENOMEM:
        return QStringLiteral("Memoria insufficiente");
    case EINVAL:
        return QStringLiteral("Argomento non valido");
    default:
        // The system's own words are English here: the number at least lets a helper look it up.
        return QStringLiteral("Errore di sistema %1").arg(error);
    }
}

} // namespace

PlatformError systemError(const QString& path, int error) {
    // For example, path "/tmp/x" with ENOSPC yields "/tmp/x: Spazio esaurito sul dispositivo";
    // toNativeSeparators changes the slashes only on platforms that use backslashes.
    return PlatformError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), describe(error)));
}

#pragma once

#include "core/QuendaError.h"

#include <QString>

#include <zip.h>

/// The PlatformError of a libzip failure on the archive at `path`, in the words an Italian system would
/// use: a failed system call as core/SystemError.h describes it ("…: Spazio esaurito sul dispositivo"),
/// a fault of the archive in a sentence of its own ("Il file non è un archivio ZIP."). libzip's English
/// text never reaches the user.
PlatformError zipError(const zip_error_t& error, const QString& path);

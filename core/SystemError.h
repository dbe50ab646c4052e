#pragma once

#include "core/QuendaError.h"

#include <QString>

/// The PlatformError of a failed system call on the file `path` with the error number `error`: the
/// path, then the failure as an Italian system describes it ("…/mazzo.quenda: Spazio esaurito sul
/// dispositivo"). Common failures of files have their Italian text here; any other is named by its
/// number, since the system's own description would be English.
PlatformError systemError(const QString& path, int error);

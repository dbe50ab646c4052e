#pragma once

#include "heavy-library/HeavyLibrary.h"
#include "persistence/SQLiteLibraryRepository.h"

#include <QTemporaryDir>

/// A data folder holding the heavy library's database, written once per benchmark run into a temporary
/// folder (images are not written).
struct HeavyFolder {
    QTemporaryDir root;
    Instant lastReview;

    HeavyFolder() {
        const LibrarySnapshot library = generateHeavyLibrary();
        lastReview = library.reviews.last().reviewedAt;
        SQLiteLibraryRepository repository(root.filePath(QStringLiteral("library.sqlite")));
        repository.importLibrary(library, true, Instant()).waitForFinished();
    }

    static HeavyFolder& shared() {
        static HeavyFolder folder;
        return folder;
    }
};

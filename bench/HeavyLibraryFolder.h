#pragma once

#include "heavy-library/HeavyLibrary.h"
#include "persistence/SQLiteLibraryRepository.h"

#include <QTemporaryDir>

/// The heavy library written once per run into a temporary data folder, as the application finds it
/// on disk. The page cache is warm after the first use.
struct HeavyLibraryFolder {
    QTemporaryDir root;
    Instant lastReview;

    HeavyLibraryFolder() {
        const LibrarySnapshot library = generateHeavyLibrary();
        lastReview = library.reviews.last().reviewedAt;
        SQLiteLibraryRepository repository(root.filePath(QStringLiteral("library.sqlite")));
        repository.importLibrary(library, true, Instant()).waitForFinished();
    }

    static HeavyLibraryFolder& shared() {
        static HeavyLibraryFolder folder;
        return folder;
    }
};

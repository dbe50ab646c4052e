#pragma once

#include "heavy-library/HeavyLibrary.h"
#include "persistence/SQLiteLibraryRepository.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

/// The heavy library written once per run into a temporary data folder, as the application finds it
/// on disk, or copied there from the data folder that QUENDA_BENCH_DATA_DIR names (`make bench-heavy`),
/// which saves generating it. The page cache is warm after the first use.
struct HeavyLibraryFolder {
    QTemporaryDir root;
    Instant lastReview;

    HeavyLibraryFolder() {
        const QString path = root.filePath(QStringLiteral("library.sqlite"));
        const QString kept = qEnvironmentVariable("QUENDA_BENCH_DATA_DIR");
        if (!kept.isEmpty() && QFile::copy(QDir(kept).filePath(QStringLiteral("library.sqlite")), path)) {
            lastReview = SQLiteLibraryRepository(path).load().result().reviews.last().reviewedAt;
            return;
        }
        const LibrarySnapshot library = generateHeavyLibrary();
        lastReview = library.reviews.last().reviewedAt;
        SQLiteLibraryRepository repository(path);
        repository.importLibrary(library, true, Instant()).waitForFinished();
    }

    static HeavyLibraryFolder& shared() {
        static HeavyLibraryFolder folder;
        return folder;
    }
};

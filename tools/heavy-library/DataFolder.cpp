// Writes the heavy library as a data folder that quenda-cli and the desktop application open as they
// open a user's: library.sqlite, and the images its notes use in Media/ (200 of about 1 MiB).
// Usage: quenda-heavy-data-folder <folder> [seed]. The folder must not hold a library yet.

#include "core/QuendaError.h"
#include "heavy-library/HeavyLibrary.h"
#include "persistence/SQLiteLibraryRepository.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quenda-heavy-data-folder <folder> [seed]\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    HeavyLibraryOptions options;
    options.imageBytes = 1024 * 1024;
    if (argc > 2)
        options.seed = std::strtoull(argv[2], nullptr, 10);
    const QString database = folder.filePath(QStringLiteral("library.sqlite"));
    if (QFile::exists(database)) {
        std::fprintf(stderr, "%s already holds a library\n", qPrintable(folder.path()));
        return 1;
    }
    if (!folder.mkpath(QStringLiteral("Media"))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder.filePath(QStringLiteral("Media"))));
        return 1;
    }
    for (qsizetype i = 0; i < options.images; ++i) {
        const QByteArray image = heavyLibraryImage(options, i);
        QFile file(folder.filePath(QStringLiteral("Media/") + heavyLibraryImageID(image)));
        if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    const LibrarySnapshot library = generateHeavyLibrary(options);
    try {
        SQLiteLibraryRepository(database).importLibrary(library, true, Instant()).waitForFinished();
    } catch (const QuendaError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.errorDescription()));
        return 1;
    } catch (const PlatformError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.description()));
        return 1;
    }
    std::printf("%s: %lld notes, %lld cards, %lld reviews, %lld images\n", qPrintable(folder.path()),
                static_cast<long long>(library.notes.size()), static_cast<long long>(library.cards.size()),
                static_cast<long long>(library.reviews.size()), static_cast<long long>(options.images));
    return 0;
}

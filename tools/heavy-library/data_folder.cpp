// Writes the heavy library as a data folder that quenda-cli and the application open as they are:
// library.sqlite and Media/ with the images the notes use (200 of about 1 MiB, the reference workload).
// Usage: quenda-heavy-data-folder FOLDER [image bytes]; FOLDER must not hold a library yet.

#include "heavy-library/HeavyLibrary.h"
#include "persistence/SQLiteLibraryRepository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quenda-heavy-data-folder FOLDER [image bytes]\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    HeavyLibraryOptions options;
    options.imageBytes = argc > 2 ? std::strtoll(argv[2], nullptr, 10) : 1 << 20;
    const QString database = folder.filePath(QStringLiteral("library.sqlite"));
    if (QFileInfo::exists(database)) {
        std::fprintf(stderr, "%s already exists\n", qPrintable(database));
        return 1;
    }
    try {
        const QDir media(folder.filePath(QStringLiteral("Media")));
        if (!QDir().mkpath(media.path()))
            throw std::runtime_error("cannot create the media folder");
        for (qsizetype i = 0; i < options.images; ++i) {
            const QByteArray image = heavyLibraryImage(options, i);
            QFile file(media.filePath(heavyLibraryImageID(image)));
            if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size())
                throw std::runtime_error("cannot write an image");
        }
        const LibrarySnapshot library = generateHeavyLibrary(options);
        SQLiteLibraryRepository repository(database);
        repository.importLibrary(library, true, options.start).waitForFinished();
        std::printf("%s: %lld decks, %lld notes, %lld cards, %lld reviews, %lld images\n", qPrintable(folder.path()),
                    static_cast<long long>(library.decks.size()), static_cast<long long>(library.notes.size()),
                    static_cast<long long>(library.cards.size()), static_cast<long long>(library.reviews.size()),
                    static_cast<long long>(options.images));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

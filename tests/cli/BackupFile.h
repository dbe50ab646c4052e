#pragma once

#include "core/CardFactory.h"
#include "exchange/QuendaPackage.h"
#include "support/Cli.h"

#include <QFileInfo>
#include <QUrl>

// Content that the command line cannot write (documents, odd study states, any characters) reaches
// quenda-cli the way it reaches a user: in a backup package made elsewhere.

/// A library of one deck named `deckName` holding `notes`, each placed in the deck and given its new
/// cards, everything created at CliLibrary's time.
inline LibrarySnapshot oneDeckLibrary(const QString& deckName, QList<Note> notes) {
    const Instant created = Instant::fromUnixMilliseconds(CliLibrary::kNowMilliseconds);
    LibrarySnapshot library{.libraryID = Uuid::createRandom()};
    library.decks.append(Deck{
        Uuid::createRandom(), deckName, {}, QStringLiteral("sparkle"), QStringLiteral("4F5FE7"), created, created});
    for (Note& note : notes) {
        note.id = Uuid::createRandom();
        note.deckID = library.decks[0].id;
        note.createdAt = note.updatedAt = created;
        library.cards += CardFactory::cards(note, {}, created);
        library.notes.append(note);
    }
    return library;
}

/// Writes `library` as a backup package at `path`.
inline void writeBackup(const LibrarySnapshot& library, const QString& path) {
    QuendaPackage::write(library, PackageKind::backup, QFileInfo(path).absolutePath(), QUrl::fromLocalFile(path),
                         Instant::fromUnixMilliseconds(CliLibrary::kNowMilliseconds));
}

// The import and export flows of AppModel: the only places where the application asks the user for
// files. Dialogs run on the user-interface thread; reading, parsing and writing run on background
// threads on copies of the data, awaited by the action (started into named futures, see Task.h).

#include "app/services/AppModel.h"
#include "app/services/MediaStore.h"
#include "core/Background.h"
#include "core/DurableFile.h"
#include "core/LocalFiles.h"
#include "core/QuendaError.h"
#include "exchange/CSVExchange.h"
#include "persistence/LibraryRepository.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <exception>
#include <utility>

namespace {

// Upper bound for a CSV, TSV or TXT import, which is read whole into memory; readBoundedFile
// states it in its refusal as 33554432 / 1048576 = 32 MB.
constexpr qint64 kMaximumTextFileBytes = 33554432; // 32 MiB

// Result for flows that end before any work starts, such as no dialog service or a dismissed
// dialog: a finished future holding false, awaited like any other action.
QFuture<bool> refused() {
    return QtFuture::makeReadyFuture(false);
}

// Picks the import path by extension alone, case-insensitively. "Lezioni.CSV" goes to the
// delimited-text reader; anything else, including a name without a suffix, goes to the package
// reader.
bool isDelimitedText(const QUrl& url) {
    const QString extension = QFileInfo(url.path()).suffix().toLower();
    return extension == u"csv" || extension == u"tsv" || extension == u"txt";
}

// Decodes the whole buffer at once. Any invalid UTF-8 sequence sets hasError, and the import fails
// with a request for UTF-8 instead of going on with replacement characters.
QString decodeUtf8(const QByteArray& data) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        throw QuendaError::invalidContent(QStringLiteral("Salva il file di testo in formato UTF-8 e riprova."));
    return text;
}

} // namespace

// Reads a local file whole. It refuses non-local URLs, missing paths, directories, empty files and
// files over maximumSize; the message gives the limit in whole MB by integer division.
QByteArray AppModel::readBoundedFile(const QUrl& url, qint64 maximumSize) {
    const QuendaError refusal =
        QuendaError::invalidContent(QStringLiteral("Il file non è valido o supera %1 MB.").arg(maximumSize / 1048576));
    const QFileInfo info(url.toLocalFile());
    // These checks run before any byte is read, so an oversized path or one that is not a file
    // costs no read.
    if (!url.isLocalFile() || !info.exists() || !info.isFile() || info.size() <= 0 || info.size() > maximumSize)
        throw refusal;
    // The file may have grown since its size was read: never take more than one byte past the limit.
    const QByteArray data = LocalFiles::read(info.filePath(), maximumSize + 1);
    // Tests again what was actually read. With the read capped at maximumSize + 1, a file that
    // grew past the limit yields one byte too many and is refused; a file that became empty is
    // refused as well.
    if (data.isEmpty() || data.size() > maximumSize)
        throw refusal;
    return data;
}

// Asks for one file to open. A missing dialog service or a cancelled dialog resolves to false. The
// file is only prepared here; nothing enters the library until applyImport.
QFuture<bool> AppModel::importFile() {
    if (!m_fileDialogs)
        return refused();
    const std::optional<QUrl> url = m_fileDialogs->chooseFileToOpen(
        {QStringLiteral("Importa un mazzo o un backup"),
         QStringLiteral("File Quenda, CSV o TSV. Potrai controllare il contenuto prima di aggiungerlo."), false});
    return url ? prepareImport(*url) : refused();
}

QFuture<bool> AppModel::prepareImport(const QUrl& url) {
    return perform([this, url] { return prepareImportSteps(url); });
}

// Turns the chosen file into the pending ImportRequest. Delimited text becomes a deck package
// whose deck is the existing one of the same name, compared case-insensitively, or a new deck; any
// other file is read as a Quenda package. Example: "Biologia.csv" with a deck "biologia" in the
// library fills that deck, keeping its id.
Task<void> AppModel::prepareImportSteps(QUrl url) {
    ImportedPackage package;
    if (isDelimitedText(url)) {
        const QString deckName = QFileInfo(url.path()).completeBaseName();
        std::optional<Deck> target;
        for (const Deck& deck : std::as_const(m_library.decks))
            if (deck.name.compare(deckName, Qt::CaseInsensitive) == 0) {
                target = deck;
                break;
            }
        // One instant serves as the new deck's creation and modification times and as the time
        // given to the CSV reader.
        const Instant now = m_clock.now();
        if (!target)
            target = Deck{Uuid::createRandom(),     deckName, {}, QStringLiteral("square.stack.3d.up"),
                          QStringLiteral("4F5FE7"), now,      now};
        // The lambda captures the URL, a copy of the deck and the time, so the background thread
        // never reads m_library.
        auto work = runInBackground([url, deck = *target, now] {
            const QString text = decodeUtf8(readBoundedFile(url, kMaximumTextFileBytes));
            return ImportedPackage{PackageKind::deck, CSVExchange::read(text, deck, now), {}};
        });
        package = co_await on(this, std::move(work));
    } else {
        // Images are staged in the data folder, so that moving them into the media folder is a rename.
        auto work = runInBackground(
            [url, now = m_clock.now(), staging = m_rootDirectory] { return QuendaPackage::read(url, now, staging); });
        package = co_await on(this, std::move(work));
    }
    // A failure in either reader throws before this line, so no pending import is set. The request
    // gets a fresh id and the file name.
    setPendingImport(ImportRequest{Uuid::createRandom(), std::move(package), QFileInfo(url.path()).fileName()});
}

QFuture<bool> AppModel::applyImport(const ImportRequest& request, bool replace) {
    return perform([this, request, replace] { return applyImportSteps(request, replace); });
}

// The order of steps matters: stop the timed backup, write a pre-import copy, check the images,
// commit, then move the images. A throw at any step skips the rest, so staged images stay out of
// the media folder and the pending import stays set.
Task<void> AppModel::applyImportSteps(ImportRequest request, bool replace) {
    // Replacing the library with a deck would throw away everything else the user has.
    if (replace && request.package.kind != PackageKind::backup)
        throw QuendaError::invalidContent(
            QStringLiteral("Solo un backup può sostituire la libreria: questo file è un mazzo. Importalo "
                           "per unirlo alla libreria."));
    // No automatic backup of the old library may be written during or after the import.
    cancelPendingBackup();
    // Advances the backup revision together with the cancellation above, so backups requested from
    // now on carry a higher revision than any issued before the import.
    ++m_backupRevision;
    repository();
    // An empty library has nothing to save, so the pre-import copy is written only when at least
    // one deck exists.
    if (!m_library.decks.isEmpty())
        co_await on(this, m_backupService.writeBeforeImport(m_library, m_clock.now()));
    // Images are checked before the commit, so a bad image in the package fails the import while
    // the library is unchanged.
    auto check = runInBackground([media = request.package.media] { MediaStore::checkPackageImages(media); });
    co_await on(this, std::move(check));
    co_await on(this, repository().importLibrary(request.package.snapshot, replace, m_clock.now()));
    // Only a committed library takes the images: a failure before leaves the media folder untouched.
    auto move = runInBackground([media = request.package.media, directory = m_mediaDirectory] {
        MediaStore::moveStagedImages(media, directory);
    });
    co_await on(this, std::move(move));
    // Reloading after the commit makes m_library match the repository. Only then is the pending
    // import cleared and the selection reset.
    co_await on(this, reload());
    setPendingImport(std::nullopt);
    setSelection(NavigationItem::library());
    // Timed backups, stopped at the start, are scheduled again only on this success path.
    scheduleBackup();
    notify(replace ? QStringLiteral("Backup ripristinato") : QStringLiteral("Importazione completata"));
}

// A deck export holds only that deck with its notes and cards, filtered by deckID. It uses a fresh
// random library id rather than the user's.
QFuture<bool> AppModel::exportDeck(const Deck& deck) {
    LibrarySnapshot snapshot{.libraryID = Uuid::createRandom(), .decks = {deck}};
    for (const Note& note : std::as_const(m_library.notes))
        if (note.deckID == deck.id)
            snapshot.notes.append(note);
    for (const Flashcard& card : std::as_const(m_library.cards))
        if (card.deckID == deck.id)
            snapshot.cards.append(card);
    return exportPackage(std::move(snapshot), PackageKind::deck, deck.name + QStringLiteral(".quenda"));
}

QFuture<bool> AppModel::exportBackup() {
    return exportPackage(m_library, PackageKind::backup, QStringLiteral("Quenda-backup.quenda"));
}

// Shared by deck and backup exports. The save dialog runs here on the calling thread and the
// writing runs as an action; a missing dialog service or a cancelled dialog gives false.
QFuture<bool> AppModel::exportPackage(LibrarySnapshot snapshot, PackageKind kind, const QString& filename) {
    if (!m_fileDialogs)
        return refused();
    const QString title =
        kind == PackageKind::backup ? QStringLiteral("Esporta un backup completo") : QStringLiteral("Condividi mazzo");
    const std::optional<QUrl> location = m_fileDialogs->chooseSaveLocation({filename, title, {}});
    if (!location)
        return refused();
    return perform([this, snapshot = std::move(snapshot), kind, url = *location] {
        return exportPackageSteps(snapshot, kind, url);
    });
}

Task<void> AppModel::exportPackageSteps(LibrarySnapshot snapshot, PackageKind kind, QUrl location) {
    // An exported backup and a timed one each hold the whole library as JSON: the one that comes second
    // waits, so that memory holds one of them at a time.
    const bool wholeLibrary = kind == PackageKind::backup;
    if (wholeLibrary) {
        if (m_isBackingUp)
            co_await on(this, QFuture<void>(m_runningBackup));
        // Set before writing and cleared on every outcome below. If m_backupFollowsUp was set
        // meanwhile, it is reset and a backup timer is started with no delay.
        m_isExportingLibrary = true;
    }
    auto work = runInBackground([snapshot = std::move(snapshot), kind, location, media = m_mediaDirectory,
                                 now = m_clock.now()] { QuendaPackage::write(snapshot, kind, media, location, now); });
    // The failure is held instead of propagating, so the flag reset below runs on every path. It
    // is rethrown afterwards, so the action still fails and no success message is shown.
    std::exception_ptr failure;
    try {
        co_await on(this, std::move(work));
    } catch (...) {
        failure = std::current_exception();
    }
    if (wholeLibrary) {
        m_isExportingLibrary = false;
        if (std::exchange(m_backupFollowsUp, false))
            startBackupTimer(0);
    }
    if (failure)
        std::rethrow_exception(failure);
    notify(QStringLiteral("File esportato"));
}

// Only the deck's notes, matched by deckID, are copied on the calling thread before the action
// starts.
QFuture<bool> AppModel::exportCSV(const Deck& deck) {
    if (!m_fileDialogs)
        return refused();
    const std::optional<QUrl> location = m_fileDialogs->chooseSaveLocation(
        {deck.name + QStringLiteral(".csv"),
         {},
         QStringLiteral("CSV è un formato di testo parziale: non include immagini, formattazione e progressi. Per "
                        "conservarli, e per le carte cloze con formule, usa un file Quenda.")});
    if (!location)
        return refused();
    QList<Note> notes;
    for (const Note& note : std::as_const(m_library.notes))
        if (note.deckID == deck.id)
            notes.append(note);
    return perform([this, notes, url = *location] { return exportCSVSteps(notes, url); });
}

Task<void> AppModel::exportCSVSteps(QList<Note> notes, QUrl location) {
    // A non-local destination fails inside the background work. The file is replaced through
    // DurableFile with the UTF-8 bytes of the CSV text.
    auto work = runInBackground([notes = std::move(notes), location] {
        if (!location.isLocalFile())
            throw QuendaError::invalidContent(QStringLiteral("Scegli una destinazione locale per il file."));
        DurableFile::replace(location.toLocalFile(), CSVExchange::write(notes).toUtf8());
    });
    co_await on(this, std::move(work));
    notify(QStringLiteral("CSV esportato"));
}

// Lets the user pick one image. A missing dialog service or a cancelled dialog gives a finished
// future with no value; otherwise the result is the stored image's identifier.
QFuture<std::optional<QString>> AppModel::chooseImage() {
    const std::optional<QUrl> url =
        m_fileDialogs ? m_fileDialogs->chooseFileToOpen({{}, {}, true}) : std::optional<QUrl>();
    if (!url)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    QFuture<QString> stored =
        storeImage([directory = m_mediaDirectory, url = *url] { return MediaStore(directory).importImage(url); });
    return stored.then([](const QString& identifier) { return std::optional<QString>(identifier); });
}

QFuture<QString> AppModel::importImage(const QByteArray& data, const std::optional<QString>& preferredExtension) {
    return storeImage([directory = m_mediaDirectory, data, preferredExtension] {
        return MediaStore(directory).importImage(data, preferredExtension);
    });
}

// Runs an image store in the background. Cancellation is rethrown untouched. Any other failure
// also sets the visible error message before being rethrown to the caller.
Task<QString> AppModel::storeImage(std::function<QString()> store) {
    auto work = runInBackground(std::move(store));
    try {
        co_return co_await on(this, std::move(work));
    } catch (const OperationCancelled&) {
        throw;
    } catch (...) {
        setErrorMessage(messageOf(std::current_exception()));
        throw;
    }
}

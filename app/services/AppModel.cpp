/*
 * Carries out the model declared in AppModel.h. Each user action goes through `perform`, which
 * lets one run at a time, writes through the repository, reloads the in-memory snapshot, then
 * calls `scheduleBackup` and, for some actions, shows a toast. Reviews and undos patch the
 * snapshot in place when `m_snapshotIsCurrent` says it matches the store. Automatic backups are
 * tracked by a revision counter and a cancellation token, so only the newest request reports its
 * outcome. A rest period, ten times the length of the last timed backup, keeps backups from
 * running back to back. Derived values are read from `m_library` and `m_currentDate`, with the
 * reviews of the current day cached in `m_dayReviews`.
 */
#include "app/services/AppModel.h"

#include "app/services/TextSearch.h"
#include "core/CardFactory.h"
#include "core/QuendaError.h"
#include "core/StudyQueue.h"
#include "core/StudyScheduler.h"
#include "exchange/StagedMedia.h"
#include "persistence/SQLiteLibraryRepository.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>

namespace {

constexpr double kToastSeconds = 3;
// This is the shortest delay after a change; `scheduleBackup` waits the larger of this and the
// rest still left. For example, a 20 s backup that ended at t=100 rests until t=300, so a change
// at t=150 waits max(6, 150) = 150 s.
constexpr double kBackupDelaySeconds = 6;
// While the user keeps changing a large library, a backup (tens of seconds there) starts at most once per
// ten times the length of the last one: backups take at most a tenth of a processor.
constexpr double kBackupRestFactor = 10;
constexpr double kClockSeconds = 10;

// Thrown by `repository()` while no database is open: before `start` has succeeded, or after it
// failed and reset the repository.
QuendaError unavailable() {
    return QuendaError::invalidContent(QStringLiteral("L’archivio non è disponibile."));
}

// A random library ID gives the model a valid empty snapshot before the first load replaces it.
LibrarySnapshot emptyLibrary() {
    return LibrarySnapshot{.libraryID = Uuid::createRandom()};
}

} // namespace

// Rethrowing is how the type held by an exception_ptr is examined. The catch clauses are tried in
// order, and anything unknown falls back to a generic Italian message.
QString messageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const QuendaError& e) {
        return e.errorDescription();
    } catch (const PlatformError& e) {
        return e.description();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Errore sconosciuto.");
    }
}

AppModel::AppModel(QString rootDirectory, Clock& clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_library(emptyLibrary()), m_currentDate(clock.now()),
      m_rootDirectory(rootDirectory), m_mediaDirectory(QDir(rootDirectory).filePath(QStringLiteral("Media"))),
      m_backupDirectory(QDir(rootDirectory).filePath(QStringLiteral("Backups"))),
      m_backupService(m_backupDirectory, m_mediaDirectory) {}

// The timer callbacks capture `this`, so every timer is cancelled before the members are
// destroyed. Cancelling the token makes a backup coroutine that has not started yet return at
// once.
AppModel::~AppModel() {
    m_backupToken.cancel();
    m_backupTimer.cancel();
    m_toastTimer.cancel();
    m_clockTimer.cancel();
}

QString AppModel::defaultRootDirectory() {
    // An empty value counts as unset and falls through to the platform data location.
    const QString fromEnvironment = qEnvironmentVariable("QUENDA_DATA_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Quenda"));
}

// Properties

template <typename T> static bool assign(T& field, const T& value) {
    // Returns whether the value changed, so each setter emits its signal only on a real change.
    if (field == value)
        return false;
    field = value;
    return true;
}

void AppModel::setLibrary(LibrarySnapshot library) {
    if (m_library == library)
        return;
    m_library = std::move(library);
    // The cached day reviews hold positions into the old snapshot's review list, so they must be
    // rebuilt for the new one.
    m_dayReviews.reset();
    emit libraryChanged();
}
void AppModel::setSelection(const NavigationItem& selection) {
    if (assign(m_selection, selection))
        emit selectionChanged();
}
void AppModel::setSearch(const QString& search) {
    if (assign(m_search, search))
        emit searchChanged();
}
void AppModel::setIsLoading(bool value) {
    if (assign(m_isLoading, value))
        emit isLoadingChanged();
}
void AppModel::setIsWorking(bool value) {
    if (assign(m_isWorking, value))
        emit isWorkingChanged();
}
void AppModel::setErrorMessage(const std::optional<QString>& message) {
    if (assign(m_errorMessage, message))
        emit errorMessageChanged();
}
void AppModel::clearErrorMessage() {
    setErrorMessage(std::nullopt);
}
void AppModel::setStartupError(const std::optional<QString>& message) {
    if (assign(m_startupError, message))
        emit startupErrorChanged();
}
void AppModel::setToast(const std::optional<QString>& toast) {
    if (assign(m_toast, toast))
        emit toastChanged();
}
void AppModel::setPendingImport(const std::optional<ImportRequest>& request) {
    if (assign(m_pendingImport, request))
        emit pendingImportChanged();
}
void AppModel::dismissImport() {
    setPendingImport(std::nullopt);
}
void AppModel::setLastBackup(const std::optional<Instant>& date) {
    if (assign(m_lastBackup, date))
        emit lastBackupChanged();
}
void AppModel::setBackupError(const std::optional<QString>& message) {
    if (assign(m_backupError, message))
        emit backupErrorChanged();
}
void AppModel::setCurrentDate(Instant date) {
    if (assign(m_currentDate, date))
        emit currentDateChanged();
}

// Start-up and reload

QFuture<void> AppModel::start() {
    return startTask();
}

Task<void> AppModel::startTask() {
    // A second call while starting, or after a successful start, does nothing. A failure resets
    // `m_repository`, which lets `start` run again.
    if (m_isStarting || m_repository)
        co_return;
    m_isStarting = true;
    setIsLoading(true);
    setStartupError(std::nullopt);
    std::exception_ptr failure;
    try {
        // mkpath also succeeds when the folder already exists.
        for (const QString& directory : {m_rootDirectory, m_mediaDirectory, m_backupDirectory})
            if (!QDir().mkpath(directory))
                throw PlatformError(QStringLiteral("Impossibile creare la cartella “%1”.").arg(directory));
        // Images staged by imports that a crash or a kill interrupted.
        StagedMedia::removeAbandoned(m_rootDirectory);
        // Must be set before `reload`, which reaches the store through `repository()`.
        m_repository = std::make_unique<SQLiteLibraryRepository>(QDir(m_rootDirectory).filePath("library.sqlite"));
        co_await on(this, reload());
        setStartupError(std::nullopt);
        if (!m_library.decks.isEmpty())
            scheduleBackup();
    } catch (const OperationCancelled&) {
        // A cancelled start leaves no error message, but it drops the repository so that the next
        // `start` tries again.
        m_repository.reset();
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure is captured in the catch and handled here, after the try block, so that the
    // cleanup runs in one place for every kind of error.
    if (failure) {
        m_repository.reset();
        setStartupError(messageOf(failure));
    }
    m_isStarting = false;
    setIsLoading(false);
}

LibraryRepository& AppModel::repository() const {
    if (!m_repository)
        throw unavailable();
    return *m_repository;
}

Task<void> AppModel::reload() {
    // Cleared before loading: if the load fails after a write, the snapshot stays marked stale and
    // the next review does a full reload.
    m_snapshotIsCurrent = false;
    // The result is moved out of the future: a copy left in it would share the lists, and the next review
    // would then copy the whole history to append to it.
    QFuture<LibrarySnapshot> loading = repository().load();
    // Awaiting a void view of the future keeps the snapshot in `loading`, so `takeResult` can move
    // it out instead of copying it.
    co_await on(this, QFuture<void>(loading));
    setLibrary(loading.takeResult());
    m_snapshotIsCurrent = true;
    setCurrentDate(m_clock.now());
}

// This mirrors one recorded review. It updates the card's memory and appends the event, and when
// the cache covers that day it adds the new index (for example, after the append that makes 101
// reviews, position 100).
void AppModel::applyRecordedReview(const ReviewEvent& event) {
    for (Flashcard& card : m_library.cards)
        if (card.id == event.cardID) {
            card.memory = event.after;
            break;
        }
    m_library.reviews.append(event); // the store lists reviews in insertion order
    // When the cache is absent or covers another day, it is left alone; `dayReviews` rebuilds it
    // on demand.
    if (m_dayReviews && m_dayReviews->contains(event.reviewedAt))
        m_dayReviews->positions.push_back(m_library.reviews.size() - 1);
    emit libraryChanged();
    setCurrentDate(m_clock.now());
}

void AppModel::applyUndoneReview(const ReviewEvent& undone) {
    for (Flashcard& card : m_library.cards)
        if (card.id == undone.cardID) {
            card.memory = undone.before;
            break;
        }
    // The search runs backwards because the undone review is normally among the latest. It is
    // replaced in place, so the list length and the cached day positions stay valid.
    for (qsizetype i = m_library.reviews.size() - 1; i >= 0; --i)
        if (m_library.reviews[i].id == undone.id) {
            m_library.reviews[i] = undone;
            break;
        }
    emit libraryChanged();
    setCurrentDate(m_clock.now());
}

// Actions

Task<bool> AppModel::perform(Operation operation) {
    // A second action is refused with false and no message, and nothing is started.
    if (m_isWorking)
        co_return false;
    setIsWorking(true);
    std::exception_ptr failure;
    bool done = false;
    try {
        co_await on(this, operation());
        done = true;
    } catch (const OperationCancelled&) {
    } catch (...) {
        failure = std::current_exception();
        // The message is shown once in `errorMessage`, and the exception is kept so the future
        // fails too.
        setErrorMessage(messageOf(failure));
    }
    // `isWorking` is cleared before the rethrow, so a failed action does not block the next one.
    setIsWorking(false);
    if (failure)
        std::rethrow_exception(failure);
    co_return done;
}

QFuture<bool> AppModel::saveDeck(const Deck& deck) {
    // The lambda and the Steps coroutine take copies, so the caller's objects may be gone by the
    // time the steps run.
    return perform([this, deck] { return saveDeckSteps(deck); });
}

Task<void> AppModel::saveDeckSteps(Deck deck) {
    co_await on(this, repository().saveDeck(deck));
    co_await on(this, reload());
    // The deck is selected only after the reload, so it is already in the snapshot when the view
    // looks it up.
    setSelection(NavigationItem::deck(deck.id));
    scheduleBackup();
}

QFuture<bool> AppModel::saveNote(const Note& note) {
    return perform([this, note] { return saveNoteSteps(note); });
}

Task<void> AppModel::saveNoteSteps(Note note) {
    QList<Flashcard> existing;
    for (const Flashcard& card : std::as_const(m_library.cards))
        if (card.noteID == note.id)
            existing.append(card);
    // The note's current cards come from the snapshot before the write, and the note and its
    // derived cards are saved in one repository call.
    const QList<Flashcard> cards = CardFactory::cards(note, existing, m_clock.now());
    co_await on(this, repository().saveNote(note, cards));
    co_await on(this, reload());
    notify(QStringLiteral("Carta salvata"));
    scheduleBackup();
}

QFuture<bool> AppModel::deleteNote(const Note& note) {
    return perform([this, id = note.id] { return deleteNoteSteps(id); });
}

Task<void> AppModel::deleteNoteSteps(Uuid noteID) {
    co_await on(this, repository().deleteNote(noteID));
    co_await on(this, reload());
    scheduleBackup();
    notify(QStringLiteral("Carta eliminata"));
}

QFuture<bool> AppModel::deleteDeck(const Deck& deck) {
    return perform([this, id = deck.id] { return deleteDeckSteps(id); });
}

Task<void> AppModel::deleteDeckSteps(Uuid deckID) {
    co_await on(this, repository().deleteDeck(deckID));
    co_await on(this, reload());
    setSelection(NavigationItem::library());
    scheduleBackup();
}

QFuture<bool> AppModel::toggleSuspended(const Note& note) {
    QList<Uuid> cardIDs;
    bool allSuspended = true;
    for (const Flashcard& card : std::as_const(m_library.cards)) {
        if (card.noteID != note.id)
            continue;
        cardIDs.append(card.id);
        allSuspended = allSuspended && card.isSuspended;
    }
    // Example: a note whose 3 cards include 2 suspended gives suspend = true; with all 3 suspended
    // it gives false, which resumes them. A note with no cards gives false and an empty ID list.
    const bool suspend = !cardIDs.isEmpty() && !allSuspended;
    return perform([this, cardIDs, suspend] { return setSuspendedSteps(cardIDs, suspend); });
}

Task<void> AppModel::setSuspendedSteps(QList<Uuid> cardIDs, bool suspended) {
    co_await on(this, repository().setSuspended(cardIDs, suspended));
    co_await on(this, reload());
    scheduleBackup();
}

QFuture<bool> AppModel::review(const Flashcard& card, ReviewRating rating) {
    return perform([this, card, rating] { return reviewSteps(card, rating); });
}

Task<void> AppModel::reviewSteps(Flashcard card, ReviewRating rating) {
    // The new memory state is computed from the caller's copy of the card and the current time,
    // using the preferred retention.
    const ReviewEvent event =
        StudyScheduler(m_library.preferences.desiredRetention).review(card, rating, m_clock.now());
    co_await on(this, repository().recordReview(event));
    // The snapshot is patched in memory only when it is known to match the store; otherwise the
    // whole library is reloaded.
    if (m_snapshotIsCurrent)
        applyRecordedReview(event);
    else
        co_await on(this, reload());
    scheduleBackup();
}

QFuture<std::optional<ReviewEvent>> AppModel::undoReview() {
    return undoReviewTask();
}

Task<std::optional<ReviewEvent>> AppModel::undoReviewTask() {
    // Shared by the operation and this task, so the undone review is still readable after
    // `perform` finishes or fails.
    auto undone = std::make_shared<std::optional<ReviewEvent>>();
    QFuture<bool> done = perform([this, undone] { return undoReviewSteps(undone); });
    try {
        co_await on(this, std::move(done));
    } catch (...) {
        // The review is undone in the store whatever failed after it: the caller must learn which one.
        if (!*undone)
            throw;
    }
    co_return *undone;
}

Task<void> AppModel::undoReviewSteps(std::shared_ptr<std::optional<ReviewEvent>> undone) {
    *undone = co_await on(this, repository().undoLastReview(m_clock.now()));
    if (m_snapshotIsCurrent) {
        if (*undone)
            applyUndoneReview(**undone);
        else
            setCurrentDate(m_clock.now());
    } else {
        co_await on(this, reload());
    }
    scheduleBackup();
}

QFuture<bool> AppModel::savePreferences(const StudyPreferences& preferences) {
    return perform([this, preferences] { return savePreferencesSteps(preferences); });
}

Task<void> AppModel::savePreferencesSteps(StudyPreferences preferences) {
    co_await on(this, repository().savePreferences(preferences));
    co_await on(this, reload());
    scheduleBackup();
}

QFuture<bool> AppModel::addExampleDeck() {
    const Instant now = m_clock.now();
    // Fresh random IDs on every call make each call add a separate deck and new notes.
    const Deck deck{Uuid::createRandom(),
                    QStringLiteral("Piccole scoperte"),
                    QStringLiteral("Sei idee per provare Quenda"),
                    QStringLiteral("sparkle"),
                    QStringLiteral("4F5FE7"),
                    now,
                    now};
    const struct {
        NoteKind kind;
        const char16_t* front;
        const char16_t* back;
        const char16_t* tag;
    } samples[] = {
        {NoteKind::basic, u"Qual è la capitale del Giappone?", u"Tokyo.", u"geografia"},
        {NoteKind::reversed, u"Serendipity", u"Una scoperta felice e inattesa.", u"inglese"},
        {NoteKind::cloze, u"Il simbolo chimico dell’oro è {{c1::Au}}.", u"Dal latino aurum.", u"scienza"},
        {NoteKind::basic, u"Chi ha scritto il romanzo 1984?", u"George Orwell.", u"libri"},
        {NoteKind::basic, u"Quanti lati ha un esagono?", u"Sei.", u"geometria"},
    };
    QList<Note> notes;
    for (const auto& sample : samples)
        notes.append(Note{.id = Uuid::createRandom(),
                          .deckID = deck.id,
                          .kind = sample.kind,
                          .front = QString::fromUtf16(sample.front),
                          .back = QString::fromUtf16(sample.back),
                          .tags = {QString::fromUtf16(sample.tag)},
                          .createdAt = now,
                          .updatedAt = now});
    return perform([this, deck, notes] { return addExampleDeckSteps(deck, notes); });
}

Task<void> AppModel::addExampleDeckSteps(Deck deck, QList<Note> notes) {
    // The sample is a small snapshot of its own, with its own random library ID; each note's cards
    // are created with no existing cards.
    LibrarySnapshot sample{.libraryID = Uuid::createRandom(), .decks = {deck}, .notes = notes};
    const Instant now = m_clock.now();
    for (const Note& note : std::as_const(notes))
        sample.cards += CardFactory::cards(note, {}, now);
    co_await on(this, repository().importLibrary(sample, false, m_clock.now()));
    co_await on(this, reload());
    setSelection(NavigationItem::today());
    scheduleBackup();
    notify(QStringLiteral("Il tuo primo mazzo è pronto"));
}

// Timers

void AppModel::notify(const QString& message) {
    // The old timer is cancelled first, so an earlier toast's timer cannot clear the new message
    // before its 3 seconds are up.
    m_toastTimer.cancel();
    setToast(message);
    m_toastTimer = m_clock.startTimer(kToastSeconds, this, [this] { setToast(std::nullopt); });
}

void AppModel::observeClock() {
    m_clockTimer.cancel();
    tickClock();
}

void AppModel::stopObservingClock() {
    m_clockTimer.cancel();
}

void AppModel::tickClock() {
    setCurrentDate(m_clock.now());
    // Each tick schedules the next one, and `stopObservingClock` breaks the chain by cancelling
    // it.
    m_clockTimer = m_clock.startTimer(kClockSeconds, this, [this] { tickClock(); });
}

void AppModel::cancelPendingBackup() {
    m_backupTimer.cancel();
    m_backupToken.cancel();
}

void AppModel::scheduleBackup() {
    // This cancels the waiting timer and the current token, so a backup still in progress under
    // that token is treated as superseded. The revision bump also makes its result be ignored.
    cancelPendingBackup();
    ++m_backupRevision;
    m_backupToken = CancellationToken();
    const double resting = m_backupRestsUntil.referenceSeconds() - m_clock.now().referenceSeconds();
    startBackupTimer(std::max(kBackupDelaySeconds, resting));
}

void AppModel::startBackupTimer(double seconds) {
    m_backupTimer = m_clock.startTimer(seconds, this, [this] {
        // While a timed backup or a library export runs, the request is only flagged. When a timed
        // backup finishes, it restarts the timer itself.
        if (m_isBackingUp || m_isExportingLibrary)
            m_backupFollowsUp = true;
        else
            m_runningBackup = writeAutomaticBackup(m_backupRevision, m_backupToken, std::nullopt).future();
    });
}

QFuture<void> AppModel::writePendingBackup() {
    // A running backup of the latest change is waited for: it is still reading the library.
    if (!m_backupTimer.isActive() && !m_backupFollowsUp)
        return m_isBackingUp ? m_runningBackup : QtFuture::makeReadyFuture();
    // The delayed backup is written now from the in-memory snapshot, under the current revision
    // and token.
    m_backupTimer.cancel();
    m_backupFollowsUp = false;
    // Whoever flushes is done changing the library, so the snapshot may be shared without a copy.
    return writeAutomaticBackup(m_backupRevision, m_backupToken, m_library);
}

Task<void> AppModel::writeAutomaticBackup(quint64 revision, CancellationToken token,
                                          std::optional<LibrarySnapshot> snapshot) {
    // A request cancelled before it began writes nothing and changes no state.
    if (token.isCancelled())
        co_return;
    // Timed backups read their own copy of the library; flushes bring their snapshot with them.
    const bool timed = !snapshot;
    const Instant started = m_clock.now();
    if (timed)
        m_isBackingUp = true;
    std::exception_ptr failure;
    std::optional<Instant> written;
    bool cancelled = false;
    try {
        if (timed) {
            if (!m_backupSource)
                m_backupSource =
                    std::make_unique<SQLiteLibraryRepository>(QDir(m_rootDirectory).filePath("library.sqlite"),
                                                              SQLiteOpenOptions{.readOnly = true, .background = true});
            // Moved out of the future: copying a heavy library here would stall the interface for as long.
            QFuture<LibrarySnapshot> loading = m_backupSource->load();
            co_await on(this, QFuture<void>(loading));
            snapshot = loading.takeResult();
        }
        QFuture<std::optional<Instant>> writing = m_backupService.writeAutomatic(
            *std::exchange(snapshot, std::nullopt), revision, m_clock.now(), m_clock.timeZone(), token);
        written = co_await on(this, std::move(writing));
    } catch (const OperationCancelled&) {
        cancelled = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (timed) {
        m_isBackingUp = false;
        const double length = std::max(0.0, m_clock.now().referenceSeconds() - started.referenceSeconds());
        // Example: a timed backup that took 3 s rests until 30 s from now, and a follow-up request
        // waits those same 30 s.
        m_backupRestsUntil = m_clock.now().addingSeconds(kBackupRestFactor * length);
        if (std::exchange(m_backupFollowsUp, false))
            startBackupTimer(kBackupRestFactor * length);
    }
    // A cancelled backup reports nothing, neither an error nor a date.
    if (cancelled)
        co_return;
    // A newer request supersedes this one: its outcome, even a failure, is no longer news.
    if (token.isCancelled() || m_backupRevision != revision)
        co_return;
    if (failure) {
        setBackupError(messageOf(failure));
        co_return;
    }
    // With no written date, `lastBackup` keeps its previous value, but the backup error is still
    // cleared.
    if (written)
        setLastBackup(written);
    setBackupError(std::nullopt);
}

// Derived values

QList<Note> AppModel::notes(const std::optional<Uuid>& deckID) const {
    QList<Note> result;
    // The search is built once per call and only when the text is not empty; an empty search keeps
    // every note of the deck.
    std::optional<TextSearch> search;
    if (!m_search.isEmpty())
        search.emplace(m_search);
    for (const Note& note : m_library.notes) {
        if (deckID && note.deckID != *deckID)
            continue;
        if (search) {
            // The plain text of a rich document is used when there is one. Front, back and tags
            // are joined with spaces, so a match can cross from one field into the next.
            const QString front = note.frontDocument ? note.frontDocument->exportText() : note.front;
            const QString back = note.backDocument ? note.backDocument->exportText() : note.back;
            if (!search->isContained(front + u' ' + back + u' ' + note.tags.join(u' ')))
                continue;
        }
        result.append(note);
    }
    // The sort is stable, so notes with the same update time keep their library order.
    std::stable_sort(result.begin(), result.end(),
                     [](const Note& a, const Note& b) { return a.updatedAt > b.updatedAt; });
    return result;
}

QList<Flashcard> AppModel::queue(const std::optional<Uuid>& deckID, const std::optional<Instant>& now) const {
    // Without an explicit time, the queue uses `m_currentDate`, which moves only on clock ticks
    // and `setCurrentDate`.
    const Instant at = now.value_or(m_currentDate);
    return StudyQueue::cards(m_library, dayReviews(at), deckID, at);
}

const StudyQueue::DayReviews& AppModel::dayReviews(Instant now) const {
    const QTimeZone zone = m_clock.timeZone();
    // The cache is rebuilt when it is absent, when `now` falls outside its day, or when the time
    // zone has changed. The returned reference stays valid until the next rebuild.
    if (!m_dayReviews || !m_dayReviews->contains(now) || m_dayReviewsZone != zone) {
        m_dayReviews = StudyQueue::reviewsOfDay(m_library, now, zone);
        m_dayReviewsZone = zone;
    }
    return *m_dayReviews;
}

std::optional<Deck> AppModel::selectedDeck() const {
    if (m_selection.kind() != NavigationItem::Kind::deck)
        return std::nullopt;
    for (const Deck& deck : m_library.decks)
        if (deck.id == m_selection.deckID())
            return deck;
    return std::nullopt;
}

QList<ReviewEvent> AppModel::activeReviews() const {
    QList<ReviewEvent> result;
    for (const ReviewEvent& review : m_library.reviews)
        if (!review.undoneAt)
            result.append(review);
    return result;
}

QList<ReviewEvent> AppModel::reviewsToday() const {
    QList<ReviewEvent> result;
    // The positions index `m_library.reviews`; reviews marked undone are skipped.
    for (const qsizetype position : dayReviews(m_currentDate).positions)
        if (const ReviewEvent& review = m_library.reviews[position]; !review.undoneAt)
            result.append(review);
    return result;
}

qsizetype AppModel::dueCount() const {
    return std::count_if(m_library.cards.cbegin(), m_library.cards.cend(), [this](const Flashcard& card) {
        // Example: with `m_currentDate` at 10:00, a review-stage card due at 09:59 counts, but one
        // due at 10:01 does not until a later tick moves the date.
        return !card.isSuspended && card.memory.stage != MemoryStage::new_ && card.memory.due <= m_currentDate;
    });
}

qsizetype AppModel::newCount() const {
    return std::count_if(m_library.cards.cbegin(), m_library.cards.cend(), [](const Flashcard& card) {
        return !card.isSuspended && card.memory.stage == MemoryStage::new_;
    });
}

/*
 * Builds the main window's content and routes user requests and model signals to the matching
 * screens. Construction builds the sidebar and the detail stack, wires the children and the model,
 * then calls updateDetail to pick the visible state. detail() derives that state afresh each time
 * from the model's loading flag, its start-up error and m_showingReview. Sheets and alerts all
 * open through present, which records the dialog on show. QPointer fields and finished handlers
 * clear the view's own flags when a dialog closes. Model start and clock observation begin on the
 * first show, and the destructor stops the clock observation.
 */
#include "app/ui/RootView.h"

#include "app/services/AppModel.h"
#include "app/services/DesktopServices.h"
#include "app/ui/ActivityView.h"
#include "app/ui/Alerts.h"
#include "app/ui/AppNotifications.h"
#include "app/ui/DeckEditor.h"
#include "app/ui/DeckPage.h"
#include "app/ui/Divider.h"
#include "app/ui/ImportPreview.h"
#include "app/ui/LibraryPage.h"
#include "app/ui/LoadingPanel.h"
#include "app/ui/NoteEditor.h"
#include "app/ui/NoteList.h"
#include "app/ui/PageHeader.h"
#include "app/ui/ReviewTransition.h"
#include "app/ui/ReviewView.h"
#include "app/ui/Sidebar.h"
#include "app/ui/StartupErrorPanel.h"
#include "app/ui/StudyHelpView.h"
#include "app/ui/Toast.h"
#include "app/ui/TodayPage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>

namespace {

// The widest a page grows, in pixels, applied by scrolling.
constexpr int maximumPageWidth = 1300;

// A page in its own vertical scroll area, no wider than the pages may grow, centred.
QScrollArea* scrolling(QWidget* page, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // With the widget resizable and no horizontal bar, the page follows the viewport's width
    // instead of scrolling sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget(scroll);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    page->setMaximumWidth(maximumPageWidth);
    layout->addWidget(page);
    scroll->setWidget(holder);
    holder->setAutoFillBackground(false); // after setWidget, which turns it on
    return scroll;
}

} // namespace

// Delegates to the full constructor with the system's desktop services.
RootView::RootView(AppModel& model, QWidget* parent) : RootView(model, DesktopServices::system(), parent) {}

RootView::RootView(AppModel& model, DesktopServices& desktop, QWidget* parent)
    : QWidget(parent), m_model(model), m_desktop(desktop) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_sidebar = new Sidebar(model, this);
    layout->addWidget(m_sidebar);
    layout->addWidget(new Divider(Qt::Vertical, this));
    // Stretch 1 gives the detail area all the width the sidebar leaves.
    layout->addWidget(buildDetail(), 1);

    // The parts must exist before they are connected. updateDetail runs last, so the first state
    // shown matches the model as it is now.
    connectParts();
    connectModel();
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, &RootView::focusSearch);
    updateDetail();
}

RootView::~RootView() {
    // Pairs with observeClock in showEvent.
    m_model.stopObservingClock();
}

QWidget* RootView::buildDetail() {
    m_detailArea = new QWidget(this);
    auto* layout = new QVBoxLayout(m_detailArea);
    layout->setContentsMargins(0, 0, 0, 0);
    m_detail = new QStackedWidget(m_detailArea);
    layout->addWidget(m_detail);

    m_loading = new LoadingPanel(m_detail);
    m_startupError = new StartupErrorPanel(m_detail);
    m_reviewHolder = new QWidget(m_detail);
    auto* reviewLayout = new QVBoxLayout(m_reviewHolder);
    reviewLayout->setContentsMargins(0, 0, 0, 0);
    // Each state is one page of m_detail. updateDetail selects by widget, not by index.
    for (QWidget* state : {m_loading, static_cast<QWidget*>(m_startupError), m_reviewHolder, buildMain()})
        m_detail->addWidget(state);

    // The toast is a child of the detail area but not part of its layout; eventFilter repositions
    // it on every resize.
    m_toast = new Toast(m_detailArea);
    m_detailArea->installEventFilter(this);
    return m_detailArea;
}

QWidget* RootView::buildMain() {
    m_main = new QWidget(m_detail);
    auto* layout = new QVBoxLayout(m_main);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new PageHeader(m_model, m_main);
    layout->addWidget(m_header);
    layout->addWidget(new Divider(Qt::Horizontal, m_main));
    m_pages = new QStackedWidget(m_main);
    // The pages are created without a parent; scrolling puts each into a layout, which reparents
    // it into its scroll area's holder.
    m_today = new TodayPage(m_model);
    m_library = new LibraryPage(m_model);
    m_deck = new DeckPage(m_model);
    m_activity = new ActivityView(m_model);
    for (QWidget* page : {static_cast<QWidget*>(m_today), static_cast<QWidget*>(m_library),
                          static_cast<QWidget*>(m_deck), static_cast<QWidget*>(m_activity)})
        m_pages->addWidget(scrolling(page, m_pages));
    layout->addWidget(m_pages, 1);
    return m_main;
}

void RootView::connectParts() {
    connect(m_sidebar, &Sidebar::itemChosen, this, &RootView::select);
    connect(m_sidebar, &Sidebar::newDeckRequested, this, &RootView::newDeck);
    connect(m_sidebar, &Sidebar::settingsRequested, this, &RootView::settingsRequested);
    connect(m_sidebar, &Sidebar::helpRequested, this, &RootView::showHelp);
    connect(m_header, &PageHeader::newCardRequested, this, &RootView::newCard);

    // The today page starts a review over every deck, hence no deck ID.
    connect(m_today, &TodayPage::startReviewRequested, this, [this] { openReview(std::nullopt); });
    connect(m_today, &TodayPage::newDeckRequested, this, &RootView::newDeck);
    connect(m_today, &TodayPage::libraryRequested, this, [this] { select(NavigationItem::library()); });
    connect(m_today, &TodayPage::deckChosen, this, [this](const Uuid& id) { select(NavigationItem::deck(id)); });
    connect(m_library, &LibraryPage::newDeckRequested, this, &RootView::newDeck);
    connect(m_library, &LibraryPage::deckChosen, this, [this](const Uuid& id) { select(NavigationItem::deck(id)); });
    connect(m_deck, &DeckPage::editDeckRequested, this, &RootView::editDeck);
    connect(m_deck, &DeckPage::deleteDeckRequested, this, &RootView::requestDeleteDeck);
    connect(m_deck, &DeckPage::reviewRequested, this, [this](const Uuid& id) { openReview(id); });
    connect(m_deck, &DeckPage::newCardRequested, this, &RootView::newCard);
    // Both note lists share the same handlers, so notes behave alike on the library and deck
    // pages.
    for (NoteList* list : {m_library->noteList(), m_deck->noteList()}) {
        connect(list, &NoteList::openRequested, this, &RootView::editNote);
        connect(list, &NoteList::pauseToggleRequested, this,
                [this](const Note& note) { m_model.toggleSuspended(note); });
        connect(list, &NoteList::deleteRequested, this, &RootView::requestDeleteNote);
    }

    // Retry only calls start; the panel changes when the model emits its loading or error signal.
    connect(m_startupError, &StartupErrorPanel::retryRequested, this, [this] { m_model.start(); });
    connect(m_startupError, &StartupErrorPanel::showFilesRequested, this,
            [this] { m_desktop.openUrl(QUrl::fromLocalFile(m_model.rootDirectory())); });

    AppNotifications& notifications = AppNotifications::instance();
    connect(&notifications, &AppNotifications::newDeck, this, &RootView::newDeck);
    connect(&notifications, &AppNotifications::newCard, this, &RootView::newCard);
    connect(&notifications, &AppNotifications::help, this, &RootView::showHelp);
}

void RootView::connectModel() {
    connect(&m_model, &AppModel::isLoadingChanged, this, &RootView::updateDetail);
    connect(&m_model, &AppModel::startupErrorChanged, this, &RootView::updateDetail);
    // These signals refresh the page only while it is showing. A page hidden behind loading, an
    // error or a review is refreshed by updateDetail when it returns.
    for (auto signal : {&AppModel::libraryChanged, &AppModel::currentDateChanged, &AppModel::searchChanged,
                        &AppModel::selectionChanged})
        connect(&m_model, signal, this, [this] {
            if (detail() == Detail::page)
                updatePage();
        });
    connect(&m_model, &AppModel::errorMessageChanged, this, &RootView::showError);
    connect(&m_model, &AppModel::pendingImportChanged, this, &RootView::updateImportPreview);
    connect(&m_model, &AppModel::toastChanged, this, [this] { m_toast->setText(m_model.toast()); });
}

// Precedence is loading, then start-up error, then review. A review open when the model starts
// loading shows the loading panel, but m_showingReview stays true, so the review reappears
// afterwards.
RootView::Detail RootView::detail() const {
    if (m_model.isLoading())
        return Detail::loading;
    if (m_model.startupError())
        return Detail::startupError;
    if (m_showingReview)
        return Detail::review;
    return Detail::page;
}

void RootView::updateDetail() {
    switch (detail()) {
    case Detail::loading:
        m_detail->setCurrentWidget(m_loading);
        break;
    case Detail::startupError:
        // detail() only returns startupError when the optional holds a message, so dereferencing
        // it here is valid.
        m_startupError->setMessage(*m_model.startupError());
        m_detail->setCurrentWidget(m_startupError);
        break;
    case Detail::review:
        m_detail->setCurrentWidget(m_reviewHolder);
        break;
    case Detail::page:
        m_detail->setCurrentWidget(m_main);
        updatePage();
        break;
    }
}

void RootView::updatePage() {
    // Stays the activity page for the activity kind, which needs no refresh here.
    QWidget* page = m_activity;
    switch (m_model.selection().kind()) {
    case NavigationItem::Kind::today:
        m_today->refresh();
        page = m_today;
        break;
    case NavigationItem::Kind::library:
        m_library->refresh();
        page = m_library;
        break;
    case NavigationItem::Kind::deck:
        m_deck->refresh();
        page = m_deck;
        break;
    case NavigationItem::Kind::activity:
        break;
    }
    // Pages sit inside their scroll areas; the stack holds the scroll areas.
    for (int i = 0; i < m_pages->count(); ++i)
        if (m_pages->widget(i) == page || m_pages->widget(i)->isAncestorOf(page))
            m_pages->setCurrentIndex(i);
}

void RootView::select(const NavigationItem& item) {
    m_model.setSelection(item);
    // Every navigation clears the search. closeReview does nothing when no review is shown.
    m_model.setSearch(QString());
    closeReview();
}

void RootView::openReview(std::optional<Uuid> deckID) {
    // The flags are set before updateDetail runs, so detail() already reports review.
    m_showingReview = true;
    m_reviewDeckID = deckID;
    // Any review already open, for this deck or another, is dropped, so the holder keeps one
    // ReviewView at a time.
    dropReview();
    auto* review = new ReviewView(m_model, deckID, m_reviewHolder);
    connect(review, &ReviewView::closeRequested, this, &RootView::closeReview);
    m_reviewHolder->layout()->addWidget(review);
    m_review = review;
    updateDetail();
    // The transition runs after the holder has become the current widget.
    ReviewTransition::enter(m_reviewHolder, ReviewTransition::Ground::background, true);
}

void RootView::closeReview() {
    // Guards select, which calls this on every navigation, from running the transition when no
    // review is shown.
    if (!m_showingReview)
        return;
    m_showingReview = false;
    m_reviewDeckID.reset();
    dropReview();
    updateDetail();
    ReviewTransition::enter(m_main, ReviewTransition::Ground::background, true);
}

void RootView::dropReview() {
    if (!m_review)
        return;
    // The review screen may be asking to close from inside its own signal, so it goes later.
    m_review->hide();
    m_review->deleteLater();
    // Clearing the pointer at once means reviewView() stops reporting the screen while its
    // deletion is pending.
    m_review = nullptr;
}

void RootView::showHelp() {
    // The flag is cleared by finished; WA_DeleteOnClose deletes the sheet itself.
    m_showingHelp = true;
    auto* help = new StudyHelpView(this);
    help->setAttribute(Qt::WA_DeleteOnClose);
    connect(help, &QDialog::finished, this, [this] { m_showingHelp = false; });
    present(help);
}

void RootView::newCard() {
    // With an empty library, "new card" opens the deck editor for a new deck instead.
    if (m_model.library().decks.isEmpty()) {
        newDeck();
        return;
    }
    openNoteEditor(std::nullopt);
}

void RootView::newDeck() {
    openDeckEditor(std::nullopt);
}

void RootView::editDeck(const Deck& deck) {
    openDeckEditor(deck);
}

void RootView::openDeckEditor(std::optional<Deck> deck) {
    // A single deck editor at a time; the QPointer reads null once the sheet is deleted.
    if (m_deckEditor)
        return;
    auto* editor = new DeckEditor(m_model, std::move(deck), this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // Closed is gone, even before the deletion comes round.
    connect(editor, &QDialog::finished, this, [this] { m_deckEditor = nullptr; });
    m_deckEditor = editor;
    present(editor);
}

std::optional<Deck> RootView::editingDeck() const {
    // Forwards the editor's own answer: absent for a new deck.
    return m_deckEditor ? m_deckEditor->existing() : std::nullopt;
}

void RootView::updateImportPreview() {
    const std::optional<ImportRequest>& request = m_model.pendingImport();
    // A newer import replaces the one on show; an import that ran, or was dropped, takes its sheet along.
    if (m_importPreview && (!request || m_importPreview->request().id != request->id)) {
        ImportPreview* old = m_importPreview;
        m_importPreview = nullptr;
        old->reject();
    }
    // The sheet for the same import is already open, so nothing is done.
    if (!request || m_importPreview)
        return;
    auto* preview = new ImportPreview(m_model, *request, this);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    // The ID is captured by value, since the model's pending import may change before the sheet
    // closes.
    connect(preview, &QDialog::finished, this, [this, preview, id = request->id] {
        if (m_importPreview == preview)
            m_importPreview = nullptr;
        // Closed by the user while its import still waits: the import is dropped.
        const std::optional<ImportRequest>& pending = m_model.pendingImport();
        if (pending && pending->id == id)
            m_model.dismissImport();
    });
    m_importPreview = preview;
    present(preview);
}

void RootView::editNote(const Note& note) {
    openNoteEditor(note);
}

void RootView::openNoteEditor(const std::optional<Note>& note) {
    if (m_noteEditor)
        return; // one note at a time
    // The flag and note are set before the editor exists, so showingNoteEditor and editingNote
    // hold for as long as it is open.
    m_showingNoteEditor = true;
    m_editingNote = note;
    const std::optional<Deck> selected = m_model.selectedDeck();
    // The note editor receives the selected deck's ID, or none when no deck is selected.
    auto* editor = new NoteEditor(m_model, note, selected ? std::optional(selected->id) : std::nullopt, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_noteEditor = editor;
    // Closing resets all three together, so the next openNoteEditor is allowed.
    connect(editor, &QDialog::finished, this, [this] {
        m_showingNoteEditor = false;
        m_editingNote.reset();
        m_noteEditor = nullptr;
    });
    present(editor);
}

NoteEditor* RootView::noteEditor() const {
    return m_noteEditor;
}

void RootView::requestDeleteNote(const Note& note) {
    // The note waits in m_deletingNote until the alert answers. The callback reads it then and
    // clears it whether or not the deletion was confirmed.
    m_deletingNote = note;
    present(Alerts::confirmDeletion(
        this, QStringLiteral("Eliminare questa carta?"),
        QStringLiteral("Verranno eliminati anche gli esercizi collegati e il loro storico di ripasso."),
        QStringLiteral("Elimina"), [this](bool confirmed) {
            if (confirmed && m_deletingNote)
                m_model.deleteNote(*m_deletingNote);
            m_deletingNote.reset();
        }));
}

void RootView::requestDeleteDeck(const Deck& deck) {
    // Same scheme as note deletion: held until the answer, cleared either way.
    m_deletingDeck = deck;
    present(Alerts::confirmDeletion(this, QStringLiteral("Eliminare il mazzo?"),
                                    QStringLiteral("Le carte e i progressi di questo mazzo verranno eliminati."),
                                    QStringLiteral("Elimina mazzo"), [this](bool confirmed) {
                                        if (confirmed && m_deletingDeck)
                                            m_model.deleteDeck(*m_deletingDeck);
                                        m_deletingDeck.reset();
                                    }));
}

void RootView::showError() {
    const std::optional<QString>& message = m_model.errorMessage();
    // A cleared message does not close an alert that is already open.
    if (!message)
        return;
    // A new message while the alert is open replaces its text instead of stacking a second alert.
    if (m_errorAlert) {
        m_errorAlert->setInformativeText(*message);
        return;
    }
    // Closing the alert clears both the pointer and the model's message, so the next error opens a
    // fresh alert.
    m_errorAlert = Alerts::failure(this, *message, [this] {
        m_errorAlert = nullptr;
        m_model.clearErrorMessage();
    });
    present(m_errorAlert);
}

void RootView::present(QDialog* dialog) {
    // m_dialog tracks the latest dialog presented. finished clears it only if it is still that
    // dialog, so an older one closing leaves a newer one recorded.
    m_dialog = dialog;
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (m_dialog == dialog)
            m_dialog = nullptr;
    });
    // QDialog::open shows the dialog window-modal and returns at once.
    dialog->open();
}

void RootView::focusSearch() {
    QLineEdit* search = m_header->searchField();
    // The find shortcut is ignored during loading, an error or a review, and on pages whose header
    // hides the search field.
    if (detail() != Detail::page || search->isHidden())
        return;
    search->setFocus(Qt::ShortcutFocusReason);
    search->selectAll();
}

void RootView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first show alone starts the model and the clock; later shows only call the base handler.
    if (m_started)
        return;
    m_started = true;
    // start is called only while the model still reports that it is loading.
    if (m_model.isLoading())
        m_model.start();
    m_model.observeClock();
    // An import prepared before the window was shown.
    updateImportPreview();
}

bool RootView::eventFilter(QObject* watched, QEvent* event) {
    // The toast is placed again for the new size of the detail area.
    if (watched == m_detailArea && event->type() == QEvent::Resize)
        m_toast->place();
    return QWidget::eventFilter(watched, event);
}

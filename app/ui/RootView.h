#pragma once

#include "app/services/NavigationItem.h"
#include "app/ui/DeckEditor.h"
#include "app/ui/ImportPreview.h"
#include "core/LibraryRecords.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <optional>

class ActivityView;
class AppModel;
class DeckPage;
class DesktopServices;
class LibraryPage;
class NoteEditor;
class PageHeader;
class QScrollArea;
class QStackedWidget;
class ReviewView;
class Sidebar;
class StartupErrorPanel;
class Toast;
class TodayPage;

/// The content of the main window: the sidebar beside the detail area. The detail area shows, in this
/// order of precedence, the loading state while the library opens, the start-up error panel, the review
/// screen, or the header above the selected page (today, library, activity or a deck). The window also
/// hosts the sheets, the deletion and error alerts and the toast.
///
/// Everything it shows comes from the model's state; every change is a call of one of the model's
/// operations, never awaited on the user-interface thread. Alerts and sheets open window-modal and
/// without blocking; `openDialog` gives the one currently open.
class RootView : public QWidget {
    Q_OBJECT

public:
    /// What the detail area shows.
    enum class Detail { loading, startupError, review, page };

    /// A view over `model` (which must outlive it); `desktop` opens the library's folder.
    explicit RootView(AppModel& model, QWidget* parent = nullptr);
    RootView(AppModel& model, DesktopServices& desktop, QWidget* parent = nullptr);
    ~RootView() override;

    Detail detail() const;

    /// The sidebar rule: selects `item`, clears the search and closes the review screen.
    void select(const NavigationItem& item);

    /// Shows the review screen in place of the header and page, for one deck or (absent) all decks.
    void openReview(std::optional<Uuid> deckID);
    void closeReview();
    bool showingReview() const { return m_showingReview; }
    const std::optional<Uuid>& reviewDeckID() const { return m_reviewDeckID; }

    /// Opens the help sheet about how reviewing works.
    void showHelp();
    bool showingHelp() const { return m_showingHelp; }

    /// The new-card rule: the note editor for a new note when the library has a deck, else the deck
    /// editor for a new deck.
    void newCard();
    /// Opens the deck editor sheet for a new deck; nothing happens while a deck editor is open.
    void newDeck();
    /// Opens the deck editor sheet on `deck`; nothing happens while a deck editor is open.
    void editDeck(const Deck& deck);
    /// The note editor on `note`.
    void editNote(const Note& note);
    /// The deck editor sheet while it is open.
    DeckEditor* deckEditor() const { return m_deckEditor; }
    bool showingDeckEditor() const { return m_deckEditor; }
    /// The deck the open deck editor edits; absent for a new deck or when none is open.
    std::optional<Deck> editingDeck() const;
    /// Whether the note editor sheet is open, and on which note (absent for a new one).
    bool showingNoteEditor() const { return m_showingNoteEditor; }
    const std::optional<Note>& editingNote() const { return m_editingNote; }
    /// The note editor sheet while it is open.
    NoteEditor* noteEditor() const;

    /// Opens the deletion alert of a note ("Eliminare questa carta?").
    void requestDeleteNote(const Note& note);
    /// Opens the deletion alert of a deck ("Eliminare il mazzo?").
    void requestDeleteDeck(const Deck& deck);
    const std::optional<Note>& deletingNote() const { return m_deletingNote; }
    const std::optional<Deck>& deletingDeck() const { return m_deletingDeck; }

    /// Gives the keyboard focus to the search field, when the page shows one (library and deck pages).
    void focusSearch();

    /// The import preview sheet: open whenever the model holds a prepared import, on that import. Closing
    /// it without importing drops the import from the model.
    ImportPreview* importPreview() const { return m_importPreview; }

    /// The alert or sheet currently open over the window, if any.
    QDialog* openDialog() const { return m_dialog; }

    // The parts, for tests and the screen catalog.
    Sidebar* sidebar() const { return m_sidebar; }
    PageHeader* header() const { return m_header; }
    TodayPage* todayPage() const { return m_today; }
    LibraryPage* libraryPage() const { return m_library; }
    DeckPage* deckPage() const { return m_deck; }
    ActivityView* activityPage() const { return m_activity; }
    StartupErrorPanel* startupErrorPanel() const { return m_startupError; }
    Toast* toast() const { return m_toast; }
    /// The review screen while it is shown.
    ReviewView* reviewView() const { return m_review; }

signals:
    /// The user asked for the settings window (the sidebar's link).
    void settingsRequested();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildDetail();
    QWidget* buildMain();
    void connectParts();
    void connectModel();
    void updateDetail();
    void updatePage();
    void showError();
    void present(QDialog* dialog);
    void openNoteEditor(const std::optional<Note>& note);
    void openDeckEditor(std::optional<Deck> deck);
    void updateImportPreview();
    void dropReview();

    AppModel& m_model;
    DesktopServices& m_desktop;
    bool m_started = false;

    bool m_showingReview = false;
    std::optional<Uuid> m_reviewDeckID;
    bool m_showingHelp = false;
    QPointer<DeckEditor> m_deckEditor;
    QPointer<ImportPreview> m_importPreview;
    bool m_showingNoteEditor = false;
    std::optional<Note> m_editingNote;
    QPointer<NoteEditor> m_noteEditor;
    std::optional<Note> m_deletingNote;
    std::optional<Deck> m_deletingDeck;
    QPointer<QDialog> m_dialog;
    QPointer<QMessageBox> m_errorAlert;

    Sidebar* m_sidebar = nullptr;
    QWidget* m_detailArea = nullptr;
    QStackedWidget* m_detail = nullptr;
    QWidget* m_loading = nullptr;
    StartupErrorPanel* m_startupError = nullptr;
    QWidget* m_reviewHolder = nullptr;
    ReviewView* m_review = nullptr;
    QWidget* m_main = nullptr;
    PageHeader* m_header = nullptr;
    QStackedWidget* m_pages = nullptr;
    TodayPage* m_today = nullptr;
    LibraryPage* m_library = nullptr;
    DeckPage* m_deck = nullptr;
    ActivityView* m_activity = nullptr;
    Toast* m_toast = nullptr;
};

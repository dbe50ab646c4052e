#pragma once

#include "app/ui/NoteEditorState.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include <optional>

class AppModel;
class EditorToolbar;
class NotePreview;
class NoteSideEditor;
class NoteSideTabs;
class QAbstractButton;
class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedLayout;
class QStackedWidget;
class QuendaDeckSelector;
class QuendaSegmentedControl;
class RichEditorSession;
class RichTextEditor;

/// The sheet in which the user writes a new note or changes one: its kind, deck, the rich text of both
/// sides, its tags and, for older notes, the attached image; with a live preview of the card and the
/// save, save-and-add and discard flows. A window-modal dialog 900 points wide.
///
/// Both sides keep their own editing session and editor for as long as the sheet is open, so each keeps
/// its caret and undo history while the other is shown. Saving checks the draft through the card factory
/// first: a draft it refuses is not stored and its message stands in the footer, as do the model's
/// message when the store refuses a save and the messages of the editors (refused pastes and links).
/// Escape, "Annulla" and the close button ask before unsaved changes are thrown away. The formatting
/// toolbar acts on the active side; its link and formula tools, and a double click on a formula, open
/// their composers over the sheet.
class NoteEditor : public QDialog {
    Q_OBJECT

public:
    /// A sheet on `existing` (a new note when absent) over `model`, which must outlive it. A new note goes
    /// into `defaultDeckID`, else the library's first deck.
    NoteEditor(AppModel& model, const std::optional<Note>& existing, const std::optional<Uuid>& defaultDeckID,
               QWidget* parent = nullptr);
    ~NoteEditor() override;

    const NoteEditorState& state() const { return m_state; }
    bool hasUnsavedChanges() const { return m_state.hasUnsavedChanges(); }
    EditorSide activeSide() const { return m_activeSide; }
    bool showingPreview() const { return m_showingPreview; }
    const std::optional<QString>& validationMessage() const { return m_validationMessage; }

    /// Checks the draft and stores it; closes the sheet afterwards, or with `keepOpen` empties both sides
    /// for the next note of the same kind, deck and tags.
    void save(bool keepOpen);
    /// Closes at once without unsaved changes; otherwise asks first ("Vuoi conservare le modifiche?").
    void requestClose();
    /// Makes `side` the active one and, unless the preview shows, gives its editor the keyboard focus.
    void selectSide(EditorSide side);
    void setShowingPreview(bool showing);
    /// Wraps the front's selection (or "parola") in a cloze numbered one above the highest in use.
    void makeCloze();
    /// Asks the model for an image file and inserts it into the active side.
    void insertImage();
    /// Opens the link composer, or the formula composer, on the active side's selection.
    void openLinkComposer();
    void openFormulaComposer();

    /// The active side's session and editor.
    RichEditorSession& activeSession() const;
    RichTextEditor* activeEditor() const;

    // The parts, for tests and the screen catalog.
    NoteSideEditor* sideEditor(EditorSide side) const;
    RichEditorSession& session(EditorSide side) const;
    NoteSideTabs* sideTabs() const { return m_tabs; }
    QuendaSegmentedControl* kindControl() const { return m_kind; }
    QuendaDeckSelector* deckSelector() const { return m_deck; }
    QLabel* adviceLine() const { return m_advice; }
    QLineEdit* tagsField() const { return m_tags; }
    QWidget* legacyImageLine() const { return m_legacyImageLine; }
    QAbstractButton* removeImageButton() const { return m_removeImage; }
    QAbstractButton* previewButton() const { return m_previewToggle; }
    QAbstractButton* closeButton() const { return m_close; }
    /// The place of the formatting toolbar above the editors, and the toolbar in it.
    QWidget* toolbarSlot() const { return m_toolbarSlot; }
    EditorToolbar* toolbar() const { return m_toolbar; }
    /// The link or formula composer while one is open.
    QDialog* composer() const { return m_composer; }
    NotePreview* preview() const { return m_preview; }
    QWidget* clozeRow() const { return m_clozeRow; }
    QAbstractButton* clozeButton() const { return m_makeCloze; }
    /// The footer's line: the validation message, or the hint of the keys.
    QLabel* footerLine() const { return m_footerLine; }
    QAbstractButton* cancelButton() const { return m_cancel; }
    /// "Salva e aggiungi"; null for an existing note.
    QAbstractButton* saveAndAddButton() const { return m_saveAndAdd; }
    QAbstractButton* saveButton() const { return m_save; }
    /// The unsaved-changes alert while it is open.
    QMessageBox* discardAlert() const { return m_discardAlert; }

public slots:
    /// The close request: Escape and the window manager ask as "Annulla" does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildSettingsColumn();
    QWidget* buildEditingColumn();
    QWidget* buildFooter();
    void connectEditor(EditorSide side);
    void loadDocuments();
    void refreshTexts();
    void refreshSides();
    void refreshPreview();
    void refreshWorking();
    void refreshLegacyImage();
    void setValidationMessage(const std::optional<QString>& message);
    void refreshFooter();
    void fitHeight();
    void startNextNote();
    void focusActiveEditor();
    void openComposer(QDialog* composer);

    AppModel& m_model;
    NoteEditorState m_state;
    EditorSide m_activeSide = EditorSide::front;
    bool m_showingPreview = false;
    bool m_opened = false;
    std::optional<QString> m_validationMessage;
    RichEditorSession* m_frontSession;
    RichEditorSession* m_backSession;
    QPointer<QMessageBox> m_discardAlert;
    QPointer<QDialog> m_composer;

    QWidget* m_settingsColumn = nullptr;
    QWidget* m_editingColumn = nullptr;
    QLabel* m_title = nullptr;
    QAbstractButton* m_previewToggle = nullptr;
    QAbstractButton* m_close = nullptr;
    QuendaSegmentedControl* m_kind = nullptr;
    QuendaDeckSelector* m_deck = nullptr;
    QLabel* m_advice = nullptr;
    QLineEdit* m_tags = nullptr;
    QWidget* m_legacyImageLine = nullptr;
    QAbstractButton* m_removeImage = nullptr;
    NoteSideTabs* m_tabs = nullptr;
    QWidget* m_toolbarSlot = nullptr;
    EditorToolbar* m_toolbar = nullptr;
    QGraphicsOpacityEffect* m_toolbarOpacity = nullptr;
    QStackedWidget* m_area = nullptr;
    QStackedLayout* m_editors = nullptr;
    NoteSideEditor* m_frontEditor = nullptr;
    NoteSideEditor* m_backEditor = nullptr;
    QScrollArea* m_previewScroll = nullptr;
    NotePreview* m_preview = nullptr;
    QWidget* m_clozeRow = nullptr;
    QAbstractButton* m_makeCloze = nullptr;
    QLabel* m_footerLine = nullptr;
    QAbstractButton* m_cancel = nullptr;
    QAbstractButton* m_saveAndAdd = nullptr;
    QAbstractButton* m_save = nullptr;
};

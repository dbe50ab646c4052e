/*
 * Builds the note sheet and keeps its widgets in step with `m_state`, which holds the draft (kind,
 * deck, tags, both sides' documents and the older image). Signals from the controls and editors
 * write into `m_state`, and the refresh methods push it back out to the tabs, editors, preview and
 * footer. Saving first has the card factory check the draft, then hands it to the model, whose
 * asynchronous answer either closes the sheet, empties it for the next note, or leaves a message
 * in the footer. Closing always goes through `requestClose`, and focus goes back to the active
 * editor on a zero-delay timer once an alert or composer has gone.
 */
#include "app/ui/NoteEditor.h"

#include "app/services/AppModel.h"
#include "app/services/MediaStore.h"
#include "app/services/RichEditorSession.h"
#include "app/ui/Alerts.h"
#include "app/ui/DeckSelectionPopover.h"
#include "app/ui/Divider.h"
#include "app/ui/EditorToolbar.h"
#include "app/ui/FormulaComposer.h"
#include "app/ui/LinkComposer.h"
#include "app/ui/NotePreview.h"
#include "app/ui/NoteSideEditor.h"
#include "app/ui/NoteSideTabs.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/QuendaDeckSelector.h"
#include "app/ui/QuendaSegmentedControl.h"
#include "app/ui/QuendaTheme.h"
#include "app/ui/RichTextEditor.h"
#include "core/CardFactory.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QShortcut>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The sheet's fixed width; `fitHeight` also asks the layouts for their height at this width, so
// the two must stay equal.
constexpr int kWidth = 900;

// For example, `Qt::Key_1` with "Domanda" gives the platform's text for Ctrl+1, then " · Domanda".
QString keyHint(int key, const QString& text) {
    return QStringLiteral("%1 · %2").arg(QKeySequence(Qt::CTRL | key).toString(QKeySequence::NativeText), text);
}

// Names the save keys and whatever undo is bound to on this platform, so the hint stays true on
// each desktop.
QString footerHint() {
    return QStringLiteral("%1 salva · %2 annulla nell’editor")
        .arg(QKeySequence(Qt::CTRL | Qt::Key_Return).toString(QKeySequence::NativeText),
             QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText));
}

} // namespace

// Both sessions are children of the dialog, so they live until it goes; `buildEditingColumn` hands
// them to the side editors.
NoteEditor::NoteEditor(AppModel& model, const std::optional<Note>& existing, const std::optional<Uuid>& defaultDeckID,
                       QWidget* parent)
    : QDialog(parent), m_model(model), m_state(NoteEditorState::opening(model.library(), existing, defaultDeckID)),
      m_frontSession(new RichEditorSession(this)), m_backSession(new RichEditorSession(this)) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(existing ? QStringLiteral("Modifica carta") : QStringLiteral("Nuova carta"));
    setFixedWidth(kWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 20);
    layout->setSpacing(18);
    layout->addWidget(buildHeader());
    layout->addWidget(new Divider(Qt::Horizontal, this));
    auto* columns = new QHBoxLayout;
    columns->setSpacing(28);
    // Built before the fields are read below: the kind, deck and tags controls and the editors
    // exist only after these calls, and `fitHeight` reads both column pointers.
    m_settingsColumn = buildSettingsColumn();
    m_editingColumn = buildEditingColumn();
    columns->addWidget(m_settingsColumn);
    columns->addWidget(m_editingColumn, 1);
    layout->addLayout(columns, 1);
    layout->addWidget(new Divider(Qt::Horizontal, this));
    layout->addWidget(buildFooter());

    // The segmented control's values are the `NoteKind` integers given in `buildSettingsColumn`,
    // so the cast here and in `selectionChanged` round-trips.
    m_kind->setSelection(int(m_state.kind));
    m_kind->setEnabled(!m_state.existing);
    m_kind->setToolTip(m_state.existing ? QStringLiteral("Il tipo resta invariato per conservare i progressi.")
                                        : QStringLiteral("Scegli come vuoi esercitarti"));
    m_deck->setDecks(m_model.library().decks);
    m_deck->setSelection(m_state.deckID);
    m_tags->setText(m_state.tags);
    connectEditor(EditorSide::front);
    connectEditor(EditorSide::back);
    loadDocuments();

    // A kind change alters the tab titles, placeholders, cloze row and advice, and the preview
    // when it shows.
    connect(m_kind, &QuendaSegmentedControl::selectionChanged, this, [this](const QVariant& value) {
        m_state.kind = NoteKind(value.toInt());
        refreshTexts();
        refreshPreview();
    });
    connect(m_deck, &QuendaDeckSelector::selectionChanged, this, [this](const Uuid& id) { m_state.deckID = id; });
    connect(m_tags, &QLineEdit::textChanged, this, [this](const QString& text) { m_state.tags = text; });
    // The older image is only forgotten in the state; the line hides, the sheet refits its height,
    // and the preview drops the image.
    connect(m_removeImage, &QAbstractButton::clicked, this, [this] {
        m_state.legacyImageID.reset();
        refreshLegacyImage();
        refreshPreview();
    });
    connect(m_previewToggle, &QAbstractButton::clicked, this, [this] { setShowingPreview(!m_showingPreview); });
    connect(m_close, &QAbstractButton::clicked, this, &NoteEditor::requestClose);
    connect(m_tabs, &NoteSideTabs::sideRequested, this, &NoteEditor::selectSide);
    connect(m_makeCloze, &QAbstractButton::clicked, this, &NoteEditor::makeCloze);
    connect(m_cancel, &QAbstractButton::clicked, this, &NoteEditor::requestClose);
    connect(m_save, &QAbstractButton::clicked, this, [this] { save(false); });
    // `m_saveAndAdd` exists only for a new note, so it is connected only then.
    if (m_saveAndAdd)
        connect(m_saveAndAdd, &QAbstractButton::clicked, this, [this] { save(true); });
    // Return and keypad Enter both save, but only while the save button is enabled, so the
    // shortcut respects the model's busy state just as the button does.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this] {
            if (m_save->isEnabled())
                save(false);
        });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_1), this), &QShortcut::activated, this,
            [this] { selectSide(EditorSide::front); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_2), this), &QShortcut::activated, this,
            [this] { selectSide(EditorSide::back); });
    connect(m_toolbar, &EditorToolbar::linkRequested, this, &NoteEditor::openLinkComposer);
    connect(m_toolbar, &EditorToolbar::imageRequested, this, &NoteEditor::insertImage);
    connect(m_toolbar, &EditorToolbar::formulaRequested, this, &NoteEditor::openFormulaComposer);
    // Deferred to the next pass of the event loop so that the tool's own click handling finishes
    // before the editor takes the focus back.
    connect(m_toolbar, &EditorToolbar::toolUsed, this,
            [this] { QTimer::singleShot(0, this, &NoteEditor::focusActiveEditor); });
    connect(&m_model, &AppModel::isWorkingChanged, this, &NoteEditor::refreshWorking);
    connect(&m_model, &AppModel::libraryChanged, this, [this] { m_deck->setDecks(m_model.library().decks); });

    // `refreshTexts` runs first because it sets the cloze row's visibility, and `fitHeight`,
    // reached through `refreshLegacyImage` and `refreshFooter`, measures differently depending on
    // it.
    refreshTexts();
    refreshSides();
    refreshLegacyImage();
    refreshWorking();
    refreshFooter();
}

NoteEditor::~NoteEditor() = default;

// Wires one side's editor: its label, the media directory its images live in, image importing into
// the media store, and its callbacks into this sheet.
void NoteEditor::connectEditor(EditorSide side) {
    RichTextEditor* editor = sideEditor(side)->editor();
    editor->setLabel(side == EditorSide::front ? QStringLiteral("Domanda") : QStringLiteral("Risposta"));
    const QString media = m_model.mediaDirectory();
    editor->setMediaDirectory(media);
    // Each import builds a fresh `MediaStore` on the captured directory, so the lambdas hold no
    // reference to the dialog.
    editor->setImageImporters({.data =
                                   [media](const QByteArray& data, const std::optional<QString>& extension) {
                                       return MediaStore(media).importImage(data, extension);
                                   },
                               .file = [media](const QUrl& file) { return MediaStore(media).importImage(file); }});
    // A click into the editor makes its side the active one.
    editor->onFocus = [this, side] {
        // Refocusing the side that is already active does no refresh.
        if (m_activeSide == side)
            return;
        m_activeSide = side;
        refreshSides();
    };
    editor->onError = [this](const QString& message) { setValidationMessage(message); };
    editor->onEditFormula = [this] { openFormulaComposer(); };
    // Every edit replaces that side's document in the state; the tab is marked filled exactly when
    // the source text is not empty.
    connect(editor, &RichTextEditor::documentEdited, this, [this, side](const RichTextDocument& document) {
        (side == EditorSide::front ? m_state.frontDocument : m_state.backDocument) = document;
        m_tabs->setFilled(side, !document.sourceText().isEmpty());
    });
}

// Pushes the state's documents into both editors and sets the tabs' filled marks the same way the
// edit handler does.
void NoteEditor::loadDocuments() {
    m_frontEditor->setDocument(m_state.frontDocument);
    m_backEditor->setDocument(m_state.backDocument);
    m_tabs->setFilled(EditorSide::front, !m_state.frontDocument.sourceText().isEmpty());
    m_tabs->setFilled(EditorSide::back, !m_state.backDocument.sourceText().isEmpty());
}

NoteSideEditor* NoteEditor::sideEditor(EditorSide side) const {
    return side == EditorSide::front ? m_frontEditor : m_backEditor;
}

RichEditorSession& NoteEditor::session(EditorSide side) const {
    return side == EditorSide::front ? *m_frontSession : *m_backSession;
}

RichEditorSession& NoteEditor::activeSession() const {
    return session(m_activeSide);
}

RichTextEditor* NoteEditor::activeEditor() const {
    return sideEditor(m_activeSide)->editor();
}

// One instant serves both the draft and the check, so the factory judges exactly the note being
// stored.
void NoteEditor::save(bool keepOpen) {
    const Instant now = m_model.clock().now();
    const Note draft = m_state.draft(now);
    // The note's existing cards, matched by note id, are given to the factory so it checks the
    // draft against the cards already made from it.
    QList<Flashcard> existing;
    for (const Flashcard& card : m_model.library().cards)
        if (card.noteID == draft.id)
            existing.append(card);
    // Only the throw matters here: the cards are built and dropped, and a refused draft shows its
    // message and is not stored.
    try {
        CardFactory::cards(draft, existing, now);
    } catch (...) {
        setValidationMessage(messageOf(std::current_exception()));
        return;
    }
    setValidationMessage(std::nullopt);
    // The continuation runs with this dialog as its context; a false result means the model
    // refused, a thrown one shows the model's own error message if it has one, else the
    // exception's.
    m_model.saveNote(draft).then(this, [this, keepOpen](QFuture<bool> saved) {
        try {
            if (!saved.result())
                return; // refused while another action ran: the sheet stays as it is
        } catch (...) {
            setValidationMessage(m_model.errorMessage().value_or(messageOf(std::current_exception())));
            return;
        }
        if (keepOpen)
            startNextNote();
        else
            accept();
    });
}

// Empties both sides for the next note; kind, deck and tags stay in the state, the older image
// goes, and writing resumes on the front.
void NoteEditor::startNextNote() {
    m_state.frontDocument = NoteEditorState::sideDocument(std::nullopt, {});
    m_state.backDocument = m_state.frontDocument;
    m_state.legacyImageID.reset();
    loadDocuments();
    refreshLegacyImage();
    setShowingPreview(false);
    selectSide(EditorSide::front);
}

// `m_discardAlert` is a guarded pointer, so a second request while the alert still exists does
// nothing.
void NoteEditor::requestClose() {
    if (m_discardAlert)
        return;
    if (!hasUnsavedChanges()) {
        // The base `reject` is called directly, since this class's `reject` leads back here.
        QDialog::reject();
        return;
    }
    m_discardAlert =
        Alerts::confirmUnsavedChanges(this, QStringLiteral("Vuoi conservare le modifiche?"),
                                      QStringLiteral("La carta contiene modifiche che non hai ancora salvato."),
                                      QStringLiteral("Continua a scrivere"), QStringLiteral("Scarta modifiche"),
                                      QStringLiteral("Salva carta"), [this](Alerts::UnsavedChoice choice) {
                                          switch (choice) {
                                          case Alerts::UnsavedChoice::keepEditing:
                                              // After the alert has gone, which hands the focus back to where it was
                                              // before.
                                              QTimer::singleShot(0, this, &NoteEditor::focusActiveEditor);
                                              break;
                                          case Alerts::UnsavedChoice::discard:
                                              QDialog::reject();
                                              break;
                                          case Alerts::UnsavedChoice::save:
                                              // If the check or the store refuses, the sheet stays
                                              // open with the message in the footer.
                                              save(false);
                                              break;
                                          }
                                      });
    // `open` shows the alert without blocking; the choice arrives through the callback above.
    m_discardAlert->open();
}

void NoteEditor::reject() {
    requestClose();
}

void NoteEditor::selectSide(EditorSide side) {
    m_activeSide = side;
    refreshSides();
    if (!m_showingPreview)
        focusActiveEditor();
}

// In the preview the editors are disabled, so the focus is left where it is.
void NoteEditor::focusActiveEditor() {
    if (!m_showingPreview)
        activeEditor()->setFocus(Qt::OtherFocusReason);
}

// Swaps writing and preview: the toolbar fades to zero and is disabled rather than hidden, so the
// editing column keeps its height, and the stack flips between the editors at index 0 and the
// preview at index 1.
void NoteEditor::setShowingPreview(bool showing) {
    if (m_showingPreview == showing)
        return;
    m_showingPreview = showing;
    // `buildHeader` creates this button as a `QuendaButton`, which makes the cast hold.
    auto* toggle = static_cast<QuendaButton*>(m_previewToggle);
    toggle->setText(showing ? QStringLiteral("Scrivi") : QStringLiteral("Anteprima"));
    toggle->setAccessibleName(toggle->text());
    toggle->setSymbol(showing ? QStringLiteral("pencil") : QStringLiteral("eye"));
    m_toolbarOpacity->setOpacity(showing ? 0 : 1);
    m_toolbarSlot->setEnabled(!showing);
    m_area->setCurrentIndex(showing ? 1 : 0);
    // The tab titles differ between writing and preview for a cloze note.
    refreshTexts();
    if (showing) {
        refreshSides();
        // The editors are disabled now; the focus stays on the toggle rather than wander off.
        m_previewToggle->setFocus(Qt::OtherFocusReason);
    } else {
        // Back to writing: `selectSide` enables the active editor again and gives it the focus.
        selectSide(m_activeSide);
    }
}

// Always acts on the front; the prefix numbers the new cloze from the clozes already in the
// front's source, and "parola" stands in when nothing is selected.
void NoteEditor::makeCloze() {
    m_frontSession->wrapSelection(NoteEditorState::nextClozePrefix(m_state.frontDocument.sourceText()),
                                  QStringLiteral("}}"), QStringLiteral("parola"));
    focusActiveEditor();
}

void NoteEditor::insertImage() {
    // The side is taken before the asynchronous chooser, so the image lands on the side that asked
    // even if the user switches sides meanwhile; an empty answer inserts nothing.
    const EditorSide side = m_activeSide;
    m_model.chooseImage().then(this, [this, side](QFuture<std::optional<QString>> chosen) {
        try {
            if (const std::optional<QString> identifier = chosen.result())
                session(side).insertImage(*identifier);
        } catch (...) {
            setValidationMessage(messageOf(std::current_exception()));
        }
        focusActiveEditor();
    });
}

void NoteEditor::openLinkComposer() {
    openComposer(new LinkComposer(activeSession(), this));
}

void NoteEditor::openFormulaComposer() {
    openComposer(new FormulaComposer(activeSession(), this));
}

// One composer at a time: a second one is deleted unopened; the first deletes itself on close,
// which clears the guarded `m_composer` and lets the next one open.
void NoteEditor::openComposer(QDialog* composer) {
    if (m_composer) {
        delete composer;
        return;
    }
    m_composer = composer;
    composer->setAttribute(Qt::WA_DeleteOnClose);
    // Once the composer has gone, which hands the focus back to where it was before.
    connect(composer, &QDialog::finished, this,
            [this] { QTimer::singleShot(0, this, &NoteEditor::focusActiveEditor); });
    composer->open();
}

// The cloze titles show only while writing; the preview keeps "Domanda" and "Risposta". The
// advice, shown only for an existing note, warns about cloze numbers when the kind is cloze.
void NoteEditor::refreshTexts() {
    const bool cloze = m_state.kind == NoteKind::cloze;
    const bool clozeTitles = cloze && !m_showingPreview;
    m_tabs->setTitle(EditorSide::front,
                     clozeTitles ? QStringLiteral("Testo da completare") : QStringLiteral("Domanda"));
    m_tabs->setTitle(EditorSide::back, clozeTitles ? QStringLiteral("Spiegazione") : QStringLiteral("Risposta"));
    m_frontEditor->setPlaceholder(cloze ? QStringLiteral("Scrivi il testo, poi nascondi le parole da ricordare.")
                                        : QStringLiteral("Che cosa vuoi ricordare?"));
    m_backEditor->setPlaceholder(QStringLiteral("Una risposta chiara, con tutto ciò che ti serve."));
    m_clozeRow->setVisible(cloze);
    if (m_state.existing)
        m_advice->setText(cloze ? QStringLiteral("Mantieni i numeri delle cloze esistenti: testo e stile possono "
                                                 "cambiare senza perdere i progressi.")
                                : QStringLiteral("Testo, stile e mazzo possono cambiare senza perdere i progressi."));
}

// Only the active side's editor is enabled, and none in the preview; the cloze button follows the
// front, and the toolbar follows the active session.
void NoteEditor::refreshSides() {
    m_tabs->setActive(m_activeSide);
    m_tabs->setHint(m_showingPreview                   ? QStringLiteral("Come apparirà nel ripasso")
                    : m_activeSide == EditorSide::back ? keyHint(Qt::Key_2, QStringLiteral("Risposta"))
                                                       : keyHint(Qt::Key_1, QStringLiteral("Domanda")));
    m_editors->setCurrentWidget(sideEditor(m_activeSide));
    m_toolbar->setSession(&activeSession());
    m_frontEditor->setEnabled(!m_showingPreview && m_activeSide == EditorSide::front);
    m_backEditor->setEnabled(!m_showingPreview && m_activeSide == EditorSide::back);
    m_makeCloze->setEnabled(!m_showingPreview && m_activeSide == EditorSide::front);
    refreshPreview();
}

// While writing, no preview is built; `setShowingPreview` reaches this through `refreshSides` when
// the preview appears.
void NoteEditor::refreshPreview() {
    if (!m_showingPreview)
        return;
    const Instant now = m_model.clock().now();
    m_preview->display(m_state.draft(now), m_activeSide, m_model.mediaDirectory(), now);
}

void NoteEditor::refreshWorking() {
    const bool idle = !m_model.isWorking();
    m_save->setEnabled(idle);
    if (m_saveAndAdd)
        m_saveAndAdd->setEnabled(idle);
}

void NoteEditor::refreshLegacyImage() {
    m_legacyImageLine->setVisible(m_state.legacyImageID.has_value());
    fitHeight();
}

// For example, with the settings column at 400, the editing column at 380 and a 40-pixel hidden
// row plus spacing 10, the row-including height is 430 and the sheet is set to the natural height
// plus 30.
void NoteEditor::fitHeight() {
    // A dialog sizes itself without asking its wrapped lines how tall they are at its width.
    const int natural = layout()->totalHeightForWidth(kWidth);
    if (!m_clozeRow->isHidden()) {
        setFixedHeight(natural);
        return;
    }
    // While hidden, the cloze row still counts where the editing column sets the height, so that changing
    // the kind does not make the sheet jump.
    const QMargins margins = layout()->contentsMargins();
    // 900 less the two 28-pixel margins gives 844, and the editing column is measured at 844 less
    // the settings column's width.
    const int columnsWidth = kWidth - margins.left() - margins.right();
    const int settings = m_settingsColumn->layout()->totalHeightForWidth(m_settingsColumn->width());
    const int editing = m_editingColumn->layout()->totalHeightForWidth(columnsWidth - m_settingsColumn->width());
    const int withRow = editing + m_clozeRow->sizeHint().height() + m_editingColumn->layout()->spacing();
    setFixedHeight(natural - std::max(settings, editing) + std::max(settings, withRow));
}

// An empty message puts the key hint back in the footer.
void NoteEditor::setValidationMessage(const std::optional<QString>& message) {
    m_validationMessage = message;
    refreshFooter();
}

// Red for a message, muted for the hint; the accessible name follows the text, and the height is
// refitted because a message wraps within its maximum width.
void NoteEditor::refreshFooter() {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    m_footerLine->setText(m_validationMessage.value_or(footerHint()));
    QPalette colours = m_footerLine->palette();
    colours.setColor(QPalette::WindowText,
                     m_validationMessage ? QuendaTheme::systemRed(scheme) : QuendaTheme::muted(scheme));
    m_footerLine->setPalette(colours);
    m_footerLine->setAccessibleName(m_footerLine->text());
    fitHeight();
}

// Only on the first show; the side is selected one pass later, after the dialog has given its
// first control the focus, so the active editor ends up with it.
void NoteEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_opened)
        return;
    m_opened = true;
    // Once the sheet is on screen and has taken the focus it gives to its first control.
    QTimer::singleShot(0, this, [this] { selectSide(m_activeSide); });
}

void NoteEditor::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The footer's colours come from the theme scheme, so a palette change repaints them; the null
    // check covers a palette change that arrives before `buildFooter` has run.
    if (event->type() == QEvent::PaletteChange && m_footerLine)
        refreshFooter();
}

// The whole sheet is filled with the theme's background for the current scheme, not the palette's
// window colour.
void NoteEditor::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QuendaTheme::background(QuendaTheme::scheme(palette())));
}

/*
 * Keeps a QuendaTextView in step with a RichTextDocument through a RichEditorSession. Edits in the
 * view reach the session through three signal connections. The session publishes documents back
 * through onChange, which stores them and emits documentEdited. setDocument, enable changes and
 * palette changes all call update, which reloads the view only when the document differs from the
 * session's lastDocument or the colour scheme changed. m_applyingModel is raised around every
 * programmatic load, so the view's own change signals are not reported back as edits.
 */
#include "app/ui/RichTextEditor.h"

#include "app/services/RichEditorSession.h"
#include "app/services/StyledText.h"
#include "app/ui/QuendaTextView.h"

#include <QEvent>
#include <QScopedValueRollback>
#include <QTextDocument>
#include <QVBoxLayout>

RichTextEditor::RichTextEditor(RichEditorSession& session, QWidget* parent)
    : QWidget(parent), m_session(&session), m_view(new QuendaTextView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);

    // The m_applyingModel guard keeps text put in by load from counting as typing. m_session is a
    // QPointer, so a session destroyed before this widget silences these handlers.
    connect(m_view, &QTextEdit::textChanged, this, [this] {
        if (!m_applyingModel && m_session)
            m_session->textDidChange();
    });
    connect(m_view, &QTextEdit::cursorPositionChanged, this, [this] {
        if (!m_applyingModel && m_session)
            m_session->selectionDidChange();
    });
    connect(m_view, &QTextEdit::selectionChanged, this, [this] {
        if (!m_applyingModel && m_session)
            m_session->selectionDidChange();
    });

    m_view->setSession(&session);
    m_view->installEventFilter(this);
    // The flag stays raised until the constructor ends, so the first load is not reported as an
    // edit. configure runs before load so the session already has its media directory and
    // callbacks when styledText is called.
    const QScopedValueRollback applying(m_applyingModel, true);
    configure();
    load(m_document);
    // Remembering the starting scheme lets the first update with an unchanged document and
    // appearance return early.
    m_scheme = QuendaTheme::scheme(palette());
}

RichTextEditor::~RichTextEditor() {
    // The view outlives this object's members otherwise, and still reports its changes while it goes.
    m_view->disconnect(this);
    m_view->removeEventFilter(this);
    m_view->importers = {};
    m_view->onEditFormula = nullptr;
    m_view->undoStack().clear();
    m_view->setSession(nullptr);
    if (m_session) {
        m_session->onChange = nullptr;
        m_session->onFocus = nullptr;
        m_session->onError = nullptr;
    }
    delete m_view;
}

void RichTextEditor::setDocument(const RichTextDocument& document) {
    m_document = document;
    update();
}

void RichTextEditor::setLabel(const QString& label) {
    m_view->setAccessibleName(label);
}

void RichTextEditor::setMediaDirectory(const QString& directory) {
    m_mediaDirectory = directory;
    // The new directory goes to the session at once, but the text already shown is not reloaded
    // here.
    configure();
}

void RichTextEditor::setImageImporters(const ImageImporters& importers) {
    m_view->importers = importers;
}

void RichTextEditor::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // update calls configure, which switches read-only mode, interaction flags and focus policy to
    // the new enabled state.
    if (event->type() == QEvent::EnabledChange)
        update();
}

// A new appearance reaches this widget before the text view, whose palette the text is drawn for: the text
// is drawn anew once the view has it.
bool RichTextEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::PaletteChange)
        update();
    return QWidget::eventFilter(watched, event);
}

void RichTextEditor::configure() {
    m_view->setReadOnly(!isEnabled());
    m_view->setTextInteractionFlags(isEnabled() ? Qt::TextEditorInteraction : Qt::TextSelectableByMouse);
    m_view->setFocusPolicy(isEnabled() ? Qt::StrongFocus : Qt::NoFocus);
    // These closures read the public callbacks when they are called, so a callback assigned after
    // configure still takes effect.
    m_view->onEditFormula = [this] {
        if (onEditFormula)
            onEditFormula();
    };
    if (!m_session)
        return;
    m_session->mediaDirectory = m_mediaDirectory;
    m_session->onChange = [this](const RichTextDocument& document) {
        // The document is stored before the signal, so a listener reading document() during
        // documentEdited sees the new one.
        m_document = document;
        emit documentEdited(document);
    };
    m_session->onFocus = [this] {
        if (onFocus)
            onFocus();
    };
    m_session->onError = [this](const QString& message) {
        if (onError)
            onError(message);
    };
}

void RichTextEditor::update() {
    configure();
    // While the view has marked text, nothing is reloaded; the reload waits for a later update.
    if (!m_session || m_view->hasMarkedText())
        return;
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    // A document that comes back from documentEdited equals lastDocument, so with the same scheme
    // the caret and undo history stay untouched.
    const bool sameDocument = m_document == m_session->lastDocument();
    if (sameDocument && m_scheme == scheme)
        return;
    {
        const QScopedValueRollback applying(m_applyingModel, true);
        const QTextCursor selection = m_view->textCursor();
        const int location = selection.selectionStart();
        const int length = selection.selectionEnd() - location;
        load(m_document);
        const int textLength = StyledText::length(m_view->content());
        // Clamping example: a selection at 10 of length 5 over new text of length 12 becomes start
        // 10, length 2. A selection at 20 becomes start 12, length 0.
        const int start = std::min(location, textLength);
        m_view->select(start, std::min(length, textLength - start));
        // A document from outside starts a fresh history; a new appearance alone keeps it.
        if (!sameDocument)
            m_view->undoStack().clear();
    }
    // Only reached after a reload, so the next palette change is compared with what is actually
    // drawn.
    m_scheme = scheme;
    // The session hears of the selection only after the new one is in place.
    m_session->updateSelection();
}

// Shows `document` as the whole text, without publishing it. The session is attached.
void RichTextEditor::load(const RichTextDocument& document) {
    m_view->exchangeContent(m_session->styledText(document));
    const QTextDocument& content = m_view->content();
    const int length = StyledText::length(content);
    // Empty text takes the default attributes at size 14 in the rendering's text colour. Otherwise
    // the format comes from the character at the selection start, clamped to the last character: a
    // caret at the end of 8 characters reads index 7.
    const QTextCharFormat typing =
        length == 0 ? RichTextCodec::attributes({}, 14, m_view->rendering().textColor).character
                    : StyledText::formatAt(content, std::min(m_view->textCursor().selectionStart(), length - 1));
    // New typing does not inherit the attachment of the character whose format it copied.
    m_view->setTypingAttributes(StyledText::withoutAttachment(typing));
    // Recording lastDocument is what lets update recognise this document when it comes back
    // through setDocument.
    m_session->setLastDocument(document);
}

/*
 * A QTextEdit that sends editing through an attached RichEditorSession. Typing, input-method
 * commits and drops are wrapped in recordTyping; undo, redo, cut, copy and paste go to the session
 * and RichClipboard; the context menu offers the same commands in Italian. The view owns the shown
 * document in m_content and swaps it with exchangeContent, which turns off the document's own
 * undo. A format set while text is selected is kept in m_selectionTyping and cleared when the
 * document or selection is replaced in code. The view draws its own caret: Qt's has width 0, a
 * timer toggles m_caretShown, and paintEvent fills a 2-pixel accent bar, remembered in
 * m_drawnCaret so it can be erased later.
 */
#include "app/ui/QuendaTextView.h"

#include "app/services/QuendaTextAttachment.h"
#include "app/services/RichEditorSession.h"
#include "app/services/StyledText.h"
#include "app/ui/QuendaTheme.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// Keys that may change the text: they are recorded as typing.
bool edits(const QKeyEvent& event) {
    // Enter is handled earlier. Arrows and shortcuts such as Ctrl+A give empty or non-printable
    // text, so they pass through without being recorded.
    if (event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete)
        return true;
    const QString text = event.text();
    return !text.isEmpty() && (text[0].isPrint() || text[0] == u'\t');
}

bool isUndoKey(const QKeyEvent& event, bool shift) {
    // The keypad flag is masked out. No modifier beyond Ctrl (for undo) or Ctrl+Shift (for redo)
    // may be held.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return event.key() == Qt::Key_Z &&
           modifiers == (shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
}

bool isPastePlainKey(const QKeyEvent& event) {
    // Only exactly Ctrl+Shift+V matches.
    return event.key() == Qt::Key_V && event.modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
}

} // namespace

// Starting with a fresh document means m_content is set from construction on. The viewport does
// not fill its own background, and its margins take the place of the document margin that
// exchangeContent sets to 0.
QuendaTextView::QuendaTextView(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(true);
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    viewport()->setAutoFillBackground(false);
    setViewportMargins(14, 13, 14, 13);
    exchangeContent(std::make_unique<QTextDocument>());
    // Qt's caret inverts what lies under it; ours is drawn in the accent colour.
    setCursorWidth(0);
    // Every cursor move shows the caret at once and restarts its blinking.
    connect(this, &QTextEdit::cursorPositionChanged, this, &QuendaTextView::restartCaretBlink);
}

QuendaTextView::~QuendaTextView() {
    // The session is detached only if it still has this view as its host.
    setSession(nullptr);
    m_undoStack.clear();
    // Qt's editor must not outlive the document it shows: it gets one of its own to end with.
    setDocument(new QTextDocument(this));
}

// An old session is released only while its host is this view, so a session already attached to
// another view is left with it. Passing the current session again detaches it and then attaches it
// again.
void QuendaTextView::setSession(RichEditorSession* session) {
    if (m_session && m_session->host() == this)
        m_session->attach(nullptr);
    m_session = session;
    if (session)
        session->attach(this);
}

bool QuendaTextView::hasMarkedText() const {
    // Marked text is the input method's preedit string in the caret's block.
    const QTextLayout* layout = textCursor().block().layout();
    return layout && !layout->preeditAreaText().isEmpty();
}

// The document keeps no undo history of its own. The previous document is still alive inside the
// returned pointer when setDocument switches, so the editor never shows a destroyed document; the
// caller then owns it. Attachments are registered for each new document.
std::unique_ptr<QTextDocument> QuendaTextView::exchangeContent(std::unique_ptr<QTextDocument> content) {
    content->setUndoRedoEnabled(false);
    content->setDocumentMargin(0);
    std::unique_ptr<QTextDocument> previous = std::move(m_content);
    m_content = std::move(content);
    m_selectionTyping.reset();
    setDocument(m_content.get());
    registerAttachments(*m_content);
    return previous;
}

// The anchor is at location and the position at its end, so the caret ends up after the selection.
void QuendaTextView::select(int location, int length) {
    QTextCursor cursor(m_content.get());
    cursor.setPosition(location);
    cursor.setPosition(location + length, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    m_selectionTyping.reset();
}

// The held format applies only while a selection remains; once the selection collapses, the
// editor's current format is returned.
QTextCharFormat QuendaTextView::typingAttributes() const {
    if (m_selectionTyping && textCursor().hasSelection())
        return *m_selectionTyping;
    return currentCharFormat();
}

void QuendaTextView::setTypingAttributes(const QTextCharFormat& format) {
    // Qt applies a format set while text is selected to that text.
    if (textCursor().hasSelection())
        m_selectionTyping = format;
    else
        setCurrentCharFormat(format);
}

void QuendaTextView::takeFocus() {
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
}

// The colours are read from the current palette's scheme on each call, so they follow theme
// changes.
RichTextRendering QuendaTextView::rendering() const {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    return {.textColor = QuendaTheme::ink(scheme),
            .secondaryTextColor = QuendaTheme::muted(scheme),
            .linkColor = QuendaTheme::accent(scheme)};
}

// Without a session the edit still runs, but nothing records it.
void QuendaTextView::recordTyping(const std::function<void()>& edit) {
    if (m_session)
        m_session->recordTyping(edit);
    else
        edit();
}

bool QuendaTextView::event(QEvent* event) {
    // Ctrl+Z and Ctrl+Shift+Z belong to the editor while it has focus, before any window shortcut.
    if (event->type() == QEvent::ShortcutOverride && !isReadOnly()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver these keys as key presses to keyPressEvent
        // instead of firing a window shortcut. A read-only view lets them through.
        if (isUndoKey(*key, false) || isUndoKey(*key, true) || isPastePlainKey(*key)) {
            event->accept();
            return true;
        }
    }
    return QTextEdit::event(event);
}

void QuendaTextView::keyPressEvent(QKeyEvent* event) {
    const bool editable = !isReadOnly();
    if (editable && m_session && (isUndoKey(*event, false) || isUndoKey(*event, true))) {
        if (isUndoKey(*event, true))
            m_session->redo();
        else
            m_session->undo();
        event->accept();
        return;
    }
    // Copy is taken before the editable check, so a read-only view copies through the session too.
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    if (editable && m_session) {
        if (event->matches(QKeySequence::Cut)) {
            cutSelection();
            event->accept();
            return;
        }
        if (event->matches(QKeySequence::Paste)) {
            pasteClipboard();
            event->accept();
            return;
        }
        if (isPastePlainKey(*event)) {
            pastePlainText();
            event->accept();
            return;
        }
        // Shift is masked, so Shift+Enter also makes a paragraph break. Enter with Ctrl or Alt
        // falls through to QTextEdit.
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
            event->accept();
            // The session handles Enter inside a list first; only when it declines is a plain
            // paragraph inserted.
            if (m_session->insertNewlineInList())
                return;
            // A paragraph break, also with Shift, so that a line always ends with a line feed.
            recordTyping([this] { textCursor().insertBlock(); });
            ensureCursorVisible();
            return;
        }
        if (edits(*event)) {
            // The recorded edit is QTextEdit's own handling of this same event, run inside
            // recordTyping.
            recordTyping([this, event] { QTextEdit::keyPressEvent(event); });
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void QuendaTextView::inputMethodEvent(QInputMethodEvent* event) {
    // Updates that only change the preedit commit and replace nothing, so they leave the text
    // alone and are not recorded.
    if (event->commitString().isEmpty() && event->replacementLength() == 0)
        QTextEdit::inputMethodEvent(event);
    else
        recordTyping([this, event] { QTextEdit::inputMethodEvent(event); });
}

void QuendaTextView::mousePressEvent(QMouseEvent* event) {
    QTextEdit::mousePressEvent(event);
    // The session reads the selection after Qt has moved the cursor.
    if (m_session)
        m_session->updateSelection();
}

// Qt first selects the word; selectFormulaAt may then narrow the selection to one picture.
// onEditFormula runs only when the session reports a selected formula.
void QuendaTextView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTextEdit::mouseDoubleClickEvent(event);
    if (!m_session)
        return;
    selectFormulaAt(event->position().toPoint());
    m_session->updateSelection();
    if (m_session->state().selectedFormula && onEditFormula)
        onEditFormula();
}

// A double click on a picture selects that one character, as a click on an image does on the platform.
void QuendaTextView::selectFormulaAt(const QPoint& position) {
    // Viewport coordinates plus the scroll offsets give document coordinates.
    const QPointF point(position.x() + horizontalScrollBar()->value(), position.y() + verticalScrollBar()->value());
    const int hit = m_content->documentLayout()->hitTest(point, Qt::FuzzyHit);
    // Both the hit and the position before it are tried, because clicking a picture's right half
    // puts the cursor after it. For a picture at 5, a hit of 6 finds it at 5.
    for (const int at : {hit, hit - 1}) {
        if (at < 0 || at >= StyledText::length(*m_content))
            continue;
        if (const auto attachment = QuendaTextAttachment::in(StyledText::formatAt(*m_content, at));
            attachment && m_content->characterAt(at) == QChar::ObjectReplacementCharacter) {
            select(at, 1);
            return;
        }
    }
}

void QuendaTextView::dropEvent(QDropEvent* event) {
    // The flag sends insertFromMimeData down the drop path. It is set and cleared around the base
    // call, which inserts before it returns.
    m_dropping = true;
    recordTyping([this, event] { QTextEdit::dropEvent(event); });
    m_dropping = false;
}

void QuendaTextView::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    restartCaretBlink();
    // The caret restarts before the session is told that the focus changed.
    if (m_session)
        m_session->didFocus(true);
}

void QuendaTextView::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    restartCaretBlink();
    if (m_session)
        m_session->didFocus(false);
}

// Qt's own menu speaks English and undoes on the document: ours uses the editor's commands.
void QuendaTextView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const bool editable = !isReadOnly() && m_session;
    const bool selected = textCursor().hasSelection();
    // Each action shows its shortcut as a hint only, since the menu is modal and the keys are
    // handled in keyPressEvent.
    const auto add = [&](const QString& text, const QKeySequence& keys, bool enabled, auto slot) {
        QAction* action = menu.addAction(text, this, slot);
        action->setShortcut(keys);
        action->setEnabled(enabled);
    };
    add(QStringLiteral("Annulla"), QKeySequence(Qt::CTRL | Qt::Key_Z), editable && m_undoStack.canUndo(),
        [this] { m_session->undo(); });
    add(QStringLiteral("Ripeti"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), editable && m_undoStack.canRedo(),
        [this] { m_session->redo(); });
    menu.addSeparator();
    add(QStringLiteral("Taglia"), QKeySequence::Cut, editable && selected, [this] { cutSelection(); });
    add(QStringLiteral("Copia"), QKeySequence::Copy, selected, [this] { copySelection(); });
    add(QStringLiteral("Incolla"), QKeySequence::Paste, editable, [this] { pasteClipboard(); });
    add(QStringLiteral("Incolla testo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), editable,
        [this] { pastePlainText(); });
    menu.addSeparator();
    add(QStringLiteral("Seleziona tutto"), QKeySequence::SelectAll, true, [this] { selectAll(); });
    menu.exec(event->globalPos());
}

QRect QuendaTextView::caretRect() const {
    // A 2-pixel bar at the left of Qt's cursor rectangle, as tall as the line.
    const QRect line = cursorRect();
    return {line.left(), line.top(), 2, line.height()};
}

// Shown at once wherever the caret goes, then blinking at the platform's pace while the view has focus.
void QuendaTextView::restartCaretBlink() {
    // The last caret drawn is erased first. The timer runs at half the flash time, because that
    // time covers a full on-and-off cycle: 1000 ms toggles every 500 ms. A flash time of 0 keeps a
    // steady caret.
    viewport()->update(m_drawnCaret);
    m_caretShown = hasFocus();
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (m_caretShown && flashTime > 0)
        m_caretBlink.start(flashTime / 2, this);
    else
        m_caretBlink.stop();
    viewport()->update(caretRect());
}

void QuendaTextView::timerEvent(QTimerEvent* event) {
    // Other timers go to QTextEdit.
    if (event->timerId() != m_caretBlink.timerId()) {
        QTextEdit::timerEvent(event);
        return;
    }
    m_caretShown = !m_caretShown;
    viewport()->update(caretRect());
}

void QuendaTextView::paintEvent(QPaintEvent* event) {
    QTextEdit::paintEvent(event);
    // Cleared on every paint, so m_drawnCaret only ever names a caret that was really painted. No
    // caret is drawn while read-only or while text is selected.
    m_drawnCaret = {};
    if (!m_caretShown || !hasFocus() || isReadOnly() || textCursor().hasSelection())
        return;
    m_drawnCaret = caretRect();
    QPainter painter(viewport());
    painter.fillRect(m_drawnCaret, QuendaTheme::accent(QuendaTheme::scheme(palette())));
}

void QuendaTextView::copySelection() {
    if (m_session)
        RichClipboard::copy(*m_session, *QGuiApplication::clipboard());
}

void QuendaTextView::cutSelection() {
    if (m_session && !isReadOnly())
        RichClipboard::cut(*m_session, *QGuiApplication::clipboard());
}

void QuendaTextView::pasteClipboard() {
    if (!m_session || isReadOnly())
        return;
    // The clipboard's data goes to RichClipboard together with this view's importers.
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
        RichClipboard::paste(*m_session, *data, importers);
}

void QuendaTextView::pastePlainText() {
    if (!m_session || isReadOnly())
        return;
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
        RichClipboard::pastePlainText(*m_session, *data);
}

// Qt calls this for drags and takes ownership of the returned data. The selected range is copied
// into its own document and encoded; the session's media directory is passed along when there is
// one, and an empty string otherwise.
QMimeData* QuendaTextView::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    const auto selected =
        StyledText::copy(*m_content, cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
    return RichClipboard::mimeData(RichTextCodec::document(*selected),
                                   m_session ? m_session->mediaDirectory : QString())
        .release();
}

bool QuendaTextView::canInsertFromMimeData(const QMimeData* source) const {
    // Plain text and the rich document format are the only data a drop or insertion accepts.
    return source->hasText() || source->hasFormat(RichClipboard::kDocumentType);
}

// Drops and the selection paste of X11 end here. A drop is recorded as typing and inserts text only; any
// other insertion follows the paste rules.
void QuendaTextView::insertFromMimeData(const QMimeData* source) {
    if (!m_session || isReadOnly())
        return;
    if (!m_dropping) {
        RichClipboard::paste(*m_session, *source, importers);
        return;
    }
    const QString text = source->text();
    // Only text within RichClipboard's byte limit is inserted; a larger drop inserts nothing. It
    // is inserted with the typing format passed through StyledText::withoutAttachment.
    if (text.toUtf8().size() <= RichClipboard::kMaximumPlainTextBytes)
        textCursor().insertText(text, StyledText::withoutAttachment(typingAttributes()));
}

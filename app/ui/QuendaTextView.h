#pragma once

#include "app/services/RichClipboard.h"
#include "app/services/RichEditorSession.h"
#include "app/services/RichTextHost.h"

#include <QBasicTimer>
#include <QPointer>
#include <QTextEdit>
#include <QUndoStack>

#include <functional>
#include <memory>

/// The editable text view of a rich text editor. It is the host of its session: every change goes through
/// the session, so typing and commands form one history on the view's own undo stack (Qt's per-document
/// undo is off). It replaces the platform's handling of copy, cut and paste with the clipboard rules of
/// RichClipboard, undoes with Ctrl+Z and redoes with Ctrl+Shift+Z, continues lists on Return, moves focus
/// with Tab and Shift+Tab, and asks to edit a formula on a double click. Its caret is drawn in the accent
/// colour.
class QuendaTextView : public QTextEdit, public RichTextHost {
    Q_OBJECT

public:
    explicit QuendaTextView(QWidget* parent = nullptr);
    ~QuendaTextView() override;

    void setSession(RichEditorSession* session);
    RichEditorSession* session() const { return m_session; }

    /// How pasted image files and image bytes are stored; absent importers refuse images with a message.
    ImageImporters importers;
    /// Called on a double click on a formula, with the formula selected.
    std::function<void()> onEditFormula;

    /// True while an input method composes text that is not committed yet.
    bool hasMarkedText() const;

    void copySelection();
    void cutSelection();
    void pasteClipboard();
    void pastePlainText();

    // RichTextHost
    QTextDocument& content() override { return *m_content; }
    std::unique_ptr<QTextDocument> exchangeContent(std::unique_ptr<QTextDocument> content) override;
    QTextCursor selection() const override { return textCursor(); }
    void select(int location, int length) override;
    QTextCharFormat typingAttributes() const override;
    void setTypingAttributes(const QTextCharFormat& format) override;
    bool isEditable() const override { return !isReadOnly(); }
    void takeFocus() override;
    void revealSelection() override { ensureCursorVisible(); }
    RichTextRendering rendering() const override;
    double textWidth() const override { return viewport()->width(); }
    QUndoStack& undoStack() override { return m_undoStack; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void recordTyping(const std::function<void()>& edit);
    QRect caretRect() const;
    void restartCaretBlink();
    void selectFormulaAt(const QPoint& position);

    std::unique_ptr<QTextDocument> m_content;
    QUndoStack m_undoStack;
    QPointer<RichEditorSession> m_session;
    // Typing attributes asked for while text is selected, where Qt would apply them to the selection.
    std::optional<QTextCharFormat> m_selectionTyping;
    bool m_dropping = false;
    QBasicTimer m_caretBlink;
    bool m_caretShown = false;
    QRect m_drawnCaret;
};

#pragma once

#include "app/services/RichTextCodec.h"

#include <QTextCharFormat>
#include <QTextCursor>

#include <memory>

class QTextDocument;
class QUndoStack;

/// What an editing session needs of the text view it works on: the styled text, the selection, the
/// typing attributes, the undo stack and the appearance. The editor view implements it; the session holds
/// the logic, so it can be built and tested against any text component that offers these operations.
class RichTextHost {
public:
    virtual ~RichTextHost() = default;

    /// The styled text shown.
    virtual QTextDocument& content() = 0;
    /// Shows `content` instead of the current styled text and gives that back (undo and redo swap whole
    /// texts this way, without copying them).
    virtual std::unique_ptr<QTextDocument> exchangeContent(std::unique_ptr<QTextDocument> content) = 0;

    /// The selection (or the caret) as a cursor on `content()`.
    virtual QTextCursor selection() const = 0;
    virtual void select(int location, int length) = 0;

    /// The format newly typed text gets.
    virtual QTextCharFormat typingAttributes() const = 0;
    virtual void setTypingAttributes(const QTextCharFormat& format) = 0;

    /// False while changes are refused (a disabled editor).
    virtual bool isEditable() const = 0;
    virtual void takeFocus() = 0;
    virtual void revealSelection() = 0;

    /// The colours of the view's appearance, for styled text and pictures made for it.
    virtual RichTextRendering rendering() const = 0;
    /// The width text is laid out in, in points.
    virtual double textWidth() const = 0;

    /// One history for typing and commands.
    virtual QUndoStack& undoStack() = 0;
};

/*
 * Runs the command side of a rich text editor. Commands build a replacement styled text and hand
 * it to `replace`, which snapshots the editor, makes the edit with `m_changing` set, pushes an
 * `EditingStep` and publishes once. Undo and redo go through `restore`, which swaps a step's
 * snapshot with the host's current state. Typing is recorded through `recordTyping`, and
 * `m_typingOpen` with `m_changeCount` merge keystrokes into one step. `updateSelection` rebuilds
 * the toolbar state from the format at the selection start. `attach` must give a host before any
 * command has an effect.
 */
#include "app/services/RichEditorSession.h"

#include "app/services/QuendaTextAttachment.h"
#include "app/services/RichTextProperties.h"
#include "app/services/StyledText.h"
#include "core/QuendaError.h"

#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>
#include <QUndoStack>

namespace {

// The list marker is two UTF-16 units; `toggleList` and `insertNewlineInList` recognise a list
// item only by this text prefix.
const QString kBullet = QStringLiteral("• ");
// Undo step names, shown to the user as they stand.
const QString kTyping = QStringLiteral("Digitazione");
const QString kFormatting = QStringLiteral("Formattazione");

// A half-open range [start, end) of UTF-16 positions in the styled text.
struct Range {
    int start = 0;
    int end = 0;
    int length() const { return end - start; }
};

// selectionStart is never after selectionEnd, whichever way the user dragged.
Range selectedRange(const QTextCursor& selection) {
    return {selection.selectionStart(), selection.selectionEnd()};
}

// The whole paragraphs a range touches, each with its paragraph end.
Range paragraphs(const QTextDocument& text, Range range) {
    // A non-empty range looks up `end - 1`, so a selection ending exactly at a paragraph start
    // leaves that paragraph out. For "ab" followed by "cd", selecting 0..3 ends the range at
    // position 2, in the first paragraph.
    const QTextBlock first = text.findBlock(range.start);
    const QTextBlock last = text.findBlock(range.length() > 0 ? range.end - 1 : range.start);
    // A block's length counts its paragraph end, which can reach past the last paragraph; the min
    // keeps the end within the text length StyledText reports.
    return {first.position(), std::min(last.position() + last.length(), StyledText::length(text))};
}

// QTextCursor::selectedText marks paragraph breaks with U+2029; they are turned into '\n' for the
// toolbar state.
QString plainText(const QTextDocument& text, Range range) {
    return StyledText::range(text, range.start, range.length())
        .selectedText()
        .replace(QChar::ParagraphSeparator, u'\n');
}

} // namespace

// The state of the editor at one moment. The document is always there and costs nothing to keep (it is the
// one published last); the styled text itself only when it was at hand without copying, taken out of the
// host by an undo or redo. Both it and the typing attributes carry the text colour of the appearance they
// were taken in, which may no longer be the one shown.
struct RichEditorSession::Snapshot {
    RichTextDocument document;
    // Null in every snapshot taken by `snapshot()`; filled only by `restore` with the text the
    // host hands back.
    std::unique_ptr<QTextDocument> content;
    QColor textColor;
    // The selection start, and below it the selection length, clamped on restore.
    int location = 0;
    int length = 0;
    QTextCharFormat typing;
};

// One undo step. It holds the other state of the editor, the one before the change until it is undone and
// the one after it until it is redone, and swaps it with the host's on every undo and redo. The change has
// happened when the step is pushed.
class EditingStep : public QUndoCommand {
public:
    // The snapshot is the state before the change; the host already shows the state after it.
    EditingStep(RichEditorSession& session, RichEditorSession::Snapshot state, const QString& name)
        : QUndoCommand(name), m_session(session), m_state(std::move(state)) {}

    // `restore` shows `m_state` and leaves the previous host state in `m_state`, so the next redo
    // swaps it back.
    void undo() override { m_session.restore(m_state); }
    // QUndoStack::push calls redo at once, after the change has already been made, so the first
    // call only marks the step done.
    void redo() override {
        if (m_done)
            m_session.restore(m_state);
        m_done = true;
    }

private:
    // The session must outlive the step; the session's destructor clears the attached host's stack
    // for this reason.
    RichEditorSession& m_session;
    RichEditorSession::Snapshot m_state;
    bool m_done = false;
};

RichEditorSession::RichEditorSession(QObject* parent) : QObject(parent) {}

// Steps on a host's stack refer to the session.
RichEditorSession::~RichEditorSession() {
    // Only the stack of the host attached now is cleared.
    if (m_host)
        m_host->undoStack().clear();
}

void RichEditorSession::attach(RichTextHost* host) {
    // Attaching does not clear any stack. It closes the typing step so that the next keystroke
    // starts a new one.
    m_host = host;
    m_typingOpen = false;
}

void RichEditorSession::reportError(const QString& message) {
    if (onError)
        onError(message);
}

// The published document stands for the content: copying the styled text at every step would cost as much
// as the keystroke itself on a long note.
RichEditorSession::Snapshot RichEditorSession::snapshot() const {
    // Needs an attached host; every caller checks `m_host` first.
    const Range selection = selectedRange(m_host->selection());
    // `content` stays null here; copying the styled text is left to `restore`, which gets it from
    // the host for free.
    return {m_lastDocument,
            nullptr,
            m_host->rendering().textColor,
            selection.start,
            selection.length(),
            m_host->typingAttributes()};
}

void RichEditorSession::pushStep(Snapshot before, const QString& actionName) {
    m_host->undoStack().push(new EditingStep(*this, std::move(before), actionName));
}

void RichEditorSession::restore(Snapshot& state) {
    if (!m_host)
        return;
    // Undo and redo close the typing step, so the next keystroke does not merge into a restored
    // state.
    m_typingOpen = false;
    Snapshot current = snapshot();
    // A changed text colour (a different appearance) makes the kept styled text stale, so it is
    // redrawn from the document instead.
    const bool sameAppearance = state.textColor == current.textColor;
    std::unique_ptr<QTextDocument> shown =
        state.content && sameAppearance ? std::move(state.content) : styledText(state.document);
    if (!sameAppearance)
        state.typing.setForeground(current.textColor);
    {
        // With `m_changing` set, `textDidChange` and `selectionDidChange` do nothing until the
        // exchange is over.
        const QScopedValueRollback changing(m_changing, true);
        // The text taken out of the host goes into `current`, so the opposite undo or redo can
        // show it again without copying.
        current.content = m_host->exchangeContent(std::move(shown));
        const int length = StyledText::length(m_host->content());
        // A location past the shown text is clamped: a saved location of 50 and length 10 against
        // 55 characters selects 50..55.
        const int location = std::min(state.location, length);
        m_host->select(location, std::min(state.length, length - location));
        m_host->setTypingAttributes(state.typing);
    }
    // The step now holds the state just left behind.
    state = std::move(current);
    m_host->revealSelection();
    // Publishes once, after the whole exchange.
    publish();
}

void RichEditorSession::replace(int location, int length, const QTextDocument* replacement, const QString& actionName) {
    if (!m_host)
        return;
    const int textLength = StyledText::length(m_host->content());
    // Rejects a range that starts before the text or ends past it. When location equals the length
    // and length is 0, it inserts at the end.
    if (location < 0 || length < 0 || location > textLength || location + length > textLength)
        return;
    // Focus is taken even when the host then refuses the edit.
    m_host->takeFocus();
    m_typingOpen = false;
    if (!m_host->isEditable())
        return;
    // Taken before the edit, since the step holds the state to go back to.
    Snapshot before = snapshot();
    {
        const QScopedValueRollback changing(m_changing, true);
        QTextCursor cursor = StyledText::range(m_host->content(), location, length);
        if (replacement)
            StyledText::insert(cursor, *replacement);
        else
            cursor.removeSelectedText();
        // The cursor ends after the inserted text, or at the removal point.
        m_host->select(cursor.position(), 0);
        // Text typed next neither repeats an image nor continues a link.
        m_host->setTypingAttributes(unlinked(StyledText::withoutAttachment(m_host->typingAttributes())));
    }
    m_host->revealSelection();
    // Pushed after the edit. The push's redo call is the no-op first redo of `EditingStep`.
    pushStep(std::move(before), actionName);
    publish();
}

void RichEditorSession::recordTyping(const std::function<void()>& edit) {
    // Without a host, or with a read-only host, the edit still runs but is not recorded.
    if (!m_host || !m_host->isEditable()) {
        edit();
        return;
    }
    std::optional<Snapshot> before;
    // With a typing step already open, no snapshot is taken. The keystroke then belongs to the
    // step pushed earlier, whose before-state stays valid.
    if (!m_typingOpen)
        before = snapshot();
    // `textDidChange` bumps the counter; an edit that changes no text (a refused key, a caret
    // move) pushes nothing.
    const quint64 changes = m_changeCount;
    {
        // `m_typing` keeps the caret movement caused by the keystroke itself from closing the
        // typing step in `selectionDidChange`.
        const QScopedValueRollback typing(m_typing, true);
        edit();
    }
    if (m_changeCount == changes || !before)
        return;
    pushStep(std::move(*before), kTyping);
    // Later keystrokes merge until the caret moves, a command runs, or coalescing is broken.
    m_typingOpen = true;
}

void RichEditorSession::undo() {
    if (!m_host)
        return;
    // Keystrokes after an undo start their own step.
    m_typingOpen = false;
    if (m_host->undoStack().canUndo())
        m_host->undoStack().undo();
}

void RichEditorSession::redo() {
    if (!m_host)
        return;
    m_typingOpen = false;
    if (m_host->undoStack().canRedo())
        m_host->undoStack().redo();
}

void RichEditorSession::textDidChange() {
    // Counts every text change, the session's own included; `recordTyping` compares it before and
    // after.
    ++m_changeCount;
    if (!m_changing)
        publish();
}

void RichEditorSession::selectionDidChange() {
    // The session's own changes update the state through `publish` once they are done.
    if (m_changing)
        return;
    // A caret moved by the user (click, arrows) ends the merged typing step; one moved by a
    // keystroke does not.
    if (!m_typing)
        m_typingOpen = false;
    updateSelection();
}

void RichEditorSession::publish() {
    if (!m_host)
        return;
    // Converts the whole styled text on each publish.
    m_lastDocument = RichTextCodec::document(m_host->content());
    if (onChange)
        onChange(m_lastDocument);
    updateSelection();
}

void RichEditorSession::updateSelection() {
    if (!m_host)
        return;
    const QTextDocument& content = m_host->content();
    const Range selection = selectedRange(m_host->selection());
    // The first selected character gives the format only when at least one character is selected
    // inside the text; a caret shows the typing attributes, what the next keystroke will use.
    const bool inText = selection.length() >= 1 && selection.start < StyledText::length(content);
    const QTextCharFormat format = inText ? StyledText::formatAt(content, selection.start) : m_host->typingAttributes();
    const RichTextRun formatting = RichTextCodec::formatting(format, content.findBlock(selection.start).blockFormat());
    RichEditorState next = m_state;
    next.isBold = formatting.bold;
    next.isItalic = formatting.italic;
    next.isUnderlined = formatting.underline;
    next.style = formatting.style;
    next.alignment = formatting.alignment;
    next.selectedText = plainText(content, selection);
    next.selectedLink = formatting.link;
    const std::optional<QuendaTextAttachment> attachment = QuendaTextAttachment::in(format);
    // Reports a formula only when the selection is exactly one character carrying an attachment.
    next.selectedFormula = inText && selection.length() == 1 && attachment ? attachment->latex : std::nullopt;
    setState(next);
}

void RichEditorSession::didFocus(bool focused) {
    RichEditorState next = m_state;
    next.hasFocus = focused;
    setState(next);
    // Losing focus updates only `hasFocus`.
    if (!focused)
        return;
    if (onFocus)
        onFocus();
    updateSelection();
}

QTextCharFormat RichEditorSession::unlinked(const QTextCharFormat& format) const {
    // Uses the host's current text colour, not the colour of any snapshot.
    return StyledText::withoutLink(format, m_host->rendering().textColor);
}

void RichEditorSession::setState(const RichEditorState& state) {
    // `stateChanged` is emitted only on an actual difference.
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

// Formatting

void RichEditorSession::toggleFontTrait(QTextFormat::Property trait, bool enabled) {
    // false: applies to the selection itself, not to whole paragraphs.
    changeAttributes(false,
                     [trait, enabled](QTextCharFormat& format) {
                         // Any trait other than FontWeight is treated as italic.
                         if (trait == QTextFormat::FontWeight)
                             format.setFontWeight(enabled ? QFont::Bold : QFont::Normal);
                         else
                             format.setFontItalic(enabled);
                     },
                     {});
}

void RichEditorSession::toggleUnderline() {
    // The new value comes from the selection start: a mixed selection whose first character is
    // plain ends up all underlined.
    const bool underline = !m_state.isUnderlined;
    changeAttributes(false,
                     [underline](QTextCharFormat& format) {
                         format.setUnderlineStyle(underline ? QTextCharFormat::SingleUnderline
                                                            : QTextCharFormat::NoUnderline);
                     },
                     {});
}

void RichEditorSession::setStyle(RichTextStyle style) {
    // true: a style covers every paragraph the selection touches.
    changeAttributes(true,
                     [style](QTextCharFormat& format) {
                         // Sized from 14 points whatever the size was, bold and italic kept.
                         const RichTextRun run{.bold = format.fontWeight() > QFont::Medium,
                                               .italic = format.fontItalic(),
                                               .style = style};
                         // Only the point size and the style property are taken from the codec's
                         // format, so colour, link, weight and slant stay as they were.
                         const QTextCharFormat sized = RichTextCodec::attributes(run, 14, QColor()).character;
                         format.setFontPointSize(sized.fontPointSize());
                         format.setProperty(RichTextProperty::textStyle, sized.property(RichTextProperty::textStyle));
                     },
                     {});
}

void RichEditorSession::setAlignment(RichTextAlignment alignment) {
    // Converted once, outside the per-block transform.
    const Qt::Alignment qtAlignment =
        RichTextCodec::attributes({.alignment = alignment}, 14, QColor()).paragraph.alignment();
    changeAttributes(true, {}, [qtAlignment](QTextBlockFormat& format) { format.setAlignment(qtAlignment); });
}

void RichEditorSession::removeLink() {
    // `this` is captured because `unlinked` needs the host's text colour.
    changeAttributes(false, [this](QTextCharFormat& format) { format = unlinked(format); }, {});
}

void RichEditorSession::changeAttributes(bool paragraph, const CharacterTransform& character,
                                         const ParagraphTransform& block) {
    if (!m_host)
        return;
    m_host->takeFocus();
    const Range selection = selectedRange(m_host->selection());
    // Paragraph commands widen the selection to whole paragraphs; character commands keep it as it
    // is.
    const Range range = paragraph ? paragraphs(m_host->content(), selection) : selection;
    QTextCharFormat typing = m_host->typingAttributes();
    // The typing attributes are transformed too, so a toggle with only a caret affects the next
    // text typed.
    if (character)
        character(typing);
    if (range.length() >= 1) {
        // The edit is made on a copy so that `replace` records it as one undoable step.
        const std::unique_ptr<QTextDocument> copied = StyledText::copy(m_host->content(), range.start, range.length());
        for (QTextBlock b = copied->begin(); b.isValid(); b = b.next()) {
            QTextCursor cursor(b);
            if (block) {
                QTextBlockFormat format = b.blockFormat();
                block(format);
                cursor.setBlockFormat(format);
            }
            if (!character)
                continue;
            // The paragraph break of each later block lies inside the copied range and gets the
            // same transform; the first block's break lies before the range.
            if (b != copied->begin()) {
                QTextCharFormat separator = b.charFormat();
                character(separator);
                cursor.setBlockCharFormat(separator);
            }
            // Fragments are collected first, because setCharFormat splits and merges fragments
            // under a running iterator.
            QList<std::pair<Range, QTextCharFormat>> fragments;
            for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
                fragments.append({{it.fragment().position(), it.fragment().position() + it.fragment().length()},
                                  it.fragment().charFormat()});
            for (auto& [fragment, format] : fragments) {
                character(format);
                cursor.setPosition(fragment.start);
                cursor.setPosition(fragment.end, QTextCursor::KeepAnchor);
                cursor.setCharFormat(format);
            }
        }
        replace(range.start, range.length(), copied.get(), kFormatting);
        // `replace` leaves a caret at the end; this brings back the user's original selection, not
        // the widened range.
        m_host->select(selection.start, selection.length());
    } else if (block && m_host->isEditable()) {
        // An empty last paragraph holds no text to record: it takes the format for what is typed next.
        QTextCursor cursor(m_host->content().findBlock(range.start));
        QTextBlockFormat format = cursor.blockFormat();
        block(format);
        // Not recorded as a step, and `m_changing` keeps `textDidChange` from publishing it.
        const QScopedValueRollback changing(m_changing, true);
        cursor.setBlockFormat(format);
    }
    // The attachment is dropped so that typing after a formatted image does not repeat it.
    m_host->setTypingAttributes(StyledText::withoutAttachment(typing));
    // Needed on the caret-only path, where `replace` never runs.
    updateSelection();
}

// Lists

void RichEditorSession::toggleList() {
    if (!m_host)
        return;
    const Range range = paragraphs(m_host->content(), selectedRange(m_host->selection()));
    const std::unique_ptr<QTextDocument> copied = StyledText::copy(m_host->content(), range.start, range.length());
    const int copiedLength = StyledText::length(*copied);
    QList<QTextBlock> lines;
    // A copy ending on a paragraph end gets an extra empty block at its end, which is left out
    // unless it is the only one. Copying "ab" plus its break (length 3) gives blocks at 0 and 3;
    // the one at 3 is skipped.
    for (QTextBlock b = copied->begin(); b.isValid(); b = b.next())
        if (b == copied->begin() || b.position() < copiedLength)
            lines.append(b);
    // Bullets are removed only when every line has one; otherwise they are added only to the lines
    // lacking one.
    const bool allItems =
        std::all_of(lines.begin(), lines.end(), [](const QTextBlock& line) { return line.text().startsWith(kBullet); });
    QList<std::pair<int, bool>> edits;
    for (const QTextBlock& line : lines)
        edits.append({line.position(), line.text().startsWith(kBullet)});
    // From the last line to the first, so that the positions of earlier lines stay valid.
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
        const auto [position, isItem] = *it;
        QTextCursor cursor(copied.get());
        cursor.setPosition(position);
        if (allItems) {
            cursor.setPosition(position + int(kBullet.size()), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        } else if (!isItem) {
            // An empty paragraph at the copy's end has no character to take a format from, so the
            // typing attributes are used.
            const QTextCharFormat format =
                position == copiedLength ? m_host->typingAttributes() : StyledText::formatAt(*copied, position);
            cursor.insertText(kBullet, unlinked(StyledText::withoutAttachment(format)));
        }
    }
    // A caret in an empty last paragraph gives an empty range; the replace then simply inserts the
    // bulleted copy.
    replace(range.start, range.length(), copied.get(), QStringLiteral("Elenco"));
}

bool RichEditorSession::insertNewlineInList() {
    if (!m_host)
        return false;
    const QTextDocument& content = m_host->content();
    const Range selection = selectedRange(m_host->selection());
    const Range range = paragraphs(content, selection);
    const QString text = plainText(content, range);
    // Only the first touched paragraph is checked, through the text of the whole range.
    if (!text.startsWith(kBullet))
        return false;
    // An item holding only the bullet loses it and gets no new line, which ends the list.
    if (text.trimmed() == QStringLiteral("•")) {
        replace(range.start, int(kBullet.size()), nullptr, QStringLiteral("Termina elenco"));
        return true;
    }
    // The new item takes the paragraph format of the caret's paragraph and the current typing
    // attributes.
    const std::unique_ptr<QTextDocument> item =
        StyledText::plain(u'\n' + kBullet, StyledText::withoutAttachment(m_host->typingAttributes()),
                          content.findBlock(selection.start).blockFormat());
    // Replaces the selection, so selected text in an item is overwritten by the break.
    replace(selection.start, selection.length(), item.get(), QStringLiteral("Nuova voce"));
    return true;
}

void RichEditorSession::selectLinkAtCursor() {
    if (!m_host)
        return;
    const QTextDocument& content = m_host->content();
    const QTextCursor selection = m_host->selection();
    const int length = StyledText::length(content);
    if (selection.hasSelection() || length == 0)
        return;
    // A caret at the end of the text looks at the last character.
    const int position = std::min(selection.position(), length - 1);
    const QTextCharFormat format = StyledText::formatAt(content, position);
    if (!format.isAnchor())
        return;
    const auto sameLink = [&](int at) {
        const QTextCharFormat other = StyledText::formatAt(content, at);
        return other.isAnchor() && other.anchorHref() == format.anchorHref();
    };
    // Grows in both directions over characters with the same href. A caret inside a link over
    // 10..18 selects 10..18.
    int start = position;
    int end = position + 1;
    while (start > 0 && sameLink(start - 1))
        --start;
    while (end < length && sameLink(end))
        ++end;
    m_host->select(start, end - start);
    updateSelection();
}

// Insertions

void RichEditorSession::insertLink(const QString& label, const QString& url) {
    if (!m_host)
        return;
    // The link takes the toolbar formatting of the caret or selection start.
    const RichTextDocument document{{{.text = label.isEmpty() ? url : label,
                                      .bold = m_state.isBold,
                                      .italic = m_state.isItalic,
                                      .underline = m_state.isUnderlined,
                                      .style = m_state.style,
                                      .alignment = m_state.alignment,
                                      .link = url}}};
    try {
        // A refused link reaches `onError`, and nothing is inserted or recorded.
        document.validate();
    } catch (const QuendaError& error) {
        reportError(error.message());
        return;
    }
    insertDocument(document, QStringLiteral("Inserisci link"));
}

void RichEditorSession::insertFormula(const QString& latex) {
    insertDocument(
        {{{.text = QString(QChar::ObjectReplacementCharacter), .alignment = m_state.alignment, .latex = latex}}},
        QStringLiteral("Inserisci formula"));
}

void RichEditorSession::insertImage(const QString& identifier) {
    insertDocument(
        {{{.text = QString(QChar::ObjectReplacementCharacter), .alignment = m_state.alignment, .imageID = identifier}}},
        QStringLiteral("Inserisci immagine"));
}

RichTextRendering RichEditorSession::rendering(double maximumImageWidth) const {
    RichTextRendering rendering = m_host->rendering();
    rendering.mediaDirectory = mediaDirectory;
    // Base text size for every rendering the session makes, matching the 14 points used by
    // `setStyle` and `setAlignment`.
    rendering.baseFontSize = 14;
    rendering.maximumImageWidth = maximumImageWidth;
    return rendering;
}

std::unique_ptr<QTextDocument> RichEditorSession::styledText(const RichTextDocument& document) const {
    // A fixed width of 650, independent of the host's current width.
    return RichTextCodec::attributed(document, rendering(650));
}

void RichEditorSession::insertDocument(const RichTextDocument& document, const QString& actionName) {
    if (!m_host)
        return;
    const std::unique_ptr<QTextDocument> styled =
        RichTextCodec::attributed(document, rendering(std::max(m_host->textWidth() - 36, 100.0)));
    const Range selection = selectedRange(m_host->selection());
    replace(selection.start, selection.length(), styled.get(), actionName);
}

void RichEditorSession::insertPlainText(const QString& text, const QString& actionName) {
    if (!m_host)
        return;
    const Range selection = selectedRange(m_host->selection());
    const std::unique_ptr<QTextDocument> styled =
        StyledText::plain(text, StyledText::withoutAttachment(m_host->typingAttributes()),
                          m_host->content().findBlock(selection.start).blockFormat());
    replace(selection.start, selection.length(), styled.get(), actionName);
}

void RichEditorSession::wrapSelection(const QString& prefix, const QString& suffix, const QString& placeholder) {
    if (!m_host)
        return;
    const QTextDocument& content = m_host->content();
    const Range selection = selectedRange(m_host->selection());
    const QTextCharFormat format = unlinked(StyledText::withoutAttachment(m_host->typingAttributes()));
    const std::unique_ptr<QTextDocument> built =
        StyledText::plain(prefix, format, content.findBlock(selection.start).blockFormat());
    QTextCursor cursor(built.get());
    cursor.movePosition(QTextCursor::End);
    // A selection is copied with its own formatting; the prefix, the placeholder and the suffix
    // use the typing attributes, without link or attachment.
    if (selection.length() > 0)
        StyledText::insert(cursor, *StyledText::copy(content, selection.start, selection.length()));
    else
        cursor.insertText(placeholder, format);
    cursor.insertText(suffix, format);
    replace(selection.start, selection.length(), built.get(), QStringLiteral("Crea cloze"));
    // Selects inside the wrapper after the step is pushed: a 3-character prefix around 4 selected
    // characters at 10 selects 13..17.
    m_host->select(selection.start + int(prefix.size()),
                   selection.length() > 0 ? selection.length() : int(placeholder.size()));
}

/*
 * Helpers around QTextDocument for the editor. `range` makes the selecting cursor that `copy`
 * turns into a fragment. `copy` and `insert` then set block formats by mapping each block's
 * position in the fragment into the source or the target document. `plain` builds a document from
 * a string, and the last three functions read or strip character properties for the typing
 * attributes.
 */
#include "app/services/StyledText.h"

#include "app/services/RichTextProperties.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

std::unique_ptr<QTextDocument> emptyDocument() {
    auto document = std::make_unique<QTextDocument>();
    // These scratch documents keep no undo history.
    document->setUndoRedoEnabled(false);
    return document;
}

} // namespace

int StyledText::length(const QTextDocument& text) {
    // An empty document still has its one closing paragraph end, so its length is 0.
    return text.characterCount() - 1;
}

QTextCursor StyledText::range(const QTextDocument& text, int location, int length) {
    // QTextCursor needs a non-const document pointer.
    QTextCursor cursor(const_cast<QTextDocument*>(&text));
    cursor.setPosition(location);
    cursor.setPosition(location + length, QTextCursor::KeepAnchor);
    return cursor;
}

std::unique_ptr<QTextDocument> StyledText::copy(const QTextDocument& text, int location, int length) {
    auto copied = emptyDocument();
    if (length <= 0)
        return copied;
    QTextCursor target(copied.get());
    target.insertFragment(QTextDocumentFragment(range(text, location, length)));
    for (QTextBlock block = copied->begin(); block.isValid(); block = block.next())
        QTextCursor(block).setBlockFormat(text.findBlock(location + block.position()).blockFormat());
    return copied;
}

void StyledText::insert(QTextCursor& cursor, const QTextDocument& insertion) {
    // One edit block lets the whole replacement undo in a single step.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // The position and paragraph-start state are taken before inserting, as the base for mapping
    // the insertion's blocks into the target.
    const int start = cursor.position();
    const bool atParagraphStart = cursor.atBlockStart();
    if (!insertion.isEmpty())
        cursor.insertFragment(QTextDocumentFragment(&insertion));
    QTextDocument& target = *cursor.document();
    for (QTextBlock block = insertion.begin(); block.isValid(); block = block.next()) {
        const bool first = block == insertion.begin();
        // An empty last paragraph is the one the inserted text runs into: it keeps its own format.
        const bool runsOn = !first && !block.next().isValid() && block.length() == 1;
        // The first block merges into the cursor's paragraph and keeps that paragraph's format,
        // unless the insertion began at its start. An empty insertion at a paragraph start still
        // passes its one block's format on.
        if ((first && !atParagraphStart) || runsOn)
            continue;
        QTextCursor(target.findBlock(start + block.position())).setBlockFormat(block.blockFormat());
    }
    cursor.endEditBlock();
}

std::unique_ptr<QTextDocument> StyledText::plain(const QString& text, const QTextCharFormat& character,
                                                 const QTextBlockFormat& paragraph) {
    auto styled = emptyDocument();
    QTextCursor cursor(styled.get());
    // These are the first block's formats, and insertText and insertBlock carry them on.
    cursor.setBlockFormat(paragraph);
    cursor.setBlockCharFormat(character);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // Only line feeds split the text, so "a\n\nb" yields three paragraphs with the middle one
        // empty.
        if (i < text.size() && text[i] != u'\n')
            continue;
        if (i > start)
            cursor.insertText(text.mid(start, i - start), character);
        if (i < text.size())
            cursor.insertBlock(paragraph, character);
        start = i + 1;
    }
    return styled;
}

QTextCharFormat StyledText::formatAt(const QTextDocument& text, int position) {
    QTextCursor cursor(const_cast<QTextDocument*>(&text));
    // charFormat reports the character before the cursor, hence the +1.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

QTextCharFormat StyledText::withoutAttachment(QTextCharFormat format) {
    for (const int property :
         {int(RichTextProperty::imageID), int(RichTextProperty::latex), int(RichTextProperty::attachmentPicture),
          int(RichTextProperty::attachmentPlaceholder), int(RichTextProperty::attachmentPlaceholderColor),
          int(RichTextProperty::attachmentSize), int(RichTextProperty::attachmentDrop)})
        format.clearProperty(property);
    // Clearing the object type as well leaves a plain character format.
    format.clearProperty(QTextFormat::ObjectType);
    return format;
}

QTextCharFormat StyledText::withoutLink(QTextCharFormat format, const QColor& textColor) {
    // The colour is reset only when the format was a link.
    if (format.isAnchor())
        format.setForeground(textColor);
    format.clearProperty(QTextFormat::IsAnchor);
    format.clearProperty(QTextFormat::AnchorHref);
    format.clearProperty(QTextFormat::AnchorName);
    return format;
}

#pragma once

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include <memory>

class QTextDocument;

/// Small operations on Qt's styled text that the editor needs beyond QTextCursor: copying and inserting
/// ranges with their paragraph formats (Qt keeps the destination's paragraph formats otherwise), and the
/// typing attributes without what must not carry over to newly typed text.
namespace StyledText {

/// The number of characters, each paragraph end counted once, without the end Qt adds after the last
/// paragraph: the length of the document's `sourceText`.
int length(const QTextDocument& text);

/// A cursor on `text` selecting `length` characters from `location`.
QTextCursor range(const QTextDocument& text, int location, int length);

/// A copy of `length` characters from `location` as a document of its own, paragraph formats included.
std::unique_ptr<QTextDocument> copy(const QTextDocument& text, int location, int length);

/// Replaces the selection of `cursor` with the whole of `insertion` and leaves the cursor after it. The
/// paragraphs the insertion begins (at a paragraph start or after one of its own paragraph ends) take
/// their paragraph formats from it.
void insert(QTextCursor& cursor, const QTextDocument& insertion);

/// `text` in one character format; each line feed starts a paragraph of the `paragraph` format.
std::unique_ptr<QTextDocument> plain(const QString& text, const QTextCharFormat& character,
                                     const QTextBlockFormat& paragraph = {});

/// The format of the character at `position` (a paragraph end has the format of the paragraph after it).
QTextCharFormat formatAt(const QTextDocument& text, int position);

/// `format` without an attachment, so that typing after an image does not repeat it.
QTextCharFormat withoutAttachment(QTextCharFormat format);
/// `format` without a link, and in `textColor` when it had one (links have a colour of their own).
QTextCharFormat withoutLink(QTextCharFormat format, const QColor& textColor);

} // namespace StyledText

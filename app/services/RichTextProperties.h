#pragma once

#include <QTextFormat>

/// The user properties Quenda keeps in the formats of Qt's text system, in one list so that no two
/// share a number. The quoted names are the keys under which the values travel outside Qt.
namespace RichTextProperty {

enum : int {
    /// "app.quenda.textStyle": the run's style as text, "body", "heading" or "caption" (character format).
    textStyle = QTextFormat::UserProperty + 1,
    /// "quendaImageID": the image identifier of an attachment (character format of its U+FFFC).
    imageID,
    /// "quendaLatex": the formula source of an attachment (character format of its U+FFFC).
    latex,
    /// How an attachment is shown: its picture, or the text and colour of its placeholder; its size in
    /// points and how far below the baseline it is drawn.
    attachmentPicture,
    attachmentPlaceholder,
    attachmentPlaceholderColor,
    attachmentSize,
    attachmentDrop,
    /// The character a block boundary stands for when it is not a line feed (carriage return,
    /// paragraph separator, or a code point Qt reserves for frames), on the character format of the
    /// block separator, so that such run texts come back unchanged.
    separatorCharacter,
};

} // namespace RichTextProperty

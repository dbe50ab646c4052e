#pragma once

#include "core/LibraryRecords.h"
#include "core/RichTextDocument.h"

#include <QString>
#include <QStringList>

#include <optional>

/// The two sides of a note in the editor.
enum class EditorSide { front, back };

/// What the note editor edits, apart from its widgets: the note's deck, kind, the documents of its two
/// sides, the tags as typed and the image an older note may still carry, and the note a save would store.
struct NoteEditorState {
    /// The note being changed; absent for a new note.
    std::optional<Note> existing;
    Uuid deckID;
    NoteKind kind = NoteKind::basic;
    RichTextDocument frontDocument;
    RichTextDocument backDocument;
    /// The tags as typed: pieces separated by commas.
    QString tags;
    /// The image attached to notes before documents could hold images.
    std::optional<QString> legacyImageID;

    /// The state of a sheet opening on `existing` (or a new note). The deck is the note's, else
    /// `defaultDeckID`, else the library's first deck, else a fresh identifier. Notes stored without
    /// documents are read through their plain text.
    static NoteEditorState opening(const LibrarySnapshot& library, const std::optional<Note>& existing,
                                   const std::optional<Uuid>& defaultDeckID);

    /// The note a save would store at `now`. A new note gets a fresh identifier on every call.
    Note draft(Instant now) const;

    /// New note: any text, tag or image. Existing note: a side, the deck, the tags (order included) or the
    /// image differs from the stored note. The kind never counts: it is fixed for an existing note.
    bool hasUnsavedChanges() const;

    /// The pieces of `text` between commas, trimmed, empty ones dropped, in order and otherwise unchanged.
    static QStringList splitTags(const QString& text);

    /// The opening of the next cloze in `front`: "{{c" and one more than the highest number in use, "::".
    static QString nextClozePrefix(const QString& front);

    /// The document a side of `note` shows in the editor: its own, else one read from its plain text.
    static RichTextDocument sideDocument(const std::optional<RichTextDocument>& document, const QString& text);
};

/*
 * Builds and compares the note editor's state. `opening` seeds it from a stored note or from
 * defaults, `draft` turns it back into a Note for saving, and `hasUnsavedChanges` compares it with
 * the stored note. Both `opening` and the comparison read each side through `sideDocument`, so a
 * note stored with only plain text reopens without counting as changed.
 */
#include "app/ui/NoteEditorState.h"

#include "app/services/RichTextCodec.h"
#include "core/CardFactory.h"

#include <algorithm>

NoteEditorState NoteEditorState::opening(const LibrarySnapshot& library, const std::optional<Note>& existing,
                                         const std::optional<Uuid>& defaultDeckID) {
    NoteEditorState state;
    state.existing = existing;
    // The deck comes from the first of these that is present: the note's, the default, the
    // library's first deck, else a random identifier.
    if (existing)
        state.deckID = existing->deckID;
    else if (defaultDeckID)
        state.deckID = *defaultDeckID;
    else if (!library.decks.isEmpty())
        state.deckID = library.decks.constFirst().id;
    else
        state.deckID = Uuid::createRandom();
    state.kind = existing ? existing->kind : NoteKind::basic;
    state.frontDocument = existing ? sideDocument(existing->frontDocument, existing->front) : sideDocument({}, {});
    state.backDocument = existing ? sideDocument(existing->backDocument, existing->back) : sideDocument({}, {});
    state.tags = existing ? existing->tags.join(QStringLiteral(", ")) : QString();
    state.legacyImageID = existing ? existing->imageID : std::nullopt;
    return state;
}

RichTextDocument NoteEditorState::sideDocument(const std::optional<RichTextDocument>& document, const QString& text) {
    return document ? *document : RichTextCodec::legacyDocument(text);
}

Note NoteEditorState::draft(Instant now) const {
    // An existing note keeps its id and createdAt, so a save replaces it. The plain-text front and
    // back are derived from the documents on each call.
    return Note{.id = existing ? existing->id : Uuid::createRandom(),
                .deckID = deckID,
                .kind = kind,
                .front = frontDocument.sourceText(),
                .back = backDocument.sourceText(),
                .tags = splitTags(tags),
                .imageID = legacyImageID,
                .frontDocument = frontDocument,
                .backDocument = backDocument,
                .createdAt = existing ? existing->createdAt : now,
                .updatedAt = now};
}

bool NoteEditorState::hasUnsavedChanges() const {
    // A new note has nothing to compare against, so any content counts. A changed deck or kind
    // alone does not.
    if (!existing)
        return !frontDocument.sourceText().isEmpty() || !backDocument.sourceText().isEmpty() || !tags.isEmpty() ||
               legacyImageID.has_value();
    // Comparing against `sideDocument` rather than the stored optional means a note saved without
    // documents is not flagged merely because it was opened and read through its plain text.
    return frontDocument != sideDocument(existing->frontDocument, existing->front) ||
           backDocument != sideDocument(existing->backDocument, existing->back) || deckID != existing->deckID ||
           splitTags(tags) != existing->tags || legacyImageID != existing->imageID;
}

QStringList NoteEditorState::splitTags(const QString& text) {
    QStringList tags;
    // Example: " a, ,b ," splits into " a", " ", "b " and "", and yields ["a", "b"]. An empty
    // string yields an empty list.
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QString tag = piece.trimmed();
        if (!tag.isEmpty())
            tags.append(tag);
    }
    return tags;
}

QString NoteEditorState::nextClozePrefix(const QString& front) {
    const QList<std::int64_t> numbers = CardFactory::clozeNumbers(front);
    // E.g. cloze numbers 1 and 3 give "{{c4::", and a front with no clozes gives "{{c1::".
    const std::int64_t highest = numbers.isEmpty() ? 0 : *std::max_element(numbers.begin(), numbers.end());
    return QStringLiteral("{{c%1::").arg(highest + 1);
}

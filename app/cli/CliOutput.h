#pragma once

#include "app/cli/CliContext.h"
#include "core/RecordJson.h"

// How quenda-cli shows records: their package JSON form with --json, compact Italian lines otherwise.

/// Writes `records` as one JSON array of their package form.
template <JsonRecord T> void printRecords(const CliContext& context, const QList<T>& records) {
    JsonWriter json = CliContext::jsonWriter();
    json.beginArray();
    for (const T& record : records)
        RecordJson::write(json, record, JsonForm::package);
    json.endArray();
    context.print(json);
}

/// Writes one record as a JSON document of its package form.
template <JsonRecord T> void printRecord(const CliContext& context, const T& record) {
    JsonWriter json = CliContext::jsonWriter();
    RecordJson::write(json, record, JsonForm::package);
    context.print(json);
}

/// Writes each count as a member of the object `json` has open.
void writeCounts(JsonWriter& json, std::initializer_list<std::pair<const char*, qsizetype>> counts);

/// "1 mazzo", "5 mazzi".
QString countText(qsizetype count, const char* singular, const char* plural);
/// How much a deck holds, as its line and its JSON show it.
struct DeckCounts {
    qsizetype notes = 0;
    qsizetype cards = 0;
};
DeckCounts deckCounts(const LibrarySnapshot& library, const Uuid& deckID);
QString deckLine(const CliContext& context, const Deck& deck);
/// Writes the decks as one JSON array of their package form, each with its "notes" and "cards" counts.
void printDecks(const CliContext& context, const QList<Deck>& decks);

/// The readable text of a card side or note side: the export text of its document (images as
/// "[Immagine]", formulas as \(…\)) when it has one, else its plain text.
QString readableText(const std::optional<RichTextDocument>& document, const QString& text);
QString noteLine(const Note& note);
/// The card's identifier, stage, due time and question on one line.
QString cardLine(const CliContext& context, const Flashcard& card);
/// A review: rating, when, and when the card comes back.
QString eventLine(const CliContext& context, const ReviewEvent& event);
/// Writes the question of a card under its heading, then the cloze hint if any, to `stream`.
void printQuestion(std::ostream& stream, const CardPresentation& presentation);
/// Writes the answer of a card under its heading to `stream`.
void printAnswer(std::ostream& stream, const CardPresentation& presentation);

/*
 * Renders library records for quenda-cli, either as package-form JSON with added counts or as
 * compact Italian lines. Line builders take rich text through readableText and shorten it with
 * oneLine. Card lines look up the card's note in the model's snapshot to build the question
 * through CardFactory. printQuestion and printAnswer write indented blocks under a heading.
 */
#include "app/cli/CliOutput.h"

#include "app/cli/TerminalText.h"
#include "app/services/StudyTexts.h"
#include "core/CardFactory.h"

// Members are written in the order given; the caller must already have an object open.
void writeCounts(JsonWriter& json, std::initializer_list<std::pair<const char*, qsizetype>> counts) {
    for (const auto& [key, count] : counts) {
        json.key(key);
        json.integer(count);
    }
}

QString countText(qsizetype count, const char* singular, const char* plural) {
    // Only exactly 1 takes the singular, so zero reads "0 carte".
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(count == 1 ? singular : plural));
}

DeckCounts deckCounts(const LibrarySnapshot& library, const Uuid& deckID) {
    DeckCounts counts;
    // The comparison adds 0 or 1; each call scans every note and card once.
    for (const Note& note : library.notes)
        counts.notes += note.deckID == deckID;
    for (const Flashcard& card : library.cards)
        counts.cards += card.deckID == deckID;
    return counts;
}

QString deckLine(const CliContext& context, const Deck& deck) {
    const DeckCounts counts = deckCounts(context.model.library(), deck.id);
    QString line = deck.id.toString() + QStringLiteral("  ") + deck.name;
    if (!deck.subtitle.isEmpty())
        line += QStringLiteral(" — ") + oneLine(deck.subtitle, 50);
    // For example: "ID  Nome — sottotitolo (3 note, 1 carta)".
    return line + QStringLiteral(" (%1, %2)")
                      .arg(countText(counts.notes, "nota", "note"), countText(counts.cards, "carta", "carte"));
}

void printDecks(const CliContext& context, const QList<Deck>& decks) {
    JsonWriter json = CliContext::jsonWriter();
    json.beginArray();
    for (const Deck& deck : decks) {
        // Counts are computed per deck, so each deck costs a full scan of the library.
        const DeckCounts counts = deckCounts(context.model.library(), deck.id);
        json.beginObject();
        // The members are written into an object opened here, so the counts can follow as further
        // members of the same object.
        RecordJson::writeMembers(json, deck, JsonForm::package);
        writeCounts(json, {{"notes", counts.notes}, {"cards", counts.cards}});
        json.endObject();
    }
    json.endArray();
    context.print(json);
}

QString readableText(const std::optional<RichTextDocument>& document, const QString& text) {
    return document ? document->exportText() : text;
}

QString noteLine(const Note& note) {
    // Columns are separated by two spaces; the back is added only when not empty, and each tag is
    // appended as " #tag".
    QString line =
        QStringLiteral("%1  %2  %3")
            .arg(note.id.toString(), title(note.kind), oneLine(readableText(note.frontDocument, note.front), 50));
    const QString back = readableText(note.backDocument, note.back);
    if (!back.isEmpty())
        line += QStringLiteral(" → ") + oneLine(back, 40);
    for (const QString& tag : note.tags)
        line += QStringLiteral(" #") + tag;
    return line;
}

QString cardLine(const CliContext& context, const Flashcard& card) {
    // A new card shows its stage alone, with no due date.
    QString state = card.memory.stage == MemoryStage::new_
                        ? stageText(card.memory.stage)
                        : stageText(card.memory.stage) + QStringLiteral(", scade ") + context.dateText(card.memory.due);
    if (card.isSuspended)
        state += QStringLiteral(", sospesa");
    QString question;
    // If the card's note is not in the library, the question stays empty instead of throwing as
    // noteOf would.
    for (const Note& note : context.model.library().notes)
        if (note.id == card.noteID) {
            const CardPresentation presentation = CardFactory::presentation(note, card);
            question = readableText(presentation.questionDocument, presentation.question);
            break;
        }
    return QStringLiteral("%1  %2  · %3").arg(card.id.toString(), oneLine(question, 60), state);
}

QString eventLine(const CliContext& context, const ReviewEvent& event) {
    // The interval is measured from the review time to the next due time.
    QString line = QStringLiteral("%1 · %2 · prossimo ripasso %3 (%4)")
                       .arg(title(event.rating), context.dateText(event.reviewedAt), context.dateText(event.after.due),
                            StudyTexts::intervalText(event.after.due, event.reviewedAt));
    if (event.undoneAt)
        line += QStringLiteral(" · annullato");
    return line;
}

namespace {

void printSection(std::ostream& stream, const QString& heading, const QString& text) {
    writeLine(stream, heading);
    // Every line, empty ones included, is indented by two spaces, so multi-line text stays under
    // its heading.
    for (const QString& line : text.split(u'\n'))
        writeLine(stream, QStringLiteral("  ") + line);
}

} // namespace

void printQuestion(std::ostream& stream, const CardPresentation& presentation) {
    printSection(stream, QStringLiteral("Domanda"), readableText(presentation.questionDocument, presentation.question));
    if (presentation.hint)
        writeLine(stream, QStringLiteral("  Suggerimento: ") + *presentation.hint);
}

void printAnswer(std::ostream& stream, const CardPresentation& presentation) {
    printSection(stream, QStringLiteral("Risposta"), readableText(presentation.answerDocument, presentation.answer));
}

/*
 * Fills an application model with a small Italian study library and a review history, driving a
 * test clock so that the dates spread over twelve days. The sample decks and notes are plain data
 * built from run helpers. buildSampleLibrary saves each deck and its notes through the model,
 * suspends one note, then reviews cards from the queue at three moments. Every model call is
 * awaited through act, which throws when the model refuses a step, so a refused step stops the
 * build with an exception.
 */
#include "SampleLibrary.h"

#include "app/services/AppModel.h"
#include "tests/support/Futures.h"
#include "tests/support/TestClock.h"

#include <stdexcept>

namespace {

void act(QFuture<bool> action) {
    if (!waitFor(std::move(action)).result())
        throw std::runtime_error("the model refused a step of the sample library");
}

RichTextRun text(const QString& text) {
    return {.text = text};
}
RichTextRun bold(const QString& text) {
    return {.text = text, .bold = true};
}
RichTextRun italic(const QString& text) {
    return {.text = text, .italic = true};
}
RichTextRun formula(const QString& latex) {
    return {.text = QString(QChar(0xFFFC)), .latex = latex};
}

RichTextDocument document(QList<RichTextRun> runs) {
    return {std::move(runs)};
}

struct SampleNote {
    NoteKind kind;
    RichTextDocument front;
    RichTextDocument back;
    QStringList tags;
};

struct SampleDeck {
    QString name;
    QString subtitle;
    QString symbol;
    QString colorHex;
    QList<SampleNote> notes;
};

// Five decks holding ten notes in all, with the last deck empty. The order matters, because
// buildSampleLibrary picks the note to suspend by its index among the notes saved.
QList<SampleDeck> sampleDecks() {
    using enum NoteKind;
    return {
        {"Storia dell’arte",
         "Dal Rinascimento a oggi",
         "book.closed",
         "B45B49",
         {{basic,
           document({bold("Chi"), text(" dipinse la "), italic("Gioconda"), text("?")}),
           document({text("Leonardo da Vinci, tra il 1503 e il 1519.")}),
           {"rinascimento"}},
          {cloze,
           document({text("{{c1::Michelangelo}} affrescò la volta della {{c2::Cappella Sistina}}.")}),
           {},
           {"rinascimento", "roma"}},
          {reversed,
           document({text("Impressionismo")}),
           document({text("Movimento nato in Francia nella seconda metà dell’Ottocento.")}),
           {}}}},
        {"Fisica",
         "",
         "atom",
         "4F5FE7",
         {{basic,
           document({text("Quanto vale l’energia a riposo di una massa "), formula("m"), text("?")}),
           document({formula("E = mc^2")}),
           {"relatività"}},
          {cloze, document({text("La luce nel vuoto percorre circa {{c1::300 000 km}} al secondo.")}), {}, {}},
          {basic, document({text("Che cos’è un fotone?")}), document({text("Il quanto della luce.")}), {}}}},
        {"Lessico inglese",
         "Parole di tutti i giorni",
         "character.book.closed",
         "3E8E6E",
         {{reversed, document({text("la finestra")}), document({text("the window")}), {"casa"}},
          {reversed, document({text("il cassetto")}), document({text("the drawer")}), {"casa"}},
          {reversed, document({text("in ritardo")}), document({text("late")}), {}}}},
        {"Geografia",
         "Capitali, fiumi e montagne",
         "globe.europe.africa",
         "C08A2E",
         {{basic, document({text("Qual è la capitale del Portogallo?")}), document({text("Lisbona")}), {"europa"}}}},
        {"Chimica", "Prime formule", "leaf", "7A5AC8", {}},
    };
}

// Reviews up to count cards, always taking the one at the front of the queue and rating it good;
// it stops early when the queue empties.
void reviewFirst(AppModel& model, int count) {
    for (int i = 0; i < count && !model.queue().isEmpty(); ++i)
        act(model.review(model.queue().constFirst(), ReviewRating::good));
}

} // namespace

void buildSampleLibrary(AppModel& model, TestClock& clock) {
    const Instant today = clock.now();
    // Starts twelve days back (12 × 86,400 = 1,036,800 seconds) and tells the model, so the decks,
    // the notes and the first reviews carry that date.
    clock.setNow(today.addingSeconds(-12 * 86'400));
    model.setCurrentDate(clock.now());
    QList<Note> notes;
    for (const SampleDeck& sample : sampleDecks()) {
        const Deck deck{Uuid::createRandom(), sample.name, sample.subtitle, sample.symbol,
                        sample.colorHex,      clock.now(), clock.now()};
        act(model.saveDeck(deck));
        for (const SampleNote& content : sample.notes) {
            Note note{.id = Uuid::createRandom(),
                      .deckID = deck.id,
                      .kind = content.kind,
                      .front = content.front.sourceText(),
                      .back = content.back.sourceText(),
                      .tags = content.tags,
                      .createdAt = clock.now(),
                      .updatedAt = clock.now()};
            // A rich document is kept only when the source text alone would lose something: more
            // than one run, or a single formula or image run. value(0) gives a default run for an
            // empty document instead of indexing past its end. For example, the Fisica answer is a
            // single formula run, so its document is stored.
            if (content.front.runs.size() > 1 || content.front.runs.value(0).isAttachment())
                note.frontDocument = content.front;
            if (content.back.runs.size() > 1 || content.back.runs.value(0).isAttachment())
                note.backDocument = content.back;
            act(model.saveNote(note));
            notes.append(note);
            // One minute between notes, so the ten creation times all differ.
            clock.advance(60);
        }
    }
    // "Che cos’è un fotone?" rests for now.
    act(model.toggleSuspended(notes.at(5)));

    // Some cards were studied twelve days ago and have come due again since; two were studied today.
    reviewFirst(model, 4);
    // Moving the clock and the model's date twenty minutes on changes which cards the queue offers
    // for the second round of reviews.
    clock.advance(20 * 60);
    model.setCurrentDate(clock.now());
    reviewFirst(model, 4);
    // Returns to the real present for the last two reviews, which leaves both the clock and the
    // model on today.
    clock.setNow(today);
    model.setCurrentDate(today);
    reviewFirst(model, 2);
    model.setSelection(NavigationItem::today());
    // Past the toast of the last step.
    clock.advance(4);
}

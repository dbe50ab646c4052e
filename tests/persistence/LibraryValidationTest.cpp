/*
 * Checks the LibraryValidation rules at every level, from single decks, notes, memory states, card
 * lists and reviews up to whole snapshots. Each test builds a table of Case entries. Each entry is
 * a named closure that runs one validator on a fixture altered by one mutation, and expectOutcome
 * runs the entries in turn. A null message means the closure must not throw; otherwise it must
 * throw a QuendaError equal to invalidContent with exactly that text. Several cases plant two
 * faults at once to fix which rule is checked first, since only the first failing rule's message
 * comes back.
 */
#include "persistence/LibraryValidation.h"

#include "LibraryFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace Fixtures;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Sixty-four lower-case hex characters, the stem a valid image reference uses. Near misses are
// derived from it by changing case, length or suffix.
const QString kDigits = QStringLiteral("0123456789abcdef").repeated(4);

// One table row: a label for SCOPED_TRACE, the validation to run, and the message it must fail
// with.
struct Case {
    const char* name;
    std::function<void()> check;
    const char16_t* message; ///< nullptr: the check passes
};

// A check that passes unexpectedly is recorded with ADD_FAILURE and the loop goes on to the next
// case. An exception of a type other than QuendaError is not caught here, so it ends the whole
// test.
void expectOutcome(const Case& c) {
    SCOPED_TRACE(c.name);
    if (!c.message) {
        EXPECT_NO_THROW(c.check());
        return;
    }
    try {
        c.check();
        ADD_FAILURE() << "passed, expected: " << QString::fromUtf16(c.message).toStdString();
    } catch (const QuendaError& error) {
        EXPECT_EQ(error, QuendaError::invalidContent(QString::fromUtf16(c.message)));
    }
}

// Takes the record by value, applies the mutation to that copy and returns it, so fixtures stay
// untouched and a case fits in one expression.
template <typename Record, typename Mutation> Record with(Record record, Mutation mutate) {
    mutate(record);
    return record;
}

// Builds a document of one unformatted run holding text, used where a document should match a
// note's plain text.
RichTextDocument plainDocument(const QString& text) {
    return RichTextDocument{{RichTextRun{.text = text}}};
}

} // namespace

TEST(LibraryValidationTest, DeckRules) {
    // Whitespace-only names count as blank. The case with both a blank name and a NaN date shows
    // that the name rule runs before the date rule.
    const Case cases[] = {
        {"valid", [] { LibraryValidation::deck(deck()); }, nullptr},
        {"blank name", [] { LibraryValidation::deck(with(deck(), [](Deck& d) { d.name = " \n\t "; })); },
         u"Dai un nome al mazzo."},
        {"blank name wins over bad date",
         [] { LibraryValidation::deck(with(deck(), [](Deck& d) { d.name = "", d.createdAt = at(kNaN); })); },
         u"Dai un nome al mazzo."},
        {"infinite creation",
         [] { LibraryValidation::deck(with(deck(), [](Deck& d) { d.createdAt = at(kInfinity); })); },
         u"Una data non è valida."},
        {"NaN update", [] { LibraryValidation::deck(with(deck(), [](Deck& d) { d.updatedAt = at(kNaN); })); },
         u"Una data non è valida."},
    };
    for (const Case& c : cases)
        expectOutcome(c);
}

TEST(LibraryValidationTest, NoteRules) {
    // Wraps a mutation into a closure that validates an altered default note, so each row states
    // only its change.
    auto check = [](auto mutate) { return [mutate] { LibraryValidation::note(with(note(), mutate)); }; };
    // A cloze note may have an empty back, while basic and reversed notes may not. An image
    // reference must be 64 lower-case hex characters and a lower-case extension: upper-case
    // digits, 63 digits, an upper-case extension or a trailing space all fail, while .tif passes.
    const Case cases[] = {
        {"valid", check([](Note&) {}), nullptr},
        {"blank front", check([](Note& n) { n.front = "  \n"; }), u"Scrivi il contenuto della domanda."},
        {"blank back", check([](Note& n) { n.back = "   "; }), u"Scrivi una risposta per la carta."},
        {"reversed blank back", check([](Note& n) { n.kind = NoteKind::reversed, n.back = ""; }),
         u"Scrivi una risposta per la carta."},
        {"cloze empty back", check([](Note& n) { n.kind = NoteKind::cloze, n.back = ""; }), nullptr},
        {"image tif", check([](Note& n) { n.imageID = kDigits + ".tif"; }), nullptr},
        {"image upper-case hex", check([](Note& n) { n.imageID = kDigits.toUpper() + ".png"; }),
         u"Il riferimento all’immagine non è valido."},
        {"image 63 digits", check([](Note& n) { n.imageID = kDigits.mid(1) + ".png"; }),
         u"Il riferimento all’immagine non è valido."},
        {"image upper-case extension", check([](Note& n) { n.imageID = kDigits + ".PNG"; }),
         u"Il riferimento all’immagine non è valido."},
        {"image trailing space", check([](Note& n) { n.imageID = kDigits + ".png "; }),
         u"Il riferimento all’immagine non è valido."},
        {"matching documents",
         check([](Note& n) { n.frontDocument = plainDocument(n.front), n.backDocument = plainDocument(n.back); }),
         nullptr},
        {"canonically equivalent front", check([](Note& n) {
             // The plain text uses the precomposed accented letter, and the document uses the base
             // letter plus a combining accent. The pair passes, so the text-versus-document
             // comparison treats canonically equivalent text as equal, while a trailing space
             // still counts as a mismatch.
             n.front = QString::fromUtf16(u"perch\u00e9");
             n.frontDocument = plainDocument(QString::fromUtf16(u"perche\u0301"));
         }),
         nullptr},
        {"document errors pass through",
         check([](Note& n) { n.frontDocument = plainDocument(QString(QChar(kObjectReplacementCharacter))); }),
         u"Il contenuto contiene un allegato senza immagine o formula."},
        {"front differs by trailing space", check([](Note& n) { n.frontDocument = plainDocument(n.front + " "); }),
         u"Il testo della carta non corrisponde al suo documento formattato."},
        {"back differs", check([](Note& n) { n.backDocument = plainDocument("Milano"); }),
         u"Il testo della carta non corrisponde al suo documento formattato."},
        {"infinite creation", check([](Note& n) { n.createdAt = at(-kInfinity); }), u"Una data non è valida."},
        {"NaN update", check([](Note& n) { n.updatedAt = at(kNaN); }), u"Una data non è valida."},
    };
    // Errors raised while checking a document itself, such as an object replacement character with
    // no image or formula behind it, reach the caller as they are and not as the mismatch message.
    for (const Case& c : cases)
        expectOutcome(c);
}

TEST(LibraryValidationTest, MemoryRules) {
    // Mutations start from either a new-card state or a reviewed one, because which rules apply
    // depends on the stage.
    auto check = [](MemoryState base, auto mutate) {
        return [base, mutate] { LibraryValidation::memory(with(base, mutate)); };
    };
    // fresh is what newCard gives for that due time. Its zero values are valid for a new card but
    // count as incomplete once the stage is set to review.
    const MemoryState fresh = MemoryState::newCard(at(1'700'000'000));
    const MemoryState seen = reviewedMemory();
    // Out-of-range values, such as negative counts, non-finite numbers, difficulty 10.5 or lapses
    // above reps, give invalid. In-range values that don't fit the stage give incomplete, which is
    // why difficulty 0.5 on a reviewed card is incomplete rather than invalid.
    const char16_t* invalid = u"Lo stato di ripasso contiene valori non validi.";
    const char16_t* incomplete = u"La cronologia di una carta è incompleta.";
    // The range-wins case, with reps -1 and a NaN due, shows that range checks run before date
    // checks.
    const Case cases[] = {
        {"new card with zeros", check(fresh, [](MemoryState&) {}), nullptr},
        {"reviewed card", check(seen, [](MemoryState&) {}), nullptr},
        {"zeros in review stage", check(fresh, [](MemoryState& m) { m.stage = MemoryStage::review; }), incomplete},
        {"difficulty 10", check(seen, [](MemoryState& m) { m.difficulty = 10; }), nullptr},
        {"difficulty 10.5", check(seen, [](MemoryState& m) { m.difficulty = 10.5; }), invalid},
        {"negative stability", check(fresh, [](MemoryState& m) { m.stability = -0.1; }), invalid},
        {"NaN stability", check(fresh, [](MemoryState& m) { m.stability = kNaN; }), invalid},
        {"infinite elapsed", check(fresh, [](MemoryState& m) { m.elapsedDays = kInfinity; }), invalid},
        {"negative scheduled", check(fresh, [](MemoryState& m) { m.scheduledDays = -1; }), invalid},
        {"negative steps", check(fresh, [](MemoryState& m) { m.learningSteps = -1; }), invalid},
        {"lapses above reps", check(seen, [](MemoryState& m) { m.reps = 2, m.lapses = 3; }), invalid},
        {"range wins over date", check(fresh, [](MemoryState& m) { m.reps = -1, m.due = at(kNaN); }), invalid},
        {"NaN due", check(fresh, [](MemoryState& m) { m.due = at(kNaN); }), u"Una data non è valida."},
        {"infinite last review", check(fresh, [](MemoryState& m) { m.lastReview = at(kInfinity); }),
         u"Una data non è valida."},
        {"learning without last review", check(seen, [](MemoryState& m) { m.lastReview.reset(); }), incomplete},
        {"relearning without reps", check(seen, [](MemoryState& m) { m.stage = MemoryStage::relearning, m.reps = 0; }),
         incomplete},
        {"learning with zero stability",
         check(seen, [](MemoryState& m) { m.stage = MemoryStage::learning, m.stability = 0; }), incomplete},
        {"difficulty below 1", check(seen, [](MemoryState& m) { m.difficulty = 0.5; }), incomplete},
    };
    for (const Case& c : cases)
        expectOutcome(c);
}

TEST(LibraryValidationTest, CardsRules) {
    const Note n = note();
    // Each check validates a whole card list against note n; first and second are n's cards with
    // ordinals 0 and 1.
    auto check = [n](QList<Flashcard> cards) { return [n, cards] { LibraryValidation::cards(cards, n); }; };
    const Flashcard first = card(n, 0);
    const Flashcard second = card(n, 1);
    // An empty list, a repeated id or a repeated ordinal counts as missing or duplicate. A wrong
    // note, a wrong deck or a negative ordinal counts as not belonging.
    const char16_t* duplicate = u"Le carte generate sono mancanti o duplicate.";
    const char16_t* foreign = u"Una carta non appartiene alla nota o al mazzo indicato.";
    // In the last case the first card's bad memory is reported rather than the second card's
    // foreign deck, so each card gets all its checks before the next card is looked at.
    const Case cases[] = {
        {"two cards", check({first, second}), nullptr},
        {"none", check({}), duplicate},
        {"same identifier", check({first, with(second, [&](Flashcard& c) { c.id = first.id; })}), duplicate},
        {"same ordinal", check({first, with(second, [](Flashcard& c) { c.ordinal = 0; })}), duplicate},
        {"other note", check({with(first, [](Flashcard& c) { c.noteID = id(0xA0, 9); })}), foreign},
        {"other deck", check({with(first, [](Flashcard& c) { c.deckID = id(0xD0, 9); })}), foreign},
        {"negative ordinal", check({with(first, [](Flashcard& c) { c.ordinal = -1; })}), foreign},
        {"bad memory", check({with(first, [](Flashcard& c) { c.memory.reps = -1; })}),
         u"Lo stato di ripasso contiene valori non validi."},
        {"list order decides",
         check({with(first, [](Flashcard& c) { c.memory.reps = -1; }),
                with(second, [](Flashcard& c) { c.deckID = id(0xD0, 9); })}),
         u"Lo stato di ripasso contiene valori non validi."},
    };
    for (const Case& c : cases)
        expectOutcome(c);
}

TEST(LibraryValidationTest, ReviewRules) {
    // base is the review fixture for a default card, and each case alters one field of a copy.
    const ReviewEvent base = review(card(note()));
    auto check = [base](auto mutate) { return [base, mutate] { LibraryValidation::review(with(base, mutate)); }; };
    const char16_t* parameters = u"I parametri del ripasso non sono validi.";
    // The before and after states go through the memory rules. The algorithm name must be
    // non-empty but may be anything, and retention values 0, 1 and NaN are rejected.
    const Case cases[] = {
        {"valid", check([](ReviewEvent&) {}), nullptr},
        {"undone", check([](ReviewEvent& e) { e.undoneAt = at(1'700'000'600); }), nullptr},
        {"NaN reviewedAt", check([](ReviewEvent& e) { e.reviewedAt = at(kNaN); }), u"Una data non è valida."},
        {"infinite undoneAt", check([](ReviewEvent& e) { e.undoneAt = at(kInfinity); }), u"Una data non è valida."},
        {"bad before", check([](ReviewEvent& e) { e.before.difficulty = 11; }),
         u"Lo stato di ripasso contiene valori non validi."},
        {"incomplete after", check([](ReviewEvent& e) { e.after.lastReview.reset(); }),
         u"La cronologia di una carta è incompleta."},
        {"no algorithm", check([](ReviewEvent& e) { e.algorithm.clear(); }), parameters},
        {"any algorithm", check([](ReviewEvent& e) { e.algorithm = "x"; }), nullptr},
        {"retention 1", check([](ReviewEvent& e) { e.retention = 1; }), parameters},
        {"retention 0", check([](ReviewEvent& e) { e.retention = 0; }), parameters},
        {"retention NaN", check([](ReviewEvent& e) { e.retention = kNaN; }), parameters},
    };
    for (const Case& c : cases)
        expectOutcome(c);
}

TEST(LibraryValidationTest, SnapshotRules) {
    // The snapshot fixture holds at least one deck, note, card and review, since the cases index
    // [0] in each list.
    auto check = [](auto mutate) { return [mutate] { LibraryValidation::snapshot(with(snapshot(), mutate)); }; };
    const char16_t* duplicates = u"Il file contiene identificativi duplicati.";
    // A daily new limit of 1000 passes, while 1001 and -1 fail. Ids must be unique within each
    // kind, even for cards of different notes, but a deck may share an id with a note, so
    // uniqueness is checked per kind, not across kinds.
    const Case cases[] = {
        {"valid", check([](LibrarySnapshot&) {}), nullptr},
        {"empty", [] { LibraryValidation::snapshot(LibrarySnapshot{.libraryID = id(0xF0)}); }, nullptr},
        {"limit 1000", check([](LibrarySnapshot& s) { s.preferences.dailyNewLimit = 1000; }), nullptr},
        {"limit 1001", check([](LibrarySnapshot& s) { s.preferences.dailyNewLimit = 1001; }),
         u"Le impostazioni di ripasso non sono valide."},
        {"limit -1", check([](LibrarySnapshot& s) { s.preferences.dailyNewLimit = -1; }),
         u"Le impostazioni di ripasso non sono valide."},
        {"retention 1", check([](LibrarySnapshot& s) { s.preferences.desiredRetention = 1.0; }),
         u"Le impostazioni di ripasso non sono valide."},
        {"two decks one id", check([](LibrarySnapshot& s) { s.decks.append(s.decks[0]); }), duplicates},
        {"two notes one id",
         check([](LibrarySnapshot& s) { s.notes.append(with(s.notes[0], [](Note& n) { n.front = "Altro"; })); }),
         duplicates},
        {"two reviews one id", check([](LibrarySnapshot& s) { s.reviews.append(s.reviews[0]); }), duplicates},
        {"two cards of two notes one id", check([](LibrarySnapshot& s) {
             // Adds a second note with its own card, then gives that card the first card's id, so
             // the duplicate spans two notes.
             s.notes.append(note(1));
             s.cards.append(with(card(note(1)), [&](Flashcard& c) { c.id = s.cards[0].id; }));
         }),
         duplicates},
        {"deck shares id with note", check([](LibrarySnapshot& s) {
             // The deck takes the note's id and every reference to the deck follows it, so the
             // shared id is the only change from the valid snapshot.
             s.decks[0].id = s.notes[0].id, s.notes[0].deckID = s.decks[0].id, s.cards[0].deckID = s.decks[0].id;
         }),
         nullptr},
        {"bad deck", check([](LibrarySnapshot& s) { s.decks[0].name = ""; }), u"Dai un nome al mazzo."},
        {"bad note", check([](LibrarySnapshot& s) { s.notes[0].front = ""; }), u"Scrivi il contenuto della domanda."},
        {"note of missing deck",
         check([](LibrarySnapshot& s) { s.notes[0].deckID = id(0xD0, 9), s.cards[0].deckID = id(0xD0, 9); }),
         u"Il mazzo di una nota non è presente nel file."},
        {"note without cards", check([](LibrarySnapshot& s) { s.cards.clear(), s.reviews.clear(); }),
         u"Le carte generate sono mancanti o duplicate."},
        {"card of another deck", check([](LibrarySnapshot& s) { s.cards[0].deckID = id(0xD0, 9); }),
         u"Una carta non appartiene alla nota o al mazzo indicato."},
        {"card of missing note", check([](LibrarySnapshot& s) {
             // The appended card has a fresh id and points at a note absent from the snapshot, so
             // the card-to-note rule reports it.
             s.cards.append(with(s.cards[0], [](Flashcard& c) { c.id = id(0xC0, 9), c.noteID = id(0xA0, 9); }));
         }),
         u"La nota di una carta non è presente nel file."},
        {"bad review", check([](LibrarySnapshot& s) { s.reviews[0].retention = 0; }),
         u"I parametri del ripasso non sono validi."},
        {"review of missing card", check([](LibrarySnapshot& s) { s.reviews[0].cardID = id(0xC0, 9); }),
         u"La carta di un ripasso non è presente nel file."},
    };
    // The note-without-cards case clears the reviews too, and the missing-deck case moves the
    // card's deck along with the note's. This keeps other rules from firing first, so each case
    // reaches only the rule it names.
    for (const Case& c : cases)
        expectOutcome(c);
}

// The store takes only what a package can carry, so that every library can be backed up: dates from the
// year 940 to the year 3000 and retentions from 0.7 to 0.99.
TEST(LibraryValidationTest, DatesAndRetentionsStayWithinWhatAPackageCarries) {
    // Unix-second values the names mark as the start of the year 3001 and of the year 1, both
    // outside the span stated above.
    const Instant year3001 = at(32'535'216'000);
    const Instant year1 = at(-62'135'596'800);
    const ReviewEvent event = review(card(note()));
    // Both helpers return closures, so building the table runs no validation; expectOutcome runs
    // each closure later.
    auto reviewWith = [event](auto mutate) {
        return [event, mutate] { LibraryValidation::review(with(event, mutate)); };
    };
    auto preferences = [](double retention) {
        return [retention] {
            LibraryValidation::snapshot(
                with(snapshot(), [retention](LibrarySnapshot& s) { s.preferences.desiredRetention = retention; }));
        };
    };
    const char16_t* date = u"Una data non è valida.";
    const char16_t* parameters = u"I parametri del ripasso non sono validi.";
    const char16_t* settings = u"Le impostazioni di ripasso non sono valide.";
    // Retentions of 0.7 and 0.99 pass for both reviews and preferences, and 0.5 fails for both.
    // 0.995 fails for a review, and 1e-300 fails for preferences, so the lower bound sits well
    // above zero. Dates beyond the span fail for decks, notes, memory states and reviews alike.
    const Case cases[] = {
        {"deck of the year 3001",
         [=] { LibraryValidation::deck(with(deck(), [=](Deck& d) { d.updatedAt = year3001; })); }, date},
        {"note of the year 1", [=] { LibraryValidation::note(with(note(), [=](Note& n) { n.createdAt = year1; })); },
         date},
        {"due in the year 3001",
         [=] { LibraryValidation::memory(with(reviewedMemory(), [=](MemoryState& m) { m.due = year3001; })); }, date},
        {"last review in the year 1",
         [=] { LibraryValidation::memory(with(reviewedMemory(), [=](MemoryState& m) { m.lastReview = year1; })); },
         date},
        {"reviewed in the year 1", reviewWith([=](ReviewEvent& e) { e.reviewedAt = year1; }), date},
        {"undone in the year 3001", reviewWith([=](ReviewEvent& e) { e.undoneAt = year3001; }), date},
        {"review retention 0.7", reviewWith([](ReviewEvent& e) { e.retention = 0.7; }), nullptr},
        {"review retention 0.99", reviewWith([](ReviewEvent& e) { e.retention = 0.99; }), nullptr},
        {"review retention 0.5", reviewWith([](ReviewEvent& e) { e.retention = 0.5; }), parameters},
        {"review retention 0.995", reviewWith([](ReviewEvent& e) { e.retention = 0.995; }), parameters},
        {"preferred retention 0.7", preferences(0.7), nullptr},
        {"preferred retention 0.99", preferences(0.99), nullptr},
        {"preferred retention 0.5", preferences(0.5), settings},
        {"preferred retention 1e-300", preferences(1e-300), settings},
    };
    for (const Case& c : cases)
        expectOutcome(c);
}

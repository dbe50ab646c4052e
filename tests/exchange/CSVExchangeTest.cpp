/*
 * Tests CSVExchange from start to finish. detectDelimiter picks the separator and parse splits
 * text into records. read turns a file into a LibrarySnapshot of notes and cards for one fixed
 * deck at a fixed instant, and throws QuendaError with a message naming the line or row. write
 * produces a file that read accepts again. Note and card identifiers come from stableUUID over
 * their parts, so the same rows yield the same identifiers on every read.
 */
#include "exchange/CSVExchange.h"

#include "core/QuendaError.h"
#include "core/RichTextDocument.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace CSVExchange;

namespace {

// A fixed deck and a fixed instant make the expected identifiers and timestamps repeatable.
const Deck kDeck{*Uuid::fromString("0F2B6C1E-3A4D-4E5F-8A9B-0C1D2E3F4A5B"), "Lingue", "", "book", "4F5FE7", {}, {}};
constexpr Instant kNow = Instant::fromUnixSeconds(1765450800);

// Returns the error that read throws. If read succeeds instead, it records a failure and returns a
// different error, so the caller's comparison fails as well.
QuendaError errorOf(const QString& text) {
    try {
        read(text, kDeck, kNow);
    } catch (const QuendaError& error) {
        return error;
    }
    ADD_FAILURE() << "read succeeded";
    return QuendaError::missingRecord();
}

QuendaError invalid(const QString& message) {
    return QuendaError::invalidContent(message);
}

// The expected identifiers are fixed outputs. "città" is five characters but six UTF-8 bytes,
// because "à" takes two.
TEST(CSVExchangeTest, StableIdentifiersAreVersion8DigestsOfLengthPrefixedParts) {
    EXPECT_EQ(stableUUID({"ab", "c"}).toString(), "430FB1B4-AC43-816E-8A81-FAB27A1930AB");
    // Lengths count UTF-8 bytes, not characters.
    EXPECT_EQ(stableUUID({"città"}).toString(), "25362B05-3A76-82B2-96F2-11FC2DDDC20B");
}

TEST(CSVExchangeTest, DelimiterIsTheMostFrequentOutsideQuotesInTheFirstRecord) {
    struct Case {
        const char* text;
        char16_t delimiter;
    };
    // In the first case, tab and comma tie at two each, and the three commas on the next line are
    // ignored. With no delimiter at all, tab is chosen. In the last case the lone \r ends the
    // first record, so the semicolons after it are not counted.
    const Case cases[] = {
        {"a\t\tb,,c\nx,y,z,w", u'\t'}, // ties favour tab, later lines do not count
        {"a,b;c,d", u','},             // comma beats semicolon on count
        {"a;b;c,d", u';'},
        {"\"a;b;c\",d", u','},      // quoted delimiters do not count
        {"\"x\ny;;;\",d\nz", u','}, // the first record goes on past a quoted line break
        {"plain", u'\t'},
        {"a,b\r;;;;", u','},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(detectDelimiter(QString::fromUtf8(c.text)), QChar(c.delimiter));
    }
}

TEST(CSVExchangeTest, ParserHandlesQuotesLineBreaksAndEnds) {
    struct Case {
        const char* text;
        QList<QStringList> records;
    };
    // \n, \r\n and a lone \r each end a record, and a final line break adds no empty record.
    // Doubled quotes inside quotes give one quote, and spaces after a closing quote are dropped. A
    // blank line is a record with one empty field, and empty input gives no records.
    const Case cases[] = {
        {"a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
        {"\"x\r\ny \"\"q\"\"\",z", {{"x\r\ny \"q\"", "z"}}},
        {"\"a\"  ,b", {{"a", "b"}}},
        {"a,\n\nb,", {{"a", ""}, {""}, {"b", ""}}},
        {"\"\"", {{""}}},
        {",", {{"", ""}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse(QString::fromUtf8(c.text), u','), c.records);
    }
}

TEST(CSVExchangeTest, QuoteErrorsNameThePhysicalLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"front,back\n\"two\nlines\",x\nab\"c,d", "Virgolette non valide alla riga 4."},
        {"a,b\r\n\r\n\"c\" x,d", "Virgolette non valide alla riga 3."},
        {"a, \"b\"", "Virgolette non valide alla riga 1."},
        {"a,\"b", "Una cella contiene virgolette aperte senza chiusura."},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(errorOf(QString::fromUtf8(text)), invalid(QString::fromUtf8(message)));
    }
}

// The UTF-8 byte order mark is dropped, the semicolon is detected and the Italian header words are
// recognised. The note identifier hashes a versioned prefix, the deck, the kind, front, back and
// empty tags. The card identifier hashes the note identifier and ordinal "0".
TEST(CSVExchangeTest, SemicolonHeaderInItalian) {
    const LibrarySnapshot snapshot = read("\xEF\xBB\xBF"
                                          "Domanda;Risposta\ncasa;house\n",
                                          kDeck, kNow);
    ASSERT_EQ(snapshot.notes.size(), 1);
    const Note& note = snapshot.notes[0];
    EXPECT_EQ(note.front, "casa");
    EXPECT_EQ(note.back, "house");
    EXPECT_EQ(note.kind, NoteKind::basic);
    EXPECT_EQ(note.deckID, kDeck.id);
    EXPECT_EQ(note.id, stableUUID({"quenda-csv-note-v1", kDeck.id.toString(), "basic", "casa", "house", ""}));
    ASSERT_EQ(snapshot.cards.size(), 1);
    EXPECT_EQ(snapshot.cards[0].id, stableUUID({"quenda-csv-card-v1", note.id.toString(), "0"}));
    EXPECT_EQ(snapshot.cards[0].memory, MemoryState::newCard(note.createdAt));
    EXPECT_EQ(snapshot.decks, QList<Deck>{kDeck});
    EXPECT_TRUE(snapshot.reviews.isEmpty());
    EXPECT_EQ(snapshot.preferences, (StudyPreferences{10, 0.9}));
}

// The first row holds no header words, so both rows are notes. The third column is read as tags,
// split on ";" and sorted.
TEST(CSVExchangeTest, WithoutHeaderEveryLineIsANote) {
    const LibrarySnapshot snapshot = read("uno,one,\"b;a\"\ndue,two,\n", kDeck, kNow);
    ASSERT_EQ(snapshot.notes.size(), 2);
    EXPECT_EQ(snapshot.notes[0].front, "uno");
    EXPECT_EQ(snapshot.notes[0].back, "one");
    EXPECT_EQ(snapshot.notes[0].tags, (QStringList{"a", "b"}));
    EXPECT_EQ(snapshot.notes[1].front, "due");
}

TEST(CSVExchangeTest, HeaderWordsKindsTagsAndIdentifiers) {
    // "comment" is not a known column, so its values are ignored. Tags are split on ";" and "|",
    // trimmed and deduplicated. " Inversa " is trimmed and read as the reversed kind, and a
    // lowercase identifier is accepted and stored in uppercase.
    const QString text = "Question\tAnswer\tTags\tTipo\tNote_ID\tcomment\n"
                         "a\tb\tb; a|a\t\t\tignored\n"
                         "c\td\t\t Inversa \t\t\n"
                         "{{c1::Roma}} e {{c2::Parigi}}\t\t\tcloze\t0f2b6c1e-3a4d-4e5f-8a9b-0c1d2e3f4a5c\t\n";
    const LibrarySnapshot snapshot = read(text, kDeck, kNow);
    ASSERT_EQ(snapshot.notes.size(), 3);
    EXPECT_EQ(snapshot.notes[0].tags, (QStringList{"a", "b"}));
    EXPECT_EQ(snapshot.notes[1].kind, NoteKind::reversed);
    EXPECT_EQ(snapshot.notes[2].kind, NoteKind::cloze);
    EXPECT_EQ(snapshot.notes[2].id.toString(), "0F2B6C1E-3A4D-4E5F-8A9B-0C1D2E3F4A5C");
    // The basic note gives one card, 0. The reversed note gives 0 and 1, and the cloze with c1 and
    // c2 gives 1 and 2.
    QList<std::int64_t> ordinals;
    for (const Flashcard& card : snapshot.cards)
        ordinals.append(card.ordinal);
    EXPECT_EQ(ordinals, (QList<std::int64_t>{0, 0, 1, 1, 2}));
    EXPECT_EQ(snapshot.cards[4].id, stableUUID({"quenda-csv-card-v1", "0F2B6C1E-3A4D-4E5F-8A9B-0C1D2E3F4A5C", "2"}));

    // Reading the same file again gives the same notes and cards.
    const LibrarySnapshot again = read(text, kDeck, kNow);
    for (qsizetype i = 0; i < 3; ++i)
        EXPECT_EQ(again.notes[i].id, snapshot.notes[i].id);
    for (qsizetype i = 0; i < snapshot.cards.size(); ++i)
        EXPECT_EQ(again.cards[i].id, snapshot.cards[i].id);
    // Note and card identifiers repeat across reads, but each read gets a new library identifier.
    EXPECT_NE(again.libraryID, snapshot.libraryID);
}

TEST(CSVExchangeTest, DuplicateRows) {
    // " x , y " trims to the first row and merges with it, while "x,z" differs, giving two notes
    // with one card each.
    const LibrarySnapshot snapshot = read("front,back\nx,y\n x , y \nx,z\n", kDeck, kNow);
    ASSERT_EQ(snapshot.notes.size(), 2);
    EXPECT_EQ(snapshot.cards.size(), 2);

    const QString id = "0F2B6C1E-3A4D-4E5F-8A9B-0C1D2E3F4A5D";
    // Two different rows that give the same explicit identifier are refused.
    EXPECT_EQ(errorOf("front,back,id\nx,y," + id + "\nx,z," + id + "\n"),
              invalid("Due righe diverse usano lo stesso identificativo di carta."));
}

TEST(CSVExchangeTest, RefusalsNameTheRowAmongNonBlankRecords) {
    // Rows count non-blank records, with the header as row 1. In "front,back\n\n\na,b\n\nc\n" the
    // header is 1, "a,b" is 2 and "c" is 3, which has one column where two were expected.
    const std::pair<QString, QString> cases[] = {
        {"", "Il file non contiene carte da importare."},
        {" \n\t\n", "Il file non contiene carte da importare."},
        {"solo\nuna\n", "Servono almeno due colonne: domanda e risposta."},
        {"a,b,c,d,e,f\n", "Servono almeno due colonne: domanda e risposta."},
        {"front,front,back\n1,2,3\n", "L’intestazione deve contenere una colonna Domanda e una colonna Risposta."},
        {"front,tags\n1,2\n", "L’intestazione deve contenere una colonna Domanda e una colonna Risposta."},
        {"front,back,tag,etichette\n1,2,3,4\n", "L’intestazione contiene colonne duplicate."},
        {"front,back\n\n", "Il file contiene solo l’intestazione, senza carte."},
        {"front,back\n\n\na,b\n\nc\n", "La riga 3 ha 1 colonne; ne erano previste 2."},
        {"front,back,type\na,b,Strano \n", "Il tipo di carta alla riga 2 non è supportato: Strano ."},
        {"front,back,id\na,b,not-an-id\n", "L’identificativo della carta alla riga 2 non è valido."},
        {"a,b\n,c\n", "Riga 2: Scrivi il testo della domanda."},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(errorOf(text), invalid(message));
    }
}

TEST(CSVExchangeTest, SizeAndRecordLimits) {
    // 33,554,433 characters is one over 33,554,432. 16,777,217 copies of "è" make 33,554,434 UTF-8
    // bytes, so both inputs are over the limit even though the second has fewer characters.
    EXPECT_EQ(errorOf(QString(33'554'433, u'a')), invalid("Il file di testo supera 32 MB."));
    // Multi-byte characters count by their UTF-8 size.
    EXPECT_EQ(errorOf(QString(16'777'217, u'è')), invalid("Il file di testo supera 32 MB."));

    const QString row = "a,b\n";
    // 50,003 records hit the record limit. 50,002 records pass that limit, but with no header
    // every one is a card, more than 50,000. A header plus 50,000 identical rows is accepted and
    // collapses into one note.
    EXPECT_EQ(errorOf(row.repeated(50'003)), invalid("Il file contiene troppe righe."));
    EXPECT_EQ(errorOf(row.repeated(50'002)), invalid("Importa al massimo 50.000 carte per volta."));
    EXPECT_EQ(read("front,back\n" + row.repeated(50'000), kDeck, kNow).notes.size(), 1);
}

// Every field is quoted, inner quotes are doubled and a line break stays inside its quotes.
// Records end in \r\n, tags are joined by ";", and a note with a formatted front writes its
// document's export text. Reading the output back keeps each note's identifier, text, tags and
// kind.
TEST(CSVExchangeTest, WriteQuotesEveryFieldAndReadsBack) {
    Note plain{.id = *Uuid::fromString("0F2B6C1E-3A4D-4E5F-8A9B-0C1D2E3F4A5E"),
               .deckID = kDeck.id,
               .kind = NoteKind::reversed,
               .front = "Il \"Duomo\"",
               .back = "Milano,\nItalia"};
    plain.tags = {"arte", "città"};
    Note formatted{.id = *Uuid::fromString("0F2B6C1E-3A4D-4E5F-8A9B-0C1D2E3F4A5F"),
                   .deckID = kDeck.id,
                   .kind = NoteKind::basic,
                   .front = "link",
                   .back = "b"};
    formatted.frontDocument = RichTextDocument{{RichTextRun{.text = "link", .link = "https://example.com"}}};

    const QString text = write({plain, formatted});
    EXPECT_EQ(text, "front,back,tags,type,id\r\n"
                    "\"Il \"\"Duomo\"\"\",\"Milano,\nItalia\",\"arte;città\",\"reversed\","
                    "\"0F2B6C1E-3A4D-4E5F-8A9B-0C1D2E3F4A5E\"\r\n"
                    "\"" +
                        formatted.frontDocument->exportText() +
                        "\",\"b\",\"\",\"basic\","
                        "\"0F2B6C1E-3A4D-4E5F-8A9B-0C1D2E3F4A5F\"\r\n");

    const LibrarySnapshot back = read(text, kDeck, kNow);
    ASSERT_EQ(back.notes.size(), 2);
    EXPECT_EQ(back.notes[0].id, plain.id);
    EXPECT_EQ(back.notes[0].front, plain.front);
    EXPECT_EQ(back.notes[0].back, plain.back);
    EXPECT_EQ(back.notes[0].tags, plain.tags);
    EXPECT_EQ(back.notes[0].kind, NoteKind::reversed);
    EXPECT_EQ(back.notes[1].front, formatted.frontDocument->exportText());
}

} // namespace

/*
 * Tests RecordJson, which turns library records into JSON and back in two forms. Database form
 * keeps doubles exact and fields in record order; package form writes times as Unix milliseconds
 * and sorts every object's keys. Fixture builders make records full of awkward values, and
 * roundTrip, parsed and expectSortedKeys check encodings from both sides. The reading tests patch
 * a valid database encoding one key at a time and expect a JsonError for each break. Other tests
 * pin down lenient reading, record-by-record reading of a library, and agreement between the plain
 * reader and the parse-tree reader.
 */
#include "core/RecordJson.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// These identifiers are written in upper case. The database encoding keeps that case, as the
// deckID check shows, and the lenient-reading test shows that lower case is accepted on input.
const Uuid kDeckID = *Uuid::fromString(std::string_view("0F2B6C1E-3A4D-4E5F-8A9B-0C1D2E3F4A5B"));
const Uuid kNoteID = *Uuid::fromString(std::string_view("11111111-2222-4333-8444-555555555555"));
const Uuid kCardID = *Uuid::fromString(std::string_view("AAAAAAAA-BBBB-4CCC-9DDD-EEEEEEEEEEEE"));
const Uuid kReviewID = *Uuid::fromString(std::string_view("01234567-89AB-4CDE-AF01-23456789ABCD"));
// Has the shape MediaIdentifier accepts: 64 lower-case hex digits and an image extension.
const QString kImage = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef.png");

// Times count seconds from the reference date, not the Unix epoch. at(0) encodes as 0 in database
// form and as 978307200000 milliseconds in package form.
Instant at(double referenceSeconds) {
    return Instant::fromReferenceSeconds(referenceSeconds);
}

// Each run tests a different part of the encoder: quotes, a newline, a tab and a backslash to
// escape, and a link with a query and a non-ASCII letter. Two object-replacement runs carry an
// image identifier or a LaTeX source instead of text.
RichTextDocument richDocument() {
    return RichTextDocument{{
        RichTextRun{.text = QStringLiteral("Vedi \"qui\"\n\t\\"),
                    .bold = true,
                    .style = RichTextStyle::heading,
                    .alignment = RichTextAlignment::center},
        RichTextRun{.text = QStringLiteral("link"),
                    .italic = true,
                    .underline = true,
                    .style = RichTextStyle::caption,
                    .alignment = RichTextAlignment::trailing,
                    .link = QStringLiteral("https://example.org/?a=1&b=\u00e8")},
        RichTextRun{.text = QString(QChar(kObjectReplacementCharacter)), .imageID = kImage},
        RichTextRun{.text = QString(QChar(kObjectReplacementCharacter)), .latex = QStringLiteral("\\frac{1}{2}")},
    }};
}

// front is taken from the document's sourceText. back holds a character outside the Basic
// Multilingual Plane, tags include an empty string, and createdAt is negative and fractional.
Note richNote() {
    const RichTextDocument front = richDocument();
    return Note{.id = kNoteID,
                .deckID = kDeckID,
                .kind = NoteKind::cloze,
                .front = front.sourceText(),
                .back = QStringLiteral("retro \U0001F600 \u00e0\u00e8"),
                .tags = {QStringLiteral("a"), QString()},
                .imageID = kImage,
                .frontDocument = front,
                .backDocument = RichTextDocument{},
                .createdAt = at(-12345.678),
                .updatedAt = at(7.25e8)};
}

// kind, imageID and both documents keep their defaults, so the database encoding has exactly the
// eight keys listed in the shape test and no null.
Note plainNote() {
    return Note{.id = kNoteID,
                .deckID = kDeckID,
                .front = QStringLiteral("Domanda"),
                .back = QStringLiteral("Risposta"),
                .createdAt = at(0),
                .updatedAt = at(1)};
}

// These values come back exact only if written at full precision: elapsedDays is -0.0,
// scheduledDays is a third, reps is 2^53 (9007199254740992) and lapses is negative. With seed 2.5,
// stability is 0.1 * 2.5, which encodes as 0.25.
MemoryState reviewedState(double seed) {
    return MemoryState{.due = at(seed * 1e3),
                       .stability = 0.1 * seed,
                       .difficulty = 1e-300 + seed,
                       .elapsedDays = -0.0,
                       .scheduledDays = 1.0 / 3.0,
                       .learningSteps = 2,
                       .reps = 1LL << 53,
                       .lapses = -7,
                       .stage = MemoryStage::relearning,
                       .lastReview = at(seed)};
}

// before is a fresh card, and its encoding has no lastReview key. undoneAt is written only when a
// time is passed.
ReviewEvent review(std::optional<Instant> undoneAt = std::nullopt) {
    return ReviewEvent{.id = kReviewID,
                       .cardID = kCardID,
                       .reviewedAt = at(786543210.123456789),
                       .rating = ReviewRating::hard,
                       .before = MemoryState::newCard(at(-1.5)),
                       .after = reviewedState(3.7),
                       .algorithm = QStringLiteral("fsrs-6-default-v1"),
                       .retention = 0.9,
                       .undoneAt = undoneAt};
}

// Memory comes from seed 42, so due is 42000 reference seconds.
Flashcard card() {
    return Flashcard{.id = kCardID,
                     .noteID = kNoteID,
                     .deckID = kDeckID,
                     .ordinal = 999,
                     .memory = reviewedState(42.0),
                     .isSuspended = true};
}

// The empty subtitle is still written as a key, unlike absent optionals. The 1e-9 and 4e9 second
// times test tiny and large values.
Deck deck() {
    return Deck{.id = kDeckID,
                .name = QStringLiteral("Italiano \u2019"),
                .subtitle = QString(),
                .symbol = QStringLiteral("book.closed"),
                .colorHex = QStringLiteral("4F5FE7"),
                .createdAt = at(1e-9),
                .updatedAt = at(4e9)};
}

// A library with awkward doubles everywhere: values with no short decimal form, tiny and huge
// magnitudes, negative zero and times far from the epochs.
LibrarySnapshot library(int notes = 5) {
    // The fixed seed makes times and awkward values the same on every run. Only the identifiers
    // from Uuid::createRandom change, so a snapshot is compared only with its own round trip.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> seconds(-3e9, 3e9);
    // Each call draws a new random time while building the array, even when i % 7 picks a
    // constant, so the random stream moves forward on every call.
    auto awkward = [&](int i) {
        const double values[] = {0.1, 1e-300, -0.0, 5e-324, 1.7976931348623157e308, 1.0 / 3.0, seconds(random)};
        return values[i % 7];
    };
    LibrarySnapshot snapshot{.libraryID = kDeckID, .decks = {deck()}, .preferences = {0, 0.95}};
    for (int i = 0; i < notes; ++i) {
        // Odd indices get the rich note and a review with undoneAt set; even indices get the plain
        // note and no undoneAt. Every third card, starting at i = 0, has no lastReview.
        Note note = i % 2 ? richNote() : plainNote();
        note.id = Uuid::createRandom();
        note.createdAt = at(seconds(random));
        snapshot.notes.append(note);
        Flashcard c = card();
        c.id = Uuid::createRandom();
        c.noteID = note.id;
        // stability and difficulty take neighbouring awkward values, and retention takes the next
        // one. For example, i = 2 gives -0.0, 5e-324 and the largest double.
        c.memory.stability = awkward(i);
        c.memory.difficulty = awkward(i + 1);
        c.memory.due = at(seconds(random));
        c.memory.lastReview = i % 3 ? std::optional(at(seconds(random))) : std::nullopt;
        snapshot.cards.append(c);
        ReviewEvent r = review(i % 2 ? std::optional(at(seconds(random))) : std::nullopt);
        r.id = Uuid::createRandom();
        // after is the card's memory, so elapsedDays stays -0.0 for the bit check in the database
        // round trip.
        r.after = c.memory;
        r.retention = awkward(i + 2);
        snapshot.reviews.append(r);
    }
    return snapshot;
}

template <class T> T roundTrip(const T& record, JsonForm form) {
    return RecordJson::decode<T>(RecordJson::encode(record, form), form);
}

// EXPECT is used rather than ASSERT, so a parse error is recorded and an empty object is returned.
// Later key checks then fail as well.
QJsonObject parsed(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.constData();
    return document.object();
}

// The keys of every object in `json` must appear in byte order.
void expectSortedKeys(const QByteArray& json) {
    // QJsonObject sorts its keys, so walk the raw text instead: record the keys of each open object.
    std::vector<std::vector<std::string>> open;
    // A key is a string whose closing quote is directly followed by a colon. This holds only for
    // output with no whitespace between them.
    bool inString = false;
    std::string current;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            // The escaped character is added as it stands and skipped, so an escaped quote does
            // not end the string. Escapes are not decoded, so the comparison works on the raw
            // text.
            if (c == '\\') {
                current += json[++i];
            } else if (c == '"') {
                inString = false;
                if (i + 1 < json.size() && json[i + 1] == ':' && !open.empty())
                    open.back().push_back(current);
            } else {
                current += c;
            }
        } else if (c == '"') {
            inString = true;
            current.clear();
        } else if (c == '{') {
            open.emplace_back();
        } else if (c == '}') {
            // Each object's keys are checked when the object closes. std::string compares chars as
            // unsigned, which gives byte order.
            const auto& keys = open.back();
            EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << json.constData();
            open.pop_back();
        }
    }
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Round trips

TEST(RecordJsonTest, DatabaseFormRoundTripsEveryRecordBitExactly) {
    // With twelve notes, each of the seven awkward values appears several times across stability,
    // difficulty and retention.
    const LibrarySnapshot snapshot = library(12);
    const LibrarySnapshot back = roundTrip(snapshot, JsonForm::database);
    EXPECT_EQ(back, snapshot);
    // operator== says -0.0 == 0.0; the bits must survive too.
    for (qsizetype i = 0; i < snapshot.cards.size(); ++i) {
        // Comparing raw bits catches -0.0 turning into 0.0, which happens for the stability at i =
        // 2, 9 and so on.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back.cards[i].memory.stability),
                  std::bit_cast<std::uint64_t>(snapshot.cards[i].memory.stability));
        // Every card's memory came from reviewedState, so each review's after.elapsedDays must
        // still be negative zero.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back.reviews[i].after.elapsedDays), std::bit_cast<std::uint64_t>(-0.0));
    }
    EXPECT_EQ(roundTrip(deck(), JsonForm::database), deck());
    EXPECT_EQ(roundTrip(richNote(), JsonForm::database), richNote());
    EXPECT_EQ(roundTrip(plainNote(), JsonForm::database), plainNote());
    EXPECT_EQ(roundTrip(card(), JsonForm::database), card());
    EXPECT_EQ(roundTrip(review(at(1.5)), JsonForm::database), review(at(1.5)));
    EXPECT_EQ(roundTrip(reviewedState(1), JsonForm::database), reviewedState(1));
    EXPECT_EQ(roundTrip(StudyPreferences{}, JsonForm::database), StudyPreferences{});
    EXPECT_EQ(roundTrip(richDocument(), JsonForm::database), richDocument());
    EXPECT_EQ(roundTrip(kCardID, JsonForm::database), kCardID);
}

TEST(RecordJsonTest, PackageFormRoundTripsToTheMillisecond) {
    const LibrarySnapshot snapshot = library(12);
    const LibrarySnapshot back = roundTrip(snapshot, JsonForm::package);
    ASSERT_EQ(back.reviews.size(), snapshot.reviews.size());
    // secondsSince gives the difference in seconds. Anything under a millisecond counts as equal,
    // because package form keeps times only to the millisecond.
    auto near = [](Instant a, Instant b) { return std::fabs(a.secondsSince(b)) < 1e-3; };
    for (qsizetype i = 0; i < snapshot.reviews.size(); ++i) {
        EXPECT_TRUE(near(back.reviews[i].reviewedAt, snapshot.reviews[i].reviewedAt));
        EXPECT_TRUE(near(back.cards[i].memory.due, snapshot.cards[i].memory.due));
        // Only the presence of undoneAt is compared, because its time is rounded to the
        // millisecond like the others.
        EXPECT_EQ(back.reviews[i].undoneAt.has_value(), snapshot.reviews[i].undoneAt.has_value());
        // Floats other than times are exact in both forms.
        EXPECT_EQ(back.reviews[i].retention, snapshot.reviews[i].retention);
        EXPECT_EQ(back.notes[i].frontDocument, snapshot.notes[i].frontDocument);
    }
    // Times on whole milliseconds come back exactly.
    const Deck d = Deck{.id = kDeckID,
                        .createdAt = Instant::fromUnixMilliseconds(1733875200123.0),
                        .updatedAt = Instant::fromUnixMilliseconds(-5.0)};
    // 1733875200123 ms and -5 ms are whole milliseconds on either side of the Unix epoch, so they
    // come back exactly.
    EXPECT_EQ(roundTrip(d, JsonForm::package), d);
}

TEST(RecordJsonTest, TimeZeroIsTheReferenceDateInBothForms) {
    const Deck d{.id = kDeckID, .createdAt = at(0), .updatedAt = at(-1.5)};
    const QJsonObject database = parsed(RecordJson::encode(d, JsonForm::database));
    EXPECT_EQ(database["createdAt"].toDouble(), 0.0);
    EXPECT_EQ(database["updatedAt"].toDouble(), -1.5);
    const QByteArray package = RecordJson::encode(d, JsonForm::package);
    // Reference time 0 is 978307200 seconds after the Unix epoch, which is 978307200000 ms. Then
    // -1.5 s gives 978307200000 - 1500 = 978307198500.
    EXPECT_TRUE(package.contains("\"createdAt\":978307200000")) << package.constData();
    EXPECT_TRUE(package.contains("\"updatedAt\":978307198500")) << package.constData();
    // Decoding removes the offset again, so a time on a whole millisecond comes back equal.
    EXPECT_EQ(RecordJson::decode<Deck>(package, JsonForm::package), d);
}

// ------------------------------------------------------------------------------------------------
// Shape of the output

TEST(RecordJsonTest, PackageFormSortsEveryObjectsKeysAndDatabaseFormKeepsFieldOrder) {
    const LibrarySnapshot snapshot = library(4);
    // library(4) holds two rich notes, so the checked text includes nested runs, memory states and
    // review states.
    expectSortedKeys(RecordJson::encode(snapshot, JsonForm::package));
    const QByteArray database = RecordJson::encode(review(), JsonForm::database);
    // The encoding starts with id and then cardID, which is field order. Sorted order would start
    // with after.
    EXPECT_TRUE(database.startsWith("{\"id\":\"01234567-89AB-4CDE-AF01-23456789ABCD\",\"cardID\":"))
        << database.constData();
}

TEST(RecordJsonTest, WritesExactlyTheFieldNamesAndLeavesAbsentOptionalsOut) {
    using Keys = QStringList;
    auto keys = [](const QByteArray& json) {
        Keys k = parsed(json).keys();
        k.sort();
        return k;
    };
    // The plain note has no optionals, so finding no null shows they are left out rather than
    // written as null.
    const QByteArray plain = RecordJson::encode(plainNote(), JsonForm::database);
    EXPECT_FALSE(plain.contains("null"));
    EXPECT_EQ(keys(plain), (Keys{"back", "createdAt", "deckID", "front", "id", "kind", "tags", "updatedAt"}));
    EXPECT_EQ(keys(RecordJson::encode(richNote(), JsonForm::database)),
              (Keys{"back", "backDocument", "createdAt", "deckID", "front", "frontDocument", "id", "imageID", "kind",
                    "tags", "updatedAt"}));
    // A new card has no lastReview, so only nine keys appear.
    EXPECT_EQ(keys(RecordJson::encode(MemoryState::newCard(at(0)), JsonForm::database)),
              (Keys{"difficulty", "due", "elapsedDays", "lapses", "learningSteps", "reps", "scheduledDays", "stability",
                    "stage"}));
    EXPECT_EQ(keys(RecordJson::encode(review(), JsonForm::database)),
              (Keys{"after", "algorithm", "before", "cardID", "id", "rating", "retention", "reviewedAt"}));
    EXPECT_EQ(keys(RecordJson::encode(card(), JsonForm::database)),
              (Keys{"deckID", "id", "isSuspended", "memory", "noteID", "ordinal"}));
    EXPECT_EQ(keys(RecordJson::encode(deck(), JsonForm::database)),
              (Keys{"colorHex", "createdAt", "id", "name", "subtitle", "symbol", "updatedAt"}));
    EXPECT_EQ(keys(RecordJson::encode(library(1), JsonForm::database)),
              (Keys{"cards", "decks", "libraryID", "notes", "preferences", "reviews"}));
    // A default run writes six keys. link, imageID and latex appear only when set.
    EXPECT_EQ(keys(RecordJson::encode(RichTextRun{}, JsonForm::database)),
              (Keys{"alignment", "bold", "italic", "style", "text", "underline"}));

    const QJsonObject note = parsed(RecordJson::encode(richNote(), JsonForm::database));
    EXPECT_EQ(note["kind"].toString(), "cloze");
    EXPECT_EQ(note["deckID"].toString(), "0F2B6C1E-3A4D-4E5F-8A9B-0C1D2E3F4A5B");
    // Run 2 is the image run: it gains imageID but has no link or latex key.
    const QJsonObject image = note["frontDocument"]["runs"][2].toObject();
    EXPECT_EQ(image.keys(), (Keys{"alignment", "bold", "imageID", "italic", "style", "text", "underline"}));
    const QJsonObject reviewed = parsed(RecordJson::encode(review(), JsonForm::database));
    // The note kind is written as a string, but rating and stage are written as numbers: hard is 2
    // and relearning is 3.
    EXPECT_EQ(reviewed["rating"].toInt(), 2);
    EXPECT_EQ(reviewed["after"]["stage"].toInt(), 3);
}

// ------------------------------------------------------------------------------------------------
// Reading

namespace {

enum class Record { deck, note, card, review, preferences, document, snapshot };

// Applies `value` at the dotted `path` of the JSON object (Undefined removes the key).
QJsonObject patched(QJsonObject object, QStringView path, const QJsonValue& value) {
    // Works on a copy and recurses one dotted segment at a time. For example, runs.0.bold takes
    // the key runs, finds an array, picks index 0 and recurses with bold into that element.
    const qsizetype dot = path.indexOf(u'.');
    const QString key = (dot < 0 ? path : path.left(dot)).toString();
    // At the last segment, Undefined removes the key and any other value sets or adds it. This is
    // how patches add keys the fixture lacks, such as before.lastReview.
    if (dot < 0) {
        if (value.isUndefined())
            object.remove(key);
        else
            object[key] = value;
        return object;
    }
    const QStringView rest = path.mid(dot + 1);
    // Inside an array the next segment is the element index. The changed array is stored back
    // because toArray returns a copy.
    if (object[key].isArray()) {
        QJsonArray array = object[key].toArray();
        const qsizetype next = rest.indexOf(u'.');
        const int index = rest.left(next).toInt();
        array[index] = patched(array[index].toObject(), rest.mid(next + 1), value);
        object[key] = array;
    } else {
        object[key] = patched(object[key].toObject(), rest, value);
    }
    return object;
}

// Every record is encoded from the shared fixtures in database form. The review gets undoneAt
// at(5), so its undoneAt patch has a key to replace.
QByteArray validJson(Record record) {
    switch (record) {
    case Record::deck:
        return RecordJson::encode(deck(), JsonForm::database);
    case Record::note:
        return RecordJson::encode(richNote(), JsonForm::database);
    case Record::card:
        return RecordJson::encode(card(), JsonForm::database);
    case Record::review:
        return RecordJson::encode(review(at(5)), JsonForm::database);
    case Record::preferences:
        return RecordJson::encode(StudyPreferences{}, JsonForm::database);
    case Record::document:
        return RecordJson::encode(richDocument(), JsonForm::database);
    case Record::snapshot:
        return RecordJson::encode(library(2), JsonForm::database);
    }
    return {};
}

// The decoded value is thrown away; only whether decoding throws matters.
void decode(Record record, const QByteArray& json) {
    switch (record) {
    case Record::deck:
        RecordJson::decode<Deck>(json, JsonForm::database);
        break;
    case Record::note:
        RecordJson::decode<Note>(json, JsonForm::database);
        break;
    case Record::card:
        RecordJson::decode<Flashcard>(json, JsonForm::database);
        break;
    case Record::review:
        RecordJson::decode<ReviewEvent>(json, JsonForm::database);
        break;
    case Record::preferences:
        RecordJson::decode<StudyPreferences>(json, JsonForm::database);
        break;
    case Record::document:
        RecordJson::decode<RichTextDocument>(json, JsonForm::database);
        break;
    case Record::snapshot:
        RecordJson::decode<LibrarySnapshot>(json, JsonForm::database);
        break;
    }
}

// Writing through QJsonDocument puts the keys in QJsonObject's sorted order. So database-form
// reading is also tested on input whose keys are not in field order.
QByteArray withPatch(Record record, const char* path, const QJsonValue& value) {
    return QJsonDocument(patched(parsed(validJson(record)), QString::fromLatin1(path), value))
        .toJson(QJsonDocument::Compact);
}

struct Patch {
    Record record;
    const char* path;
    QJsonValue value; // Undefined: the key is removed
};

} // namespace

TEST(RecordJsonTest, RefusesRecordsThatBreakTheRules) {
    const QJsonValue missing(QJsonValue::Undefined);
    const QJsonValue null(QJsonValue::Null);
    // Lower-case digits are accepted elsewhere, so this identifier is refused only for being one
    // digit short.
    const QString lowerButBroken = QStringLiteral("0f2b6c1e-3a4d-4e5f-8a9b-0c1d2e3f4a5");
    // clang-format off
    const std::vector<Patch> patches = {
        // missing required keys and nulls where a value is required
        {Record::deck, "name", missing},                {Record::deck, "createdAt", null},
        {Record::note, "tags", missing},                {Record::note, "kind", null},
        {Record::card, "memory", missing},              {Record::card, "memory.due", missing},
        {Record::card, "isSuspended", null},            {Record::review, "after", null},
        {Record::review, "before.stability", missing},  {Record::review, "algorithm", missing},
        {Record::preferences, "dailyNewLimit", missing},{Record::document, "runs", missing},
        {Record::document, "runs.0.bold", missing},     {Record::document, "runs.1.style", null},
        {Record::snapshot, "preferences", missing},     {Record::snapshot, "reviews", null},
        {Record::snapshot, "notes.0.front", missing},
        // wrong JSON types
        {Record::deck, "name", 5},                      {Record::deck, "createdAt", "0"},
        {Record::deck, "updatedAt", true},              {Record::note, "tags", "a"},
        {Record::note, "tags", QJsonArray{"a", 1}},     {Record::note, "frontDocument", QJsonArray{}},
        {Record::note, "imageID", 3},                   {Record::card, "isSuspended", 1},
        {Record::card, "ordinal", "0"},                 {Record::card, "ordinal", 0.5},
        {Record::card, "ordinal", 1e19},                {Record::card, "memory", QJsonArray{}},
        {Record::review, "retention", "0.9"},           {Record::review, "undoneAt", "2024"},
        {Record::review, "before.lastReview", false},   {Record::document, "runs", QJsonObject{}},
        {Record::document, "runs.0.link", 1},           {Record::document, "runs.2.latex", QJsonArray{}},
        {Record::snapshot, "decks", QJsonObject{}},     {Record::snapshot, "cards.0.memory.reps", 2.5},
        // identifiers
        {Record::deck, "id", ""},                       {Record::deck, "id", lowerButBroken},
        {Record::card, "noteID", "{11111111-2222-4333-8444-555555555555}"},
        {Record::review, "cardID", "AAAAAAAABBBB4CCC9DDDEEEEEEEEEEEE"},
        {Record::snapshot, "libraryID", "0F2B6C1E-3A4D-4E5F-8A9B-0C1D2E3F4A5G"},
        // enumerations
        {Record::note, "kind", "Basic"},                {Record::note, "kind", ""},
        {Record::card, "memory.stage", 4},              {Record::card, "memory.stage", -1},
        {Record::card, "memory.stage", "new"},          {Record::review, "rating", 0},
        {Record::review, "rating", 5},                  {Record::review, "after.stage", 1.5},
        {Record::document, "runs.0.style", "Body"},     {Record::document, "runs.0.alignment", "left"},
        {Record::document, "runs.0.style", "title"},
    };
    // clang-format on
    for (const Patch& patch : patches) {
        // Each patch starts from a fresh valid encoding, so only one rule is broken at a time.
        const QByteArray json = withPatch(patch.record, patch.path, patch.value);
        try {
            decode(patch.record, json);
            ADD_FAILURE() << "accepted " << patch.path << " in " << json.constData();
        } catch (const JsonError& error) {
            // Every rule break gives the same user-facing message and the reading direction,
            // whichever field is wrong.
            EXPECT_EQ(error.description(),
                      QStringLiteral("Impossibile leggere i dati perché non sono nel formato corretto."));
            EXPECT_EQ(error.direction(), JsonError::Direction::reading);
        }
    }
}

TEST(RecordJsonTest, RefusesDocumentsThatAreNotOneJsonObject) {
    const QByteArray valid = validJson(Record::deck);
    // The refused inputs are empty or blank text, trailing bytes, a second object, a truncated
    // object, an object wrapped in an array, JSON values that are not objects, invalid UTF-8, an
    // escaped lone surrogate, and a raw control byte inside a string.
    for (const QByteArray& json :
         {QByteArray(), QByteArray("   "), valid + "x", valid + "{}", valid.chopped(1), QByteArray("[") + valid + "]",
          QByteArray("null"), QByteArray("\"deck\""), QByteArray(valid).replace("Italiano", "Itali\xff\xfeno"),
          QByteArray(valid).replace("Italiano", "Itali\\ud800no"), QByteArray(valid).replace("4F5FE7", "4F5F\x01")})
        EXPECT_THROW(RecordJson::decode<Deck>(json, JsonForm::database), JsonError) << json.constData();
}

TEST(RecordJsonTest, ReadsLenientlyWhereTheFormAllows) {
    // Optional keys null or missing, unknown keys, either letter case in identifiers, integral floats.
    QJsonObject note = parsed(validJson(Record::note));
    // An optional key set to null must read as absent, the same as a missing key.
    for (const char* key : {"imageID", "frontDocument", "backDocument"})
        note[key] = QJsonValue::Null;
    // Lower-case digits decode to the same Uuid as kDeckID's upper-case text.
    note["deckID"] = "0f2b6c1e-3a4d-4e5f-8a9b-0c1d2e3f4a5b";
    // An unknown key is ignored even when its content, such as the kind Basic, would be invalid in
    // a known field.
    note["comment"] = QJsonObject{{"kind", "Basic"}};
    const Note decoded =
        RecordJson::decode<Note>(QJsonDocument(note).toJson(QJsonDocument::Compact), JsonForm::database);
    EXPECT_EQ(decoded.deckID, kDeckID);
    EXPECT_FALSE(decoded.imageID || decoded.frontDocument || decoded.backDocument);
    // Absent optionals are not written back, either as keys or as null.
    const QByteArray again = RecordJson::encode(decoded, JsonForm::database);
    EXPECT_FALSE(again.contains("imageID") || again.contains("Document") || again.contains("null"));

    // Integral floats such as 3.0, 1e3 and 2.0 are accepted for integer fields and enumerations,
    // and so is -9223372036854775808, the smallest int64. Stage 2 reads as review.
    const QByteArray state = "{\"due\":1,\"stability\":2,\"difficulty\":3,\"elapsedDays\":0,\"scheduledDays\":0,"
                             "\"learningSteps\":3.0,\"reps\":-9223372036854775808,\"lapses\":1e3,\"stage\":2.0,"
                             "\"lastReview\":null}";
    const MemoryState memory = RecordJson::decode<MemoryState>(state, JsonForm::database);
    EXPECT_EQ(memory.learningSteps, 3);
    EXPECT_EQ(memory.reps, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(memory.lapses, 1000);
    EXPECT_EQ(memory.stage, MemoryStage::review);
    EXPECT_EQ(memory.stability, 2.0);
    EXPECT_FALSE(memory.lastReview.has_value());
    // due 1 is one second after the reference date, the same time at(1) builds.
    EXPECT_EQ(memory.due, at(1));

    // Of two equal keys the first counts.
    EXPECT_EQ(RecordJson::decode<StudyPreferences>("{\"dailyNewLimit\":1,\"desiredRetention\":0.5,\"dailyNewLimit\":"
                                                   "\"x\"}",
                                                   JsonForm::package)
                  .dailyNewLimit,
              1);
}

TEST(RecordJsonTest, RefusesToWriteNonFiniteFloatsAndTimes) {
    const double bad[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
    // Each writer puts the bad value in a different place: the second preferences field, a
    // package-form time, a nested lastReview, a card's scheduledDays inside a snapshot, and
    // undoneAt.
    std::vector<std::function<void(double)>> writes = {
        [](double v) {
            RecordJson::encode(StudyPreferences{10, v}, JsonForm::database);
        },
        [](double v) { RecordJson::encode(Deck{.updatedAt = at(v)}, JsonForm::package); },
        [](double v) {
            ReviewEvent r = review();
            r.after.lastReview = at(v);
            RecordJson::encode(r, JsonForm::database);
        },
        [](double v) {
            LibrarySnapshot s = library(3);
            s.cards[2].memory.scheduledDays = v;
            RecordJson::encode(s, JsonForm::package);
        },
        [](double v) {
            ReviewEvent r = review();
            r.undoneAt = at(v);
            RecordJson::encode(r, JsonForm::package);
        },
    };
    for (double v : bad) {
        for (const auto& write : writes) {
            try {
                write(v);
                ADD_FAILURE() << "wrote " << v;
            } catch (const JsonError& error) {
                EXPECT_EQ(error.description(),
                          QStringLiteral("Impossibile scrivere i dati perché non sono nel formato corretto."));
            }
        }
    }
    // A finite time too large for milliseconds cannot be written in package form either.
    EXPECT_THROW(RecordJson::encode(Deck{.createdAt = at(1e308)}, JsonForm::package), JsonError);
    // Database form writes the reference seconds directly, so a finite 1e308 encodes. Only the
    // package form's conversion to milliseconds refuses it.
    EXPECT_NO_THROW(RecordJson::encode(Deck{.createdAt = at(1e308)}, JsonForm::database));
}

TEST(RecordJsonTest, ReusedDecoderReadsDocumentsOfAnySizeInTurn) {
    // One decoder handles a small card, then the 300-note package, then a truncated document that
    // must throw, and last a review. The review must still decode correctly after the failure.
    RecordJsonDecoder decoder;
    const LibrarySnapshot big = library(300);
    const QByteArray bigJson = RecordJson::encode(big, JsonForm::package);
    EXPECT_EQ(decoder.decode<Flashcard>(RecordJson::encode(card(), JsonForm::database), JsonForm::database), card());
    const LibrarySnapshot decoded = decoder.decode<LibrarySnapshot>(bigJson, JsonForm::package);
    ASSERT_EQ(decoded.notes.size(), big.notes.size());
    // Index 299 is odd, so the last note is rich and its front document checks the end of the
    // large input.
    EXPECT_EQ(decoded.notes.back().frontDocument, big.notes.back().frontDocument);
    EXPECT_THROW(decoder.decode<Flashcard>("{\"id\":", JsonForm::database), JsonError);
    EXPECT_EQ(decoder.decode<ReviewEvent>(RecordJson::encode(review(), JsonForm::database), JsonForm::database),
              review());
}

// A library is read one record at a time; what lies between its records is held to the rules of one
// whole document.
TEST(RecordJsonTest, LibraryIsReadRecordByRecordWithTheRulesOfOneDocument) {
    LibrarySnapshot snapshot = library(3);
    // The string holds brackets, a quote and a backslash. So a reader that finds record boundaries
    // must respect strings and escapes, not just count brackets.
    snapshot.notes[0].front = QStringLiteral("x\"]}[{\\"); // brackets, a quote and a backslash inside a string
    const QByteArray json = RecordJson::encode(snapshot, JsonForm::database);
    const auto decode = [](const QByteArray& text) {
        return RecordJson::decode<LibrarySnapshot>(text, JsonForm::database);
    };
    const QByteArray open = json.chopped(1); // without the closing brace

    for (const QByteArray& same : {
             json,
             " \n" + QByteArray(json).replace("},{", "} ,\n\t{").replace("\"decks\":[", "\"decks\" :\r\n [ ") + "\n",
             open + ",\"extra\":[{\"a\":[1,{}]},\"s\",null],\"more\":{\"b\":[]},\"reviews\":[],\"libraryID\":7}",
             QByteArray(json).replace("\"notes\":", "\"\\u006eotes\":"),
         })
        EXPECT_EQ(decode(same), snapshot) << same.constData();
    // A library whose lists are all empty must round-trip too.
    const LibrarySnapshot empty{.libraryID = kDeckID};
    EXPECT_EQ(decode(RecordJson::encode(empty, JsonForm::database)), empty);

    // Every proper prefix fails, from the empty text up to the text missing only its final brace.
    for (qsizetype size = 0; size < json.size(); ++size)
        EXPECT_THROW(decode(json.first(size)), JsonError) << size;
    // Broken variants: trailing bytes, a second object, an array wrapper, a bad literal or invalid
    // UTF-8 inside keys that would otherwise be ignored, trailing commas, records with no comma
    // between them, an unquoted key, a missing colon, and a number where a review object must be.
    // libraryID spelled in another case leaves the required key missing.
    for (const QByteArray& broken : {
             json + "x",
             json + "{}",
             "[" + json + "]",
             open + ",\"reviews\":[{\"id\":tru}]}", // a repeated key still has to be JSON
             open + ",\"extra\":[\"\xff\"]}",       // so has an unknown one
             open + ",\"extra\":{\"a\":1,}}",
             QByteArray(json).replace("},{", "}{"),
             QByteArray(json).replace("}],\"cards\"", "},],\"cards\""),
             QByteArray(json).replace("\"decks\":", "decks:"),
             QByteArray(json).replace("\"decks\":[", "\"decks\"["),
             QByteArray(json).replace("\"libraryID\":", "\"libraryId\":"),
             QByteArray(json).replace("\"reviews\":[", "\"reviews\":[1,"),
         })
        EXPECT_THROW(decode(broken), JsonError) << broken.constData();
}

TEST(RecordJsonTest, IntegerFieldsTakeOnlyExactSixtyFourBitIntegers) {
    // Builds a memory state whose reps is the given literal. Returns the decoded value, or nullopt
    // when decoding throws.
    auto reps = [](const char* number) -> std::optional<std::int64_t> {
        const QByteArray json =
            QByteArray("{\"due\":0,\"stability\":0,\"difficulty\":0,\"elapsedDays\":0,"
                       "\"scheduledDays\":0,\"learningSteps\":0,\"lapses\":0,\"stage\":0,\"reps\":") +
            number + "}";
        try {
            return RecordJson::decode<MemoryState>(json, JsonForm::database).reps;
        } catch (const JsonError&) {
            return std::nullopt;
        }
    };
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(reps("9223372036854775807"), kMax);
    EXPECT_EQ(reps("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(reps("-0.0"), 0);
    EXPECT_EQ(reps("4.0e2"), 400);
    // 9.2233720368547748e18 is the largest double below 2^63, exactly 9223372036854774784, so it
    // fits. 9.2233720368547758e18 rounds up to 2^63, one past the int64 maximum, so it is refused.
    EXPECT_EQ(reps("9.2233720368547748e18"), 9223372036854774784);
    // Also refused: 2^63 and 2^64 - 1 written as integers, 1e300, fractions such as -0.5 and 1e-9,
    // and values that are not numbers.
    for (const char* refused : {"9223372036854775808", "18446744073709551615", "9.2233720368547758e18", "1e300", "3.5",
                                "-0.5", "1e-9", "true", "\"3\"", "[3]", "null"})
        EXPECT_EQ(reps(refused), std::nullopt) << refused;
}

TEST(RecordJsonTest, RunOptionalsReadAsAbsentWhenMissingOrNull) {
    // link and imageID are null and latex is missing; all three read as absent. The expected run
    // sets only text, italic, style and alignment.
    const RichTextRun run = RecordJson::decode<RichTextRun>(
        "{\"text\":\"t\",\"bold\":false,\"italic\":true,\"underline\":false,\"style\":\"caption\","
        "\"alignment\":\"trailing\",\"link\":null,\"imageID\":null}",
        JsonForm::package);
    EXPECT_EQ(run, (RichTextRun{.text = QStringLiteral("t"),
                                .italic = true,
                                .style = RichTextStyle::caption,
                                .alignment = RichTextAlignment::trailing}));
}

// Reading a record two ways: as given, and after a leading space, which only the parse tree takes (the
// plain reader gives way to it at once). Either both give the same record, to the bit, or neither reads.
template <class T> void expectBothReadersAgree(const QByteArray& json) {
    // Decodes in database form and turns a JsonError into nullopt, so acceptance can be compared.
    auto read = [](const QByteArray& text) -> std::optional<T> {
        try {
            return RecordJson::decode<T>(text, JsonForm::database);
        } catch (const JsonError&) {
            return std::nullopt;
        }
    };
    const std::optional<T> direct = read(json);
    const std::optional<T> parsed = read(" " + json);
    // ASSERT stops here when only one reader accepts, because there would be no second record to
    // compare.
    ASSERT_EQ(direct.has_value(), parsed.has_value()) << json.toStdString();
    if (direct) {
        EXPECT_TRUE(*direct == *parsed) << json.toStdString();
        // Encodings are compared too, because operator== treats -0.0 and 0.0 as equal.
        EXPECT_EQ(RecordJson::encode(*direct, JsonForm::database), RecordJson::encode(*parsed, JsonForm::database))
            << json.toStdString();
    }
}

TEST(RecordJsonTest, PlainPayloadsReadAsTheParseTreeReadsThem) {
    const QByteArray reviewJson = RecordJson::encode(review(at(786543300)), JsonForm::database);
    const QByteArray cardJson = RecordJson::encode(card(), JsonForm::database);
    const QByteArray stateJson = RecordJson::encode(reviewedState(2.5), JsonForm::database);
    expectBothReadersAgree<ReviewEvent>(reviewJson);
    expectBothReadersAgree<Flashcard>(cardJson);
    expectBothReadersAgree<MemoryState>(stateJson);

    // Numbers where parsers are known to part ways, in a float field and an integer field.
    const char* const numbers[] = {"0",
                                   "-0",
                                   "-0.0",
                                   "0.0",
                                   "1",
                                   "-1",
                                   "1.5",
                                   "1e2",
                                   "1E+2",
                                   "1e-2",
                                   "0.1",
                                   "0.30000000000000004",
                                   "694375241.9685811",
                                   "9007199254740993",
                                   "9007199254740993.0",
                                   "123456789012345678",
                                   "1234567890123456789",
                                   "12345678901234567890",
                                   "1e400",
                                   "-1e400",
                                   "1e-400",
                                   "4.9e-324",
                                   "2.2250738585072014e-308",
                                   "0.0000000000000000000001",
                                   "01",
                                   "1.",
                                   "-",
                                   ".5",
                                   "+1",
                                   "0x10",
                                   "NaN",
                                   "1_0",
                                   "true",
                                   "null",
                                   "\"1\"",
                                   "{}"};
    // Each number goes into a float field, stability, and an integer field, reps. For example,
    // 9007199254740993 is 2^53 + 1, an exact int64 that no double can hold, and 1e400 overflows a
    // double.
    for (const char* number : numbers) {
        QByteArray withStability = stateJson;
        withStability.replace(QByteArray("\"stability\":0.25"), QByteArray("\"stability\":") + number);
        // Checks that the replace happened. If stability or reps were encoded differently, nothing
        // would change and the checks would pass without testing anything.
        ASSERT_NE(withStability, stateJson);
        expectBothReadersAgree<MemoryState>(withStability);
        const QByteArray withReps =
            QByteArray(stateJson).replace("\"reps\":9007199254740992", QByteArray("\"reps\":") + number);
        ASSERT_NE(withReps, stateJson);
        expectBothReadersAgree<MemoryState>(withReps);
    }

    // Every one-byte change of each payload: deleted, replaced or preceded by a byte that matters to JSON.
    const QByteArray bytes = QByteArrayLiteral(" \"\\{}[],:-.0159eEnx\x7f\xc3");
    // Each payload is changed at every position, and each result is decoded as both a review and a
    // card, so payloads of the wrong type are covered too.
    for (const QByteArray& json : {reviewJson, cardJson}) {
        for (qsizetype i = 0; i < json.size(); ++i) {
            auto expectAgreement = [](const QByteArray& changed) {
                expectBothReadersAgree<ReviewEvent>(changed);
                expectBothReadersAgree<Flashcard>(changed);
            };
            expectAgreement(QByteArray(json).remove(i, 1));
            for (const char c : bytes) {
                QByteArray replaced = json;
                replaced[i] = c;
                expectAgreement(replaced);
                expectAgreement(QByteArray(json).insert(i, c));
            }
            // Stops after the first position that caused a failure, so one disagreement is not
            // reported again for every later byte.
            if (HasFailure())
                return;
        }
    }
}

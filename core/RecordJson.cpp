/*
 * Converts the app's records (decks, notes, cards, memory states, reviews, study preferences, rich
 * text and the whole library) to and from JSON in two forms, which differ only in how times are
 * written. `Encoder` writes through a caller's `JsonWriter` member by member. `Decoder` reads
 * either from a simdjson element tree or, for memory states, cards and reviews, straight from the
 * bytes with PlainJson, falling back to the tree when the plain reader declines.
 * `RecordJsonDecoder::Impl` owns a reused parser and padded buffer, and reads a library piece by
 * piece with `JsonSpans`, so that each record is parsed on its own. `RecordJson::decode` uses one
 * decoder per thread for small documents and a fresh one for large ones.
 */
#include "core/RecordJson.h"

#include "core/JsonSpans.h"
#include "core/PlainJson.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::object;

namespace {

// ---------------------------------------------------------------------------------------------------
// Writing

std::string_view alignmentText(RichTextAlignment alignment) {
    // Gives exactly the three words that `Decoder::run` accepts, so a written run reads back; a
    // value outside the enumeration reaches Q_UNREACHABLE.
    switch (alignment) {
    case RichTextAlignment::leading:
        return "leading";
    case RichTextAlignment::center:
        return "center";
    case RichTextAlignment::trailing:
        return "trailing";
    }
    Q_UNREACHABLE();
}

// Writes records member by member; the checks for non-finite values name the key at fault.
class Encoder {
public:
    // Holds the writer by reference, so the writer must outlive the encoder; `form` decides only
    // how times are written.
    Encoder(JsonWriter& writer, JsonForm form) : w(writer), m_form(form) {}

    void number(std::string_view key, double value) {
        // The check comes before the key is written, so a rejected value leaves no dangling key in
        // the output. For example, a NaN stability throws with the text "\"stability\" is not a
        // finite number".
        if (!std::isfinite(value))
            throw JsonError::unwritable("\"" + std::string(key) + "\" is not a finite number");
        w.key(key);
        w.number(value);
    }
    void time(std::string_view key, Instant time) {
        // The database form writes reference seconds and the other form writes Unix milliseconds;
        // `Decoder::time` makes the same choice, so a record must be read in the form it was
        // written in. Going through `number` means a non-finite time is rejected under its own
        // key.
        number(key, m_form == JsonForm::database ? time.referenceSeconds() : time.unixMilliseconds());
    }
    void optionalTime(std::string_view key, const std::optional<Instant>& time) {
        // An absent time writes no key at all, which the decoders' `optional` reads back as
        // absent, just as they would read a null.
        if (time)
            this->time(key, *time);
    }
    void text(std::string_view key, const QString& value) {
        w.key(key);
        w.string(value);
    }
    void optionalText(std::string_view key, const std::optional<QString>& value) {
        // An absent text is left out entirely rather than written as null.
        if (value)
            text(key, *value);
    }
    void uuid(std::string_view key, const Uuid& id) {
        w.key(key);
        w.uuid(id);
    }
    void integer(std::string_view key, std::int64_t value) {
        w.key(key);
        w.integer(value);
    }
    void boolean(std::string_view key, bool value) {
        w.key(key);
        w.boolean(value);
    }
    void ascii(std::string_view key, std::string_view value) {
        // Writes the bytes as given, with no conversion from QString; it is used for the fixed
        // ASCII words of style and alignment.
        w.key(key);
        w.utf8String(value);
    }

    void record(const RichTextRun& run) {
        // Keys are written in the order of `Decoder::run`'s names, so the decoder's `Members`
        // matches each key at its first try; absent optional keys just leave gaps.
        w.beginObject();
        text("text", run.text);
        boolean("bold", run.bold);
        boolean("italic", run.italic);
        boolean("underline", run.underline);
        ascii("style", rawValue(run.style));
        ascii("alignment", alignmentText(run.alignment));
        optionalText("link", run.link);
        optionalText("imageID", run.imageID);
        optionalText("latex", run.latex);
        w.endObject();
    }

    void record(const RichTextDocument& document) {
        // A document is an object whose only member is "runs", the array of its runs, which may be
        // empty.
        w.beginObject();
        w.key("runs");
        list(document.runs);
        w.endObject();
    }

    void record(const Deck& deck) {
        w.beginObject();
        members(deck);
        w.endObject();
    }
    // Kept apart from `record` so that `RecordJson::writeMembers` can put a deck's members into an
    // object the caller has already opened.
    void members(const Deck& deck) {
        uuid("id", deck.id);
        text("name", deck.name);
        text("subtitle", deck.subtitle);
        text("symbol", deck.symbol);
        text("colorHex", deck.colorHex);
        time("createdAt", deck.createdAt);
        time("updatedAt", deck.updatedAt);
    }

    void record(const Note& note) {
        w.beginObject();
        uuid("id", note.id);
        uuid("deckID", note.deckID);
        text("kind", rawValue(note.kind));
        text("front", note.front);
        text("back", note.back);
        // Tags are always written, as an empty array when there are none, because `Decoder::note`
        // requires the "tags" member.
        w.key("tags");
        w.beginArray();
        for (const QString& tag : note.tags)
            w.string(tag);
        w.endArray();
        optionalText("imageID", note.imageID);
        // The two documents are written only when present, and `Decoder::note` treats a missing
        // one as absent.
        if (note.frontDocument) {
            w.key("frontDocument");
            record(*note.frontDocument);
        }
        if (note.backDocument) {
            w.key("backDocument");
            record(*note.backDocument);
        }
        time("createdAt", note.createdAt);
        time("updatedAt", note.updatedAt);
        w.endObject();
    }

    void record(const MemoryState& state) {
        // Members go in the order of `Decoder::memory`'s names, which the plain reader also tries
        // in turn. The whole object has no nested object, which the plain reader's `skip` relies
        // on when it finds where an object ends.
        w.beginObject();
        time("due", state.due);
        number("stability", state.stability);
        number("difficulty", state.difficulty);
        number("elapsedDays", state.elapsedDays);
        number("scheduledDays", state.scheduledDays);
        integer("learningSteps", state.learningSteps);
        integer("reps", state.reps);
        integer("lapses", state.lapses);
        // The stage is written as its integer value; the decoder maps it back and rejects anything
        // outside 0 to 3.
        integer("stage", static_cast<std::int64_t>(state.stage));
        optionalTime("lastReview", state.lastReview);
        w.endObject();
    }

    void record(const Flashcard& card) {
        w.beginObject();
        uuid("id", card.id);
        uuid("noteID", card.noteID);
        uuid("deckID", card.deckID);
        integer("ordinal", card.ordinal);
        // The memory state is written as a nested object; in the plain path it is stepped over as
        // one value and then read by its own `Members`.
        w.key("memory");
        record(card.memory);
        boolean("isSuspended", card.isSuspended);
        w.endObject();
    }

    void record(const ReviewEvent& review) {
        w.beginObject();
        uuid("id", review.id);
        uuid("cardID", review.cardID);
        time("reviewedAt", review.reviewedAt);
        // The rating is written as its integer; the decoder accepts only 1 to 4.
        integer("rating", static_cast<std::int64_t>(review.rating));
        // "before" and "after" are each one nested memory object with no deeper nesting.
        w.key("before");
        record(review.before);
        w.key("after");
        record(review.after);
        text("algorithm", review.algorithm);
        number("retention", review.retention);
        optionalTime("undoneAt", review.undoneAt);
        w.endObject();
    }

    void record(const StudyPreferences& preferences) {
        w.beginObject();
        integer("dailyNewLimit", preferences.dailyNewLimit);
        number("desiredRetention", preferences.desiredRetention);
        w.endObject();
    }

    void record(const LibrarySnapshot& snapshot) {
        w.beginObject();
        // In sorted order the members are written alphabetically (cards, decks, libraryID, notes,
        // preferences, reviews), so each one can be appended as it comes.
        if (w.keyOrder() == JsonWriter::KeyOrder::sorted) {
            // Already in key order, so that the writer need not move the whole library to sort it.
            w.key("cards");
            list(snapshot.cards);
            w.key("decks");
            list(snapshot.decks);
            uuid("libraryID", snapshot.libraryID);
            w.key("notes");
            list(snapshot.notes);
            w.key("preferences");
            record(snapshot.preferences);
            w.key("reviews");
            list(snapshot.reviews);
        } else {
            // In this order the members follow the names of `Impl::snapshot`.
            uuid("libraryID", snapshot.libraryID);
            w.key("decks");
            list(snapshot.decks);
            w.key("notes");
            list(snapshot.notes);
            w.key("cards");
            list(snapshot.cards);
            w.key("reviews");
            list(snapshot.reviews);
            w.key("preferences");
            record(snapshot.preferences);
        }
        w.endObject();
    }

    // Writes an array with one object per record; an empty list gives an empty array.
    template <class T> void list(const QList<T>& records) {
        w.beginArray();
        for (const T& r : records)
            record(r);
        w.endArray();
    }

private:
    JsonWriter& w;
    JsonForm m_form;
};

template <class T> QByteArray encodeRecord(const T& record, JsonForm form) {
    // The writer's key order comes from the form, and `take` hands over the bytes written.
    JsonWriter writer(RecordJson::keyOrder(form));
    Encoder(writer, form).record(record);
    return writer.take();
}

// ---------------------------------------------------------------------------------------------------
// Reading

[[noreturn]] void unreadable(std::string_view key, std::string_view problem) {
    // Builds texts such as "\"due\": not a number", or only the problem when the key is empty (the
    // top of a document). It always throws.
    std::string detail;
    if (!key.empty())
        detail.append("\"").append(key).append("\": ");
    detail.append(problem);
    throw JsonError::unreadable(std::move(detail));
}

object asObject(element e, std::string_view key) {
    object o;
    // Any failure to view the element as an object is reported under `key`.
    if (e.get_object().get(o) != simdjson::SUCCESS)
        unreadable(key, "not an object");
    return o;
}

array asArray(element e, std::string_view key) {
    array a;
    if (e.get_array().get(a) != simdjson::SUCCESS)
        unreadable(key, "not an array");
    return a;
}

// The members of one object that a record reads, found in one pass over the object. `Key` is an
// enumeration of the record's keys, in the order of `names`. Unknown keys are skipped; of equal keys
// the first counts.
template <class Key, std::size_t N> class Members {
public:
    // `names` is kept by reference; every caller passes a static constexpr array, so the reference
    // outlives the object. A value that is not an object throws through `asObject`.
    Members(element e, std::string_view where, const std::array<std::string_view, N>& names) : m_names(names) {
        static_assert(N <= 32);
        // Writers put the keys in a fixed order, so the key after the last match is tried first: our
        // own database payloads then cost one comparison per member.
        std::size_t next = 0;
        // Each member is compared with at most N names, starting with the one after the last
        // match. For keys written in order, "id" then "name", the first member matches at index 0,
        // `next` becomes 1, and the second member matches at its first try. An unknown key goes
        // through all N names, and `next` wraps back to where it started.
        for (const simdjson::dom::key_value_pair member : asObject(e, where)) {
            for (std::size_t tried = 0; tried < N; ++tried) {
                const std::size_t i = next;
                next = next + 1 == N ? 0 : next + 1;
                if (member.key == m_names[i]) {
                    // For a repeated key only the first value is kept; the later one is ignored
                    // but still moves `next` past it.
                    if (!(m_seen & (1u << i))) {
                        m_values[i] = member.value;
                        m_seen |= 1u << i;
                    }
                    break;
                }
            }
        }
    }

    std::string_view name(Key key) const { return m_names[std::size_t(key)]; }

    // A missing member and a null one both throw under the member's name, so each can be told
    // apart in the message.
    element required(Key key) const {
        const std::size_t i = std::size_t(key);
        if (!(m_seen & (1u << i)))
            unreadable(m_names[i], "missing");
        if (m_values[i].is_null())
            unreadable(m_names[i], "null");
        return m_values[i];
    }

    /// Missing and null both read as absent.
    std::optional<element> optional(Key key) const {
        const std::size_t i = std::size_t(key);
        if (!(m_seen & (1u << i)) || m_values[i].is_null())
            return std::nullopt;
        return m_values[i];
    }

private:
    // Refers to the caller's static array of names; the names are also used for the messages.
    const std::array<std::string_view, N>& m_names;
    // Value-initialised; only the slots that `m_seen` marks are ever read.
    std::array<element, N> m_values{};
    // Bit i marks name i as found; the static_assert keeps N within the 32 bits.
    std::uint32_t m_seen = 0;
};

std::string_view utf8(element e, std::string_view key) {
    std::string_view s;
    if (e.get_string().get(s) != simdjson::SUCCESS)
        unreadable(key, "not a string");
    return s;
}

QString text(element e, std::string_view key) {
    const std::string_view s = utf8(e, key);
    // simdjson has already checked that the string is valid UTF-8, and it is converted to UTF-16
    // here.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

double number(element e, std::string_view key) {
    double d;
    if (e.get_double().get(d) != simdjson::SUCCESS)
        unreadable(key, "not a number");
    return d;
}

std::int64_t integer(element e, std::string_view key) {
    // simdjson gives a type by the text of the number: integers within int64 come as INT64,
    // integers above the int64 maximum but within uint64 come as UINT64, and anything with a
    // fraction or an exponent comes as DOUBLE.
    switch (e.type()) {
    case simdjson::dom::element_type::INT64:
        return e.get_int64().value_unsafe();
    case simdjson::dom::element_type::DOUBLE: {
        // 3.0 is the integer 3; anything with a fraction or beyond 64 bits is not an integer.
        const double d = e.get_double().value_unsafe();
        // The lower bound -2^63 is an int64 and is included; 2^63 is an exact double but not an
        // int64, so it is excluded. For example, 3.0 gives 3, 3.5 fails the trunc test, and 1e19
        // fails the range test.
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && std::trunc(d) == d)
            return static_cast<std::int64_t>(d);
        unreadable(key, "not an exact 64-bit integer");
    }
    case simdjson::dom::element_type::UINT64:
        // Reached only for integers above the int64 maximum, which no field here can hold.
        unreadable(key, "integer out of range");
    default:
        unreadable(key, "not an integer");
    }
}

bool boolean(element e, std::string_view key) {
    bool b;
    if (e.get_bool().get(b) != simdjson::SUCCESS)
        unreadable(key, "not a boolean");
    return b;
}

// Plain values (core/PlainJson.h) are read by the same record code; where the reader declines, the
// document is read again through the parse tree.
std::string_view utf8(PlainJson::Value v, std::string_view) {
    // These overloads ignore the key: PlainJson throws `Declined`, and the message that names the
    // key comes only from rereading through the tree.
    return PlainJson::string(v);
}
double number(PlainJson::Value v, std::string_view) {
    return PlainJson::number(v);
}
std::int64_t integer(PlainJson::Value v, std::string_view) {
    return PlainJson::integer(v);
}
bool boolean(PlainJson::Value v, std::string_view) {
    return PlainJson::boolean(v);
}

// Chooses the tree `Members` for a simdjson element and PlainJson's `Members` for a plain value.
// Both share the constructor, `required`, `optional` and `name`, so `memory`, `card` and `review`
// are written once for both. The plain one declines unknown or repeated keys where the tree one
// skips them.
template <class V, class Key, std::size_t N>
using MembersOf = std::conditional_t<std::is_same_v<V, element>, Members<Key, N>, PlainJson::Members<Key, N>>;

template <class V> Uuid uuid(V e, std::string_view key) {
    // Works for both value kinds through the `utf8` overloads. In the plain path, the `JsonError`
    // thrown here is caught by `Impl::record`, which then reads the document again from the tree.
    const auto id = Uuid::fromString(utf8(e, key));
    if (!id)
        unreadable(key, "not an identifier");
    return *id;
}

// Reads records from a parsed document. `key` arguments name where a value sits in its parent (empty
// at the top), so that a failure says where the document is wrong.
class Decoder {
public:
    // `sharedAlgorithm` keeps the last scheduling-rules tag read, so that reviews share one string.
    Decoder(JsonForm form, QString* sharedAlgorithm) : m_form(form), m_sharedAlgorithm(sharedAlgorithm) {}

    // The library as a whole is read by RecordJsonDecoder::Impl, record by record.
    template <class T> T read(element e, std::string_view where = {}) const {
        // Chosen at compile time by the record type; each branch starts reading at `e` with
        // `where` as the name used in messages.
        if constexpr (std::is_same_v<T, Deck>)
            return deck(e, where);
        else if constexpr (std::is_same_v<T, Note>)
            return note(e, where);
        else if constexpr (std::is_same_v<T, MemoryState>)
            return memory(e, where);
        else if constexpr (std::is_same_v<T, Flashcard>)
            return card(e, where);
        else if constexpr (std::is_same_v<T, ReviewEvent>)
            return review(e, where);
        else if constexpr (std::is_same_v<T, StudyPreferences>)
            return preferences(e, where);
        else if constexpr (std::is_same_v<T, RichTextDocument>)
            return document(e, where);
        else if constexpr (std::is_same_v<T, RichTextRun>)
            return run(e, where);
        else if constexpr (std::is_same_v<T, Uuid>)
            return ::uuid(e, where);
    }

    /// The records with a plain form: flat ones, read by the million.
    template <class T>
    static constexpr bool kReadsPlain =
        std::is_same_v<T, MemoryState> || std::is_same_v<T, Flashcard> || std::is_same_v<T, ReviewEvent>;

    /// Reads a record in plain form; throws PlainJson::Declined (or JsonError) where it cannot.
    template <class T> T readPlain(QByteArrayView json) const {
        // The whole of `json` is taken as one value, and `where` stays empty. Only the three
        // `kReadsPlain` types reach this, since `Impl::record` guards the call.
        const PlainJson::Value document = PlainJson::document(json);
        if constexpr (std::is_same_v<T, MemoryState>)
            return memory(document);
        else if constexpr (std::is_same_v<T, Flashcard>)
            return card(document);
        else
            return review(document);
    }

private:
    // Typed access to the members of a record.
    template <class M, class K> static QString text(const M& m, K key) { return ::text(m.required(key), m.name(key)); }
    // A missing or null member gives no text; any other value must be a string.
    template <class M, class K> static std::optional<QString> optionalText(const M& m, K key) {
        if (const auto e = m.optional(key))
            return ::text(*e, m.name(key));
        return std::nullopt;
    }
    template <class M, class K> static double number(const M& m, K key) {
        return ::number(m.required(key), m.name(key));
    }
    template <class M, class K> static std::int64_t integer(const M& m, K key) {
        return ::integer(m.required(key), m.name(key));
    }
    template <class M, class K> static bool boolean(const M& m, K key) {
        return ::boolean(m.required(key), m.name(key));
    }
    template <class M, class K> static Uuid uuid(const M& m, K key) { return ::uuid(m.required(key), m.name(key)); }
    // Looks up the member and converts it with the form of this decoder.
    template <class M, class K> Instant time(const M& m, K key) const { return time(m.required(key), m.name(key)); }
    template <class M, class K> std::optional<Instant> optionalTime(const M& m, K key) const {
        if (const auto e = m.optional(key))
            return time(*e, m.name(key));
        return std::nullopt;
    }
    template <class M, class K, class R>
    QList<R> list(const M& m, K key, R (Decoder::*readOne)(element, std::string_view) const) const {
        const array elements = asArray(m.required(key), m.name(key));
        QList<R> records;
        // simdjson's array size is the element count, so the list is allocated once.
        records.reserve(qsizetype(elements.size()));
        for (const element e : elements)
            records.append((this->*readOne)(e, m.name(key)));
        return records;
    }

    template <class V> Instant time(V e, std::string_view key) const {
        const double d = ::number(e, key);
        // The same choice of unit as `Encoder::time`; any finite or non-finite number is passed on
        // to `Instant` unchanged.
        return m_form == JsonForm::database ? Instant::fromReferenceSeconds(d) : Instant::fromUnixMilliseconds(d);
    }

    // Rich text is only ever read from the tree, so unknown keys are skipped here rather than
    // declined.
    RichTextRun run(element e, std::string_view where = {}) const {
        enum class K { text, bold, italic, underline, style, alignment, link, imageID, latex };
        static constexpr std::array<std::string_view, 9> kNames{"text",      "bold", "italic",  "underline", "style",
                                                                "alignment", "link", "imageID", "latex"};
        const Members<K, 9> m(e, where, kNames);
        RichTextRun run{.text = text(m, K::text),
                        .bold = boolean(m, K::bold),
                        .italic = boolean(m, K::italic),
                        .underline = boolean(m, K::underline)};
        // The style word must be one that `richTextStyleFromRawValue` knows; otherwise the read
        // fails under "style".
        if (const std::optional<RichTextStyle> style =
                richTextStyleFromRawValue(utf8(m.required(K::style), m.name(K::style))))
            run.style = *style;
        else
            unreadable(m.name(K::style), "unknown style");
        // Only the three words `alignmentText` writes are accepted; for example, "left" fails as
        // an unknown alignment.
        const std::string_view alignment = utf8(m.required(K::alignment), m.name(K::alignment));
        if (alignment == "leading")
            run.alignment = RichTextAlignment::leading;
        else if (alignment == "center")
            run.alignment = RichTextAlignment::center;
        else if (alignment == "trailing")
            run.alignment = RichTextAlignment::trailing;
        else
            unreadable(m.name(K::alignment), "unknown alignment");
        run.link = optionalText(m, K::link);
        run.imageID = optionalText(m, K::imageID);
        run.latex = optionalText(m, K::latex);
        return run;
    }

    RichTextDocument document(element e, std::string_view where = {}) const {
        enum class K { runs };
        static constexpr std::array<std::string_view, 1> kNames{"runs"};
        const Members<K, 1> m(e, where, kNames);
        return RichTextDocument{list(m, K::runs, &Decoder::run)};
    }

    Deck deck(element e, std::string_view where = {}) const {
        enum class K { id, name, subtitle, symbol, colorHex, createdAt, updatedAt };
        static constexpr std::array<std::string_view, 7> kNames{"id",       "name",      "subtitle", "symbol",
                                                                "colorHex", "createdAt", "updatedAt"};
        const Members<K, 7> m(e, where, kNames);
        // The members of a braced initialiser are evaluated in order, so when several are missing
        // the error names the first in this order, "id" before "name".
        return Deck{
            .id = uuid(m, K::id),
            .name = text(m, K::name),
            .subtitle = text(m, K::subtitle),
            .symbol = text(m, K::symbol),
            .colorHex = text(m, K::colorHex),
            .createdAt = time(m, K::createdAt),
            .updatedAt = time(m, K::updatedAt),
        };
    }

    Note note(element e, std::string_view where = {}) const {
        enum class K {
            id,
            deckID,
            kind,
            front,
            back,
            tags,
            imageID,
            frontDocument,
            backDocument,
            createdAt,
            updatedAt
        };
        static constexpr std::array<std::string_view, 11> kNames{
            "id",      "deckID",        "kind",         "front",     "back",     "tags",
            "imageID", "frontDocument", "backDocument", "createdAt", "updatedAt"};
        const Members<K, 11> m(e, where, kNames);
        // The id and deck id come first, so a note with a bad id fails before its kind or its text
        // is looked at.
        Note note{.id = uuid(m, K::id), .deckID = uuid(m, K::deckID)};
        const std::optional<NoteKind> kind = noteKindFromRawValue(utf8(m.required(K::kind), m.name(K::kind)));
        if (!kind)
            unreadable(m.name(K::kind), "unknown note kind");
        note.kind = *kind;
        note.front = text(m, K::front);
        note.back = text(m, K::back);
        // "tags" must be an array of strings; a bad element is reported under "tags" with no
        // index.
        const array tags = asArray(m.required(K::tags), m.name(K::tags));
        note.tags.reserve(qsizetype(tags.size()));
        for (const element tag : tags)
            note.tags.append(::text(tag, m.name(K::tags)));
        note.imageID = optionalText(m, K::imageID);
        // A missing or null document leaves the optional empty; any other value must be an object
        // with "runs".
        if (const auto front = m.optional(K::frontDocument))
            note.frontDocument = document(*front, m.name(K::frontDocument));
        if (const auto back = m.optional(K::backDocument))
            note.backDocument = document(*back, m.name(K::backDocument));
        note.createdAt = time(m, K::createdAt);
        note.updatedAt = time(m, K::updatedAt);
        return note;
    }

    // `V` is either a simdjson element or a plain value, and `MembersOf` gives the matching
    // reader, so the same checks run in both paths.
    template <class V> MemoryState memory(V e, std::string_view where = {}) const {
        enum class K {
            due,
            stability,
            difficulty,
            elapsedDays,
            scheduledDays,
            learningSteps,
            reps,
            lapses,
            stage,
            lastReview
        };
        static constexpr std::array<std::string_view, 10> kNames{
            "due",           "stability", "difficulty", "elapsedDays", "scheduledDays",
            "learningSteps", "reps",      "lapses",     "stage",       "lastReview"};
        const MembersOf<V, K, 10> m(e, where, kNames);
        // Evaluated in order, so "due" is checked before "stability" and the rest.
        MemoryState state{
            .due = time(m, K::due),
            .stability = number(m, K::stability),
            .difficulty = number(m, K::difficulty),
            .elapsedDays = number(m, K::elapsedDays),
            .scheduledDays = number(m, K::scheduledDays),
            .learningSteps = integer(m, K::learningSteps),
            .reps = integer(m, K::reps),
            .lapses = integer(m, K::lapses),
        };
        // The integer is read first, so a fraction fails as "not an exact 64-bit integer" before
        // the range 0 to 3 is checked.
        const auto stage = memoryStageFromRawValue(integer(m, K::stage));
        if (!stage)
            unreadable(m.name(K::stage), "outside 0 to 3");
        state.stage = *stage;
        // A missing or null "lastReview" gives no time.
        state.lastReview = optionalTime(m, K::lastReview);
        return state;
    }

    template <class V> Flashcard card(V e, std::string_view where = {}) const {
        enum class K { id, noteID, deckID, ordinal, memory, isSuspended };
        static constexpr std::array<std::string_view, 6> kNames{"id",      "noteID", "deckID",
                                                                "ordinal", "memory", "isSuspended"};
        const MembersOf<V, K, 6> m(e, where, kNames);
        return Flashcard{
            .id = uuid(m, K::id),
            .noteID = uuid(m, K::noteID),
            .deckID = uuid(m, K::deckID),
            .ordinal = integer(m, K::ordinal),
            .memory = memory(m.required(K::memory), m.name(K::memory)),
            .isSuspended = boolean(m, K::isSuspended),
        };
    }

    template <class V> ReviewEvent review(V e, std::string_view where = {}) const {
        enum class K { id, cardID, reviewedAt, rating, before, after, algorithm, retention, undoneAt };
        static constexpr std::array<std::string_view, 9> kNames{"id",    "cardID",    "reviewedAt", "rating",  "before",
                                                                "after", "algorithm", "retention",  "undoneAt"};
        const MembersOf<V, K, 9> m(e, where, kNames);
        ReviewEvent review{.id = uuid(m, K::id), .cardID = uuid(m, K::cardID), .reviewedAt = time(m, K::reviewedAt)};
        // As with the stage, a non-integer fails before the range 1 to 4 is checked.
        const auto rating = reviewRatingFromRawValue(integer(m, K::rating));
        if (!rating)
            unreadable(m.name(K::rating), "outside 1 to 4");
        review.rating = *rating;
        review.before = memory(m.required(K::before), m.name(K::before));
        review.after = memory(m.required(K::after), m.name(K::after));
        // Read as raw bytes so that a repeated tag can be matched without decoding it again.
        review.algorithm = algorithm(utf8(m.required(K::algorithm), m.name(K::algorithm)));
        review.retention = number(m, K::retention);
        review.undoneAt = optionalTime(m, K::undoneAt);
        return review;
    }

    // Returns the stored string when the bytes equal it, compared as Latin-1, so that reviews with
    // the same tag share one buffer through Qt's implicit sharing. Otherwise it decodes the bytes
    // and stores the result, so the store always holds the last tag read, and two tags that
    // alternate are each decoded anew.
    QString algorithm(std::string_view bytes) const {
        // Every review carries the same short tag; a million copies of it would cost tens of MB.
        if (m_sharedAlgorithm) {
            const QString& shared = *m_sharedAlgorithm;
            // The size test comes first, so the Latin-1 view covers exactly `bytes` and never
            // reads past it.
            if (qsizetype(bytes.size()) == shared.size() && QLatin1StringView(bytes.data(), shared.size()) == shared)
                return shared;
        }
        QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        if (m_sharedAlgorithm)
            *m_sharedAlgorithm = text;
        return text;
    }

    StudyPreferences preferences(element e, std::string_view where = {}) const {
        enum class K { dailyNewLimit, desiredRetention };
        static constexpr std::array<std::string_view, 2> kNames{"dailyNewLimit", "desiredRetention"};
        const Members<K, 2> m(e, where, kNames);
        return StudyPreferences{
            .dailyNewLimit = integer(m, K::dailyNewLimit),
            .desiredRetention = number(m, K::desiredRetention),
        };
    }

    // Decides the unit of every time read, as in `Encoder::time`.
    JsonForm m_form;
    // May be null, in which case no tag is shared; when it is set, `Impl` owns the string.
    QString* m_sharedAlgorithm;
};

} // namespace

// ---------------------------------------------------------------------------------------------------

struct RecordJsonDecoder::Impl {
    // Reused for each parse; the elements it gives stay valid only until the next parse, so every
    // record is read to the end before the next document is parsed.
    simdjson::dom::parser parser;
    // The parser reads up to SIMDJSON_PADDING bytes past the end; a buffer of our own, reused from call
    // to call, saves the parser's allocation of a padded copy for each document.
    std::unique_ptr<char[]> buffer;
    // The size of `buffer` in bytes, always enough for the last document plus SIMDJSON_PADDING.
    std::size_t capacity = 0;
    QString sharedAlgorithm;

    element parse(QByteArrayView json) {
        const std::size_t size = std::size_t(json.size());
        // Grows to at least twice the old size. For example, a capacity of 100 that needs 150
        // becomes 200, so a run of growing documents reallocates only a few times.
        if (capacity < size + simdjson::SIMDJSON_PADDING) {
            capacity = std::max(size + simdjson::SIMDJSON_PADDING, capacity * 2);
            buffer = std::make_unique_for_overwrite<char[]>(capacity);
        }
        // Skipped for an empty document, whose data may be null.
        if (size > 0)
            std::memcpy(buffer.get(), json.data(), size);
        // The padding is zeroed on every call, because the bytes past `size` may hold the end of a
        // longer earlier document.
        std::memset(buffer.get() + size, 0, simdjson::SIMDJSON_PADDING);
        element root;
        // The false argument tells simdjson that the buffer is already padded, so it must not copy
        // it. A syntax error is reported with an empty key as "invalid JSON: " followed by
        // simdjson's own message.
        if (const auto error = parser.parse(buffer.get(), size, false).get(root); error != simdjson::SUCCESS)
            unreadable({}, std::string("invalid JSON: ") + simdjson::error_message(error));
        return root;
    }

    template <JsonRecord T> T decode(QByteArrayView json, JsonForm form) {
        // Both paths get the decoder's own shared tag, so sharing carries on across calls on the
        // same decoder.
        if constexpr (std::is_same_v<T, LibrarySnapshot>)
            return snapshot(json, Decoder(form, &sharedAlgorithm));
        else
            return record<T>(json, Decoder(form, &sharedAlgorithm));
    }

    // One record: in plain form when it is written so, else through the parse tree, which also gives
    // the failure of a record that is unreadable.
    template <class T> T record(QByteArrayView json, const Decoder& decoder, std::string_view where = {}) {
        // A `Declined` or `JsonError` from the plain path is discarded, and the document is read
        // again from the tree; the caller sees the tree's result or its error.
        if constexpr (Decoder::kReadsPlain<T>) {
            try {
                return decoder.readPlain<T>(json);
            } catch (const PlainJson::Declined&) {
            } catch (const JsonError&) {
            }
        }
        return decoder.read<T>(parse(json), where);
    }

    // A library of a million reviews would take a parsed tree several times the size of its text:
    // it is read one record at a time instead, each record parsed on its own, so that memory holds
    // little more than the text and the records read from it. The result and the checks are those of
    // reading the whole document at once.
    LibrarySnapshot snapshot(QByteArrayView json, const Decoder& decoder) {
        // Bit `key` of `seen` marks a member already read; `keyCount` stands for a name not in the
        // list.
        enum Key : unsigned { libraryID, decks, notes, cards, reviews, preferences, keyCount };
        static constexpr std::array<std::string_view, keyCount> kNames{"libraryID", "decks",   "notes",
                                                                       "cards",     "reviews", "preferences"};
        LibrarySnapshot snapshot;
        std::uint32_t seen = 0;
        JsonSpans spans(json);
        forEachMember(spans, [&](const std::string& name) {
            // The index of the name in `kNames`, or `keyCount` when it is not there.
            const auto key = unsigned(std::find(kNames.begin(), kNames.end(), name) - kNames.begin());
            // The skipped value is still parsed by `skipValue`, so a malformed unknown or repeated
            // member fails here just as it would in a reading of the whole document.
            if (key == keyCount || (seen & (1u << key))) { // unknown, or a repeated key: the first counts
                skipValue(spans);
                return;
            }
            seen |= 1u << key;
            switch (Key(key)) {
            case libraryID:
                // The identifier is a bare string, parsed on its own and read as a Uuid.
                snapshot.libraryID = decoder.read<Uuid>(parse(spans.value()), kNames[key]);
                break;
            case decks:
                readList(spans, decoder, snapshot.decks, kNames[key]);
                break;
            case notes:
                readList(spans, decoder, snapshot.notes, kNames[key]);
                break;
            case cards:
                readList(spans, decoder, snapshot.cards, kNames[key]);
                break;
            case reviews:
                readList(spans, decoder, snapshot.reviews, kNames[key]);
                break;
            case preferences:
                snapshot.preferences = decoder.read<StudyPreferences>(parse(spans.value()), kNames[key]);
                break;
            case keyCount:
                break;
            }
        });
        // Called after `forEachMember` has taken the closing brace; `JsonSpans` decides what may
        // follow the object.
        spans.expectEnd();
        // Checked only after the whole text has been read, so a syntax error anywhere is reported
        // before a missing key, and missing keys are reported in the order of `kNames`,
        // "libraryID" first.
        for (unsigned key = 0; key < keyCount; ++key)
            if (!(seen & (1u << key)))
                unreadable(kNames[key], "missing");
        return snapshot;
    }

    template <class T>
    void readList(JsonSpans& spans, const Decoder& decoder, QList<T>& records, std::string_view key) {
        // Each element is cut out and parsed alone through `record`, so cards and reviews try the
        // plain reader first; a failure is reported under the list's name.
        forEachElement(spans, [&] { records.append(record<T>(spans.value(), decoder, key)); });
    }

    // Checks the value that comes next, whose content is not needed: a large array or object is parsed
    // one element or member at a time.
    void skipValue(JsonSpans& spans) {
        // A copy peeks at the first token without moving `spans`; the value itself is then read
        // through `spans`.
        JsonSpans ahead = spans;
        if (ahead.consume('['))
            forEachElement(spans, [&] { parse(spans.value()); });
        else if (ahead.consume('{'))
            forEachMember(spans, [&](const std::string&) { parse(spans.value()); });
        else
            parse(spans.value());
    }

    // Calls `each()` once for every element of the array that comes next; `each` steps over it.
    template <class F> static void forEachElement(JsonSpans& spans, F&& each) {
        // An empty array returns right after its closing bracket. Otherwise `each` runs once per
        // comma-separated element and must consume the element itself.
        spans.expect('[');
        if (spans.consume(']'))
            return;
        do
            each();
        while (spans.consume(','));
        spans.expect(']');
    }

    // Calls `each(key)` once for every member of the object that comes next, with `spans` at its value;
    // `each` steps over the value.
    template <class F> void forEachMember(JsonSpans& spans, F&& each) {
        // Works like `forEachElement` for objects, with the key read before `each` is called.
        spans.expect('{');
        if (spans.consume('}'))
            return;
        do {
            // The key is parsed as a JSON document of its own, so its escapes are decoded and a
            // non-string fails under "key". It is copied into a std::string because the view
            // points into the parser's memory, which the next parse reuses.
            const std::string key(utf8(parse(spans.value()), "key"));
            spans.expect(':');
            each(key);
        } while (spans.consume(','));
        spans.expect('}');
    }
};

// The destructor and the moves are defined here, where `Impl` is a complete type.
RecordJsonDecoder::RecordJsonDecoder() : d(std::make_unique<Impl>()) {}
RecordJsonDecoder::~RecordJsonDecoder() = default;
RecordJsonDecoder::RecordJsonDecoder(RecordJsonDecoder&&) noexcept = default;
RecordJsonDecoder& RecordJsonDecoder::operator=(RecordJsonDecoder&&) noexcept = default;

template <JsonRecord T> T RecordJsonDecoder::decode(QByteArrayView json, JsonForm form) {
    // Each call gets a new `Decoder` over the same parser and buffer.
    return d->decode<T>(json, form);
}

// Documents of at most 1 MiB (1048576 bytes) use the thread's decoder, whose parser and buffer
// stay allocated for the thread's life, sized by the documents it has read. A larger one gets a
// fresh decoder that is freed on return.
template <JsonRecord T> T RecordJson::decode(QByteArrayView json, JsonForm form) {
    // Small documents (payloads, clipboard) reuse one decoder per thread; a large one (a package's
    // library) gets its own so that its memory is given back afterwards.
    constexpr qsizetype kReusedUpTo = 1 << 20;
    if (json.size() > kReusedUpTo)
        return RecordJsonDecoder().decode<T>(json, form);
    thread_local RecordJsonDecoder decoder;
    return decoder.decode<T>(json, form);
}

// Instantiates both `decode` templates and defines `encode` for each record type, so other files
// can decode only the types listed here.
#define QUENDA_INSTANTIATE_RECORD_JSON(T)                                                                              \
    template T RecordJsonDecoder::decode<T>(QByteArrayView, JsonForm);                                                 \
    template T RecordJson::decode<T>(QByteArrayView, JsonForm);                                                        \
    QByteArray RecordJson::encode(const T& record, JsonForm form) {                                                    \
        return encodeRecord(record, form);                                                                             \
    }

QUENDA_INSTANTIATE_RECORD_JSON(Deck)
QUENDA_INSTANTIATE_RECORD_JSON(Note)
QUENDA_INSTANTIATE_RECORD_JSON(MemoryState)
QUENDA_INSTANTIATE_RECORD_JSON(Flashcard)
QUENDA_INSTANTIATE_RECORD_JSON(ReviewEvent)
QUENDA_INSTANTIATE_RECORD_JSON(StudyPreferences)
QUENDA_INSTANTIATE_RECORD_JSON(LibrarySnapshot)
QUENDA_INSTANTIATE_RECORD_JSON(RichTextDocument)
QUENDA_INSTANTIATE_RECORD_JSON(RichTextRun)
#undef QUENDA_INSTANTIATE_RECORD_JSON

template Uuid RecordJsonDecoder::decode<Uuid>(QByteArrayView, JsonForm);
// Uuid is instantiated apart from the macro because its `encode` is written out below.
template Uuid RecordJson::decode<Uuid>(QByteArrayView, JsonForm);

// A bare string holds no time, so the form is ignored and the writer keeps its default key order.
QByteArray RecordJson::encode(const Uuid& id, JsonForm) {
    JsonWriter writer;
    writer.uuid(id);
    return writer.take();
}

// The `write` functions add to whatever the caller is writing with its own writer, in the caller's
// key order.
void RecordJson::write(JsonWriter& writer, const Deck& deck, JsonForm form) {
    Encoder(writer, form).record(deck);
}
// Writes the deck's members without braces; the caller must already have begun an object.
void RecordJson::writeMembers(JsonWriter& writer, const Deck& deck, JsonForm form) {
    Encoder(writer, form).members(deck);
}
void RecordJson::write(JsonWriter& writer, const Note& note, JsonForm form) {
    Encoder(writer, form).record(note);
}
void RecordJson::write(JsonWriter& writer, const MemoryState& state, JsonForm form) {
    Encoder(writer, form).record(state);
}
void RecordJson::write(JsonWriter& writer, const Flashcard& card, JsonForm form) {
    Encoder(writer, form).record(card);
}
void RecordJson::write(JsonWriter& writer, const ReviewEvent& review, JsonForm form) {
    Encoder(writer, form).record(review);
}
void RecordJson::write(JsonWriter& writer, const StudyPreferences& preferences, JsonForm form) {
    Encoder(writer, form).record(preferences);
}
void RecordJson::write(JsonWriter& writer, const LibrarySnapshot& snapshot, JsonForm form) {
    Encoder(writer, form).record(snapshot);
}
void RecordJson::write(JsonWriter& writer, const RichTextDocument& document, JsonForm form) {
    Encoder(writer, form).record(document);
}
void RecordJson::write(JsonWriter& writer, const RichTextRun& run, JsonForm form) {
    Encoder(writer, form).record(run);
}
void RecordJson::write(JsonWriter& writer, Instant time, JsonForm form) {
    // The same unit choice as `Encoder::time`, written as a bare value with no key.
    const double value = form == JsonForm::database ? time.referenceSeconds() : time.unixMilliseconds();
    writer.number(value);
}

#pragma once

#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

/// Reads JSON written the plain way Quenda's own writer writes it, straight from its bytes: no
/// whitespace, strings of printable ASCII without escapes, numbers in JSON's grammar with at most 18
/// integer digits when they have neither fraction nor exponent. A start reads a million review payloads;
/// building a parse tree for each one costs more than all the rest of the load.
///
/// Anything else (whitespace, an escape, a non-ASCII byte, an unknown or repeated key, a literal or
/// number it is unsure of, a fault) throws `Declined`. The caller then reads the document with a full
/// JSON parser, which decides. For every document it does not decline, the values it gives are those a
/// full parser gives: numbers are rounded correctly, integers are exact, and `-0` without a fraction is
/// declined because parsers differ on whether it is an integer.
namespace PlainJson {

/// The reader gave up on a document; read it with a full parser.
struct Declined {};

/// One value: its text from its first to its last byte, e.g. `"ABC"`, `12.5`, `{"a":1}`, `null`.
struct Value {
    std::string_view text;

    bool isNull() const { return text == "null"; }
};

/// The whole of `json` as one value; the members of an object are found by `Members`.
inline Value document(QByteArrayView json) {
    return Value{std::string_view(json.data(), std::size_t(json.size()))};
}

/// The content of a string, without its quotes. Declined for anything but a string.
std::string_view string(Value value);
/// A number; an integer is converted exactly as a full parser converts it. Declined for anything but
/// a number.
double number(Value value);
/// A number without fraction or exponent. Declined for anything else.
std::int64_t integer(Value value);
/// `true` or `false`. Declined for anything else.
bool boolean(Value value);

/// Steps over the value at `p` and gives the position after it. Only its extent is found: a string
/// ends at the next quote (its characters are checked), an object at the next closing brace (records
/// nest no deeper than one object without braces in its strings), a number or literal at the next comma
/// or closing brace. Reading the value checks it, and a document is only taken when every
/// value in it has been read. Declined when `end` comes first.
const char* skip(const char* p, const char* end);

/// `"name":` as two words and the masks of the bytes it fills, for comparing a key in two loads.
struct KeyPattern {
    std::uint64_t words[2];
    std::uint64_t masks[2];
    std::size_t length; ///< the name's length plus 3
};

/// Throws std::length_error for a name longer than 13 bytes, which two words cannot hold (no record
/// has one): a shortened pattern would match other keys.
constexpr KeyPattern keyPattern(std::string_view name) {
    if (name.size() > 13)
        throw std::length_error("a key of a plain record is longer than 13 bytes");
    KeyPattern pattern{};
    pattern.length = name.size() + 3;
    for (std::size_t i = 0; i < pattern.length; ++i) {
        const char c = i == 0 || i == pattern.length - 2 ? '"' : i == pattern.length - 1 ? ':' : name[i - 1];
        pattern.words[i / 8] |= std::uint64_t(static_cast<unsigned char>(c)) << (8 * (i % 8));
        pattern.masks[i / 8] |= std::uint64_t(0xFF) << (8 * (i % 8));
    }
    return pattern;
}

/// Whether the key of `pattern` starts at `p`.
inline bool startsWithKey(const char* p, const char* end, const KeyPattern& pattern) {
    if (std::size_t(end - p) < 16) {
        if (std::size_t(end - p) < pattern.length)
            return false;
        std::uint64_t words[2] = {0, 0};
        std::memcpy(words, p, std::size_t(end - p));
        return (words[0] & pattern.masks[0]) == pattern.words[0] && (words[1] & pattern.masks[1]) == pattern.words[1];
    }
    std::uint64_t words[2];
    std::memcpy(words, p, 16);
    return (words[0] & pattern.masks[0]) == pattern.words[0] && (words[1] & pattern.masks[1]) == pattern.words[1];
}

/// The members of one object that a record reads, in one pass over it. `Key` is an enumeration of the
/// record's keys, in the order of `names` (one list of names per `Key`). An unknown or repeated key is
/// declined, so that every value of a document read to the end has been read and checked by its record.
template <class Key, std::size_t N> class Members {
public:
    Members(Value object, std::string_view /*where*/, const std::array<std::string_view, N>& names) {
        static_assert(N <= 32);
        static const std::array<KeyPattern, N> patterns = [&names] {
            std::array<KeyPattern, N> built{};
            for (std::size_t i = 0; i < N; ++i)
                built[i] = keyPattern(names[i]);
            return built;
        }();
        const char* p = object.text.data();
        const char* const end = p + object.text.size();
        if (p == end || *p != '{')
            throw Declined{};
        ++p;
        if (p != end && *p == '}') {
            if (p + 1 != end)
                throw Declined{};
            return;
        }
        // Our writer puts the keys in a fixed order, so the key after the last match is tried first.
        std::size_t next = 0;
        for (;;) {
            std::size_t tried = 0;
            while (tried < N && !startsWithKey(p, end, patterns[next])) {
                next = next + 1 == N ? 0 : next + 1;
                ++tried;
            }
            if (tried == N || (m_seen & (1u << next)))
                throw Declined{};
            const char* const value = p + patterns[next].length;
            const char* const valueEnd = skip(value, end);
            m_values[next] = Span{value, std::size_t(valueEnd - value)};
            m_seen |= 1u << next;
            if (valueEnd == end)
                throw Declined{};
            p = valueEnd + 1;
            if (*valueEnd == '}') {
                if (p != end)
                    throw Declined{};
                return;
            }
            if (*valueEnd != ',')
                throw Declined{};
        }
    }

    std::string_view name(Key) const { return {}; }

    /// Declined when missing or null (a full parser then says which).
    Value required(Key key) const {
        const std::optional<Value> value = optional(key);
        if (!value)
            throw Declined{};
        return *value;
    }

    /// Missing and null both read as absent.
    std::optional<Value> optional(Key key) const {
        const std::size_t i = std::size_t(key);
        if (!(m_seen & (1u << i)))
            return std::nullopt;
        const Value value{std::string_view(m_values[i].data, m_values[i].size)};
        if (value.isNull())
            return std::nullopt;
        return value;
    }

private:
    // Left uninitialised: only the slots `m_seen` marks are read.
    struct Span {
        const char* data;
        std::size_t size;
    };
    Span m_values[N];
    std::uint32_t m_seen = 0;
};

} // namespace PlainJson

/*
 * Steps through a JSON text held as a view, keeping one byte position, and hands back the raw
 * bytes of each value without parsing them. consume and expect step over punctuation, value finds
 * where the next value ends by matching quotes and brackets, and expectEnd checks that only
 * whitespace remains. Every failure throws JsonError::unreadable with the byte offset where it was
 * noticed.
 */
#include "core/JsonSpans.h"

#include "core/JsonError.h"

#include <cstring>
#include <string>

namespace {

bool isWhitespace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

[[noreturn]] void malformed(std::string problem, qsizetype position) {
    throw JsonError::unreadable(problem + " at byte " + std::to_string(position));
}

} // namespace

void JsonSpans::skipWhitespace() {
    while (m_position < m_json.size() && isWhitespace(m_json[m_position]))
        ++m_position;
}

bool JsonSpans::consume(char c) {
    skipWhitespace();
    if (m_position < m_json.size() && m_json[m_position] == c) {
        ++m_position;
        return true;
    }
    return false;
}

void JsonSpans::expect(char c) {
    if (!consume(c))
        malformed(std::string("expected '") + c + "'", m_position);
}

void JsonSpans::expectEnd() {
    skipWhitespace();
    if (m_position != m_json.size())
        malformed("trailing bytes", m_position);
}

// Returns the index just past the closing quote of the string whose opening quote is at `opening`.
// Example: for "a\"b" at 0, the first quote is found at 3, a backslash precedes it at 2, so the
// search resumes at 4 and stops at the quote at 5, returning 6.
qsizetype JsonSpans::endOfString(qsizetype opening) const {
    const char* data = m_json.data();
    const qsizetype size = m_json.size();
    qsizetype i = opening + 1;
    qsizetype quote = -1;
    for (;;) {
        // The first quote not escaped by a backslash ends the string; escapes are left to the parser.
        if (quote < i) {
            const void* found = std::memchr(data + i, '"', std::size_t(size - i));
            if (!found)
                malformed("unterminated string", opening);
            quote = static_cast<const char*>(found) - data;
        }
        // Only backslashes before the current quote matter; each skips itself and the byte it
        // escapes, so an escaped quote or an escaped backslash is stepped over whole.
        const void* backslash = std::memchr(data + i, '\\', std::size_t(quote - i));
        if (!backslash)
            return quote + 1;
        i = static_cast<const char*>(backslash) - data + 2;
    }
}

QByteArrayView JsonSpans::value() {
    skipWhitespace();
    const qsizetype start = m_position;
    const qsizetype size = m_json.size();
    if (start == size)
        malformed("expected a value", start);
    const char first = m_json[start];
    if (first == '"') {
        m_position = endOfString(start);
    } else if (first == '{' || first == '[') {
        // Counts opening and closing brackets alike, without checking that they pair up; strings
        // are skipped whole so brackets inside them do not count. Example: for [{}] depth goes 1,
        // 2, 1, 0 and the span ends after the last ].
        qsizetype depth = 0;
        qsizetype i = start;
        do {
            // Reaching the end with depth still above zero means a bracket was never closed.
            if (i == size)
                malformed("unterminated object or array", start);
            const char c = m_json[i];
            if (c == '"') {
                i = endOfString(i);
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if (c == '}' || c == ']')
                --depth;
            ++i;
        } while (depth > 0);
        m_position = i;
    } else {
        // A bare word or number runs up to whitespace or the next structural character; its
        // spelling is left to the caller's parser.
        qsizetype i = start;
        while (i < size && !isWhitespace(m_json[i]) && m_json[i] != ',' && m_json[i] != '}' && m_json[i] != ']' &&
               m_json[i] != ':')
            ++i;
        // A value that starts with a comma, colon or closing bracket has length zero here.
        if (i == start)
            malformed("expected a value", start);
        m_position = i;
    }
    return m_json.sliced(start, m_position - start);
}

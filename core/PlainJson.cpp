#include "core/PlainJson.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace PlainJson {
namespace {

constexpr int kMaxDigits = 18; // every integer of this many digits is a 64-bit integer

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number as its grammar splits it, checked over the whole text: the sign, the integer digits, and
// the decimal significand of all its digits with the count of those after the point (while it has at
// most 19 digits).
struct NumberText {
    bool negative = false;
    std::string_view integerDigits;
    bool integral = true; ///< neither fraction nor exponent
    bool hasExponent = false;
    std::uint64_t significand = 0;
    int digitCount = 0;
    int fractionDigits = 0;
};

NumberText numberText(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    NumberText number;
    auto digit = [&](char c) {
        if (++number.digitCount <= 19)
            number.significand = number.significand * 10 + std::uint64_t(c - '0');
    };
    if (p != end && *p == '-') {
        number.negative = true;
        ++p;
    }
    const char* const digits = p;
    if (p != end && *p == '0')
        digit(*p++);
    else
        while (p != end && isDigit(*p))
            digit(*p++);
    if (p == digits)
        throw Declined{};
    number.integerDigits = std::string_view(digits, std::size_t(p - digits));
    if (p != end && *p == '.') {
        number.integral = false;
        const char* const fraction = ++p;
        while (p != end && isDigit(*p))
            digit(*p++);
        if (p == fraction)
            throw Declined{};
        number.fractionDigits = int(p - fraction);
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        number.integral = false;
        number.hasExponent = true;
        ++p;
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        const char* const exponent = p;
        while (p != end && isDigit(*p))
            ++p;
        if (p == exponent)
            throw Declined{};
    }
    if (p != end)
        throw Declined{};
    return number;
}

std::int64_t integerValue(const NumberText& number) {
    // "-0" is left to the full parser: some read it as the integer 0, others as the float -0.0.
    if (!number.integral || number.digitCount > kMaxDigits || (number.negative && number.integerDigits == "0"))
        throw Declined{};
    const auto value = std::int64_t(number.significand);
    return number.negative ? -value : value;
}

} // namespace

std::string_view string(Value value) {
    const std::string_view text = value.text;
    if (text.size() < 2 || text.front() != '"')
        throw Declined{};
    return text.substr(1, text.size() - 2);
}

double number(Value value) {
    const NumberText number = numberText(value.text);
    if (number.integral)
        return static_cast<double>(integerValue(number));
    // Both operands exact, so the quotient is the correctly rounded value (Clinger's fast path): that
    // is how every time and stability our writer writes is read.
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t kExactSignificands = std::uint64_t(1) << 53;
    if (!number.hasExponent && number.digitCount <= 19 && number.significand <= kExactSignificands &&
        number.fractionDigits <= 22) {
        const double magnitude = static_cast<double>(number.significand) / kPowersOfTen[number.fractionDigits];
        return number.negative ? -magnitude : magnitude;
    }
    double result;
    const char* const end = value.text.data() + value.text.size();
    const auto [stop, error] = std::from_chars(value.text.data(), end, result);
    if (error != std::errc() || stop != end || !std::isfinite(result))
        throw Declined{};
    return result;
}

std::int64_t integer(Value value) {
    return integerValue(numberText(value.text));
}

bool boolean(Value value) {
    if (value.text == "true")
        return true;
    if (value.text == "false")
        return false;
    throw Declined{};
}

const char* skip(const char* p, const char* end) {
    if (p == end)
        throw Declined{};
    if (*p == '"') {
        // No escapes are taken, so the next quote ends the string; what lies before it is checked on the way.
        ++p;
#ifdef __SSE2__
        while (end - p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const auto quotes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))));
            // Signed bytes below 0x20 are the control characters and everything from 0x80.
            const auto faults = unsigned(_mm_movemask_epi8(_mm_or_si128(
                _mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F))),
                _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')))));
            if (quotes) {
                const unsigned before = (quotes & -quotes) - 1; // the bytes before the first quote
                if (faults & before)
                    throw Declined{};
                return p + __builtin_ctz(quotes) + 1;
            }
            if (faults)
                throw Declined{};
            p += 16;
        }
#endif
        for (; p != end; ++p) {
            const auto byte = static_cast<unsigned char>(*p);
            if (byte == '"')
                return p + 1;
            if (byte < 0x20 || byte > 0x7E || byte == '\\')
                throw Declined{};
        }
        throw Declined{};
    }
    if (*p == '{') {
        // Ends at the first closing brace: an object with a brace inside (a nested object, a string) is
        // then cut short, and reading the cut text declines it. Read in full, a cut could not be taken.
        const auto* const closing = static_cast<const char*>(std::memchr(p + 1, '}', std::size_t(end - p - 1)));
        if (!closing)
            throw Declined{};
        return closing + 1;
    }
    // A number or a literal ends where the object goes on; reading it checks every byte of it.
    const char* const start = p;
#ifdef __SSE2__
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto stops = unsigned(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('}')))));
        if (stops) {
            p += __builtin_ctz(stops);
            if (p == start)
                throw Declined{};
            return p;
        }
        p += 16;
    }
#endif
    while (p != end && *p != ',' && *p != '}')
        ++p;
    if (p == start)
        throw Declined{};
    return p;
}

} // namespace PlainJson

#pragma once

#include "math/MathList.h"

#include <optional>

// Why a source could not be parsed. The first failure from the left decides the kind.
enum class MathErrorKind {
    mismatchedBraces,
    unknownCommand,
    characterNotFound,
    missingDelimiter,
    invalidDelimiter,
    missingRight,
    missingLeft,
    invalidEnvironment,
    missingEnvironment,
    missingBegin,
    missingEnd,
    invalidNumberOfColumns,
    other,
    tooDeeplyNested, // more than MathParser::maximumNesting levels, one inside the other
};

// A parse yields a math list or an error kind; a typesetter may also yield neither.
struct MathParseResult {
    std::optional<MathList> list;
    std::optional<MathErrorKind> error;
};

// LaTeX math source → math list. Fails with the first error from the left, of the kinds of MathErrorKind.
// Pure; safe from any thread.
namespace MathParser {

// The most levels of nesting a source may have. A level is a braced group or argument, an unbraced argument
// (\sqrt x as \sqrt{x}), a script, a \left...\right pair or an environment's cells. The parser and the
// layout engine recurse and move every box's contents for each level, so this bounds both the stack and the work.
inline constexpr int maximumNesting = 64;

MathParseResult parse(const QString& source);

} // namespace MathParser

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
    tooDeeplyNested, // more constructs inside one another than the typesetter takes
};

// A parse yields a math list or an error kind; a typesetter may also yield neither.
struct MathParseResult {
    std::optional<MathList> list;
    std::optional<MathErrorKind> error;
};

// LaTeX math source → math list. Fails with the first error from the left, of the kinds of MathErrorKind.
// Pure; safe from any thread.
namespace MathParser {

MathParseResult parse(const QString& source);

} // namespace MathParser

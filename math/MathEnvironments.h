#pragma once

#include "math/MathList.h"

#include <optional>
#include <string_view>

// The rules of every environment in one place: the names \begin accepts, how many cells a row may hold,
// and how the layout engine sets the table. Pure data; safe from any thread.
namespace MathEnvironments {

// How many cells a row may hold.
enum class ColumnLimit {
    any,
    one,
    two,
    fromFormat, // one per l, c or r of the column format argument ({|l|c|}); | draws a vertical rule
    fromPairs,  // twice the number argument ({2})
};

// Where a cell sits in its column.
enum class ColumnAlignment {
    centre,
    left,
    rightLeftPairs, // right, left, right, left...: equations aligned at their relation
    fromFormat,
};

struct Rules {
    ColumnLimit columns = ColumnLimit::any;
    int minimumColumns = 0; // set even when no row fills them (the gap before an empty second cases column)
    ColumnAlignment alignment = ColumnAlignment::centre;
    MathStyle cellStyle = MathStyle::text;
    // A stack of limits (\substack): rows set close, the line skip in the em of the cells.
    bool limitStack = false;
    // Delimiters around the table ('.' an empty side, 0 none).
    char32_t left = 0, right = 0;
    // Lengths in em of the surrounding style.
    double strutFactor = 1; // share of the row strut (0.84 em above the baseline, 0.36 em below)
    double columnGap = 1;
    // TeX's interline glue between rows, struts included: baselines `baselineSkip` apart, unless that leaves
    // less than `lineSkipLimit` between one row's depth and the next one's height; then `lineSkip` between them.
    double baselineSkip = 0, lineSkip = 0, lineSkipLimit = 0;
    double edge = 0; // space before the first column and after the last
    // No gap inside a right-left pair, and each right cell starts as if after an Ord (a relation keeps
    // its spacing).
    bool pairedColumns = false;
};

const Rules& rules(MathEnvironment environment);

// The environment that \begin{name} opens, if any.
std::optional<MathEnvironment> named(std::string_view name);

} // namespace MathEnvironments

#include "math/MathEnvironments.h"

#include <array>
#include <utility>

namespace MathEnvironments {
namespace {

using E = MathEnvironment;

constexpr Rules delimitedMatrix(char32_t left, char32_t right) {
    Rules r;
    r.left = left;
    r.right = right;
    return r;
}

// Rows of displayed equations: baselines 12 pt plus a \jot of 3 pt apart, or 1 pt plus the \jot between taller
// rows.
constexpr Rules spreadRows(Rules r) {
    r.baselineSkip = 1.5;
    r.lineSkip = 0.4;
    r.lineSkipLimit = 0.3;
    return r;
}

// cases is an array stretched by 1.2; dcases and rcases are spread like displayed equations.
constexpr Rules casesRules(MathStyle cellStyle, char32_t left, char32_t right, bool spread) {
    Rules r;
    r.columns = ColumnLimit::two;
    r.minimumColumns = 2;
    r.alignment = ColumnAlignment::left;
    r.cellStyle = cellStyle;
    r.left = left;
    r.right = right;
    if (!spread)
        r.strutFactor = 1.2;
    return spread ? spreadRows(r) : r;
}

constexpr Rules displayRows(ColumnLimit columns, ColumnAlignment alignment, bool paired) {
    Rules r;
    r.columns = columns;
    r.alignment = alignment;
    r.cellStyle = MathStyle::display;
    r.pairedColumns = paired;
    return spreadRows(r);
}

// Script-style cells without struts, baselines 6 pt apart or 1.5 pt between taller rows, a thick space
// between columns and a thin one on each side.
constexpr Rules smallMatrix() {
    Rules r;
    r.cellStyle = MathStyle::script;
    r.strutFactor = 0;
    r.baselineSkip = 0.6;
    r.lineSkip = 0.15;
    r.lineSkipLimit = 0.15;
    r.columnGap = 5.0 / 18;
    r.edge = 1.0 / 6;
    return r;
}

constexpr Rules arrayRules() {
    Rules r;
    r.columns = ColumnLimit::fromFormat;
    r.alignment = ColumnAlignment::fromFormat;
    r.edge = 0.5;
    return r;
}

constexpr Rules substackRules() {
    Rules r;
    r.limitStack = true;
    r.cellStyle = MathStyle::script; // whatever the style around it, as in TeX
    r.strutFactor = 0;
    r.lineSkip = 1.0 / 6; // TeX's big_op_spacing2 at script size
    return r;
}

// Indexed by MathEnvironment.
constexpr std::array<std::pair<E, Rules>, 16> table{{
    {E::matrix, Rules{}},
    {E::pmatrix, delimitedMatrix('(', ')')},
    {E::bmatrix, delimitedMatrix('[', ']')},
    {E::Bmatrix, delimitedMatrix('{', '}')},
    {E::vmatrix, delimitedMatrix('|', '|')},
    {E::Vmatrix, delimitedMatrix(0x2016, 0x2016)},
    {E::smallmatrix, smallMatrix()},
    {E::cases, casesRules(MathStyle::text, '{', '.', false)},
    {E::dcases, casesRules(MathStyle::display, '{', '.', true)},
    {E::rcases, casesRules(MathStyle::text, '.', '}', true)},
    {E::aligned, displayRows(ColumnLimit::any, ColumnAlignment::rightLeftPairs, true)},
    {E::alignedAt, displayRows(ColumnLimit::fromPairs, ColumnAlignment::rightLeftPairs, true)},
    {E::gathered, displayRows(ColumnLimit::one, ColumnAlignment::centre, false)},
    {E::array, arrayRules()},
    {E::substack, substackRules()},
    {E::lines, displayRows(ColumnLimit::any, ColumnAlignment::centre, false)},
}};

constexpr bool indexedByEnvironment() {
    for (size_t i = 0; i < table.size(); ++i)
        if (size_t(table[i].first) != i)
            return false;
    return true;
}
static_assert(indexedByEnvironment());

// \substack and the rows of a whole formula have no name: they are not opened with \begin.
constexpr std::array<std::pair<std::string_view, E>, 26> names{{
    {"matrix", E::matrix},      {"pmatrix", E::pmatrix},     {"bmatrix", E::bmatrix},         {"Bmatrix", E::Bmatrix},
    {"vmatrix", E::vmatrix},    {"Vmatrix", E::Vmatrix},     {"smallmatrix", E::smallmatrix}, {"cases", E::cases},
    {"dcases", E::dcases},      {"rcases", E::rcases},       {"drcases", E::rcases},          {"aligned", E::aligned},
    {"align", E::aligned},      {"align*", E::aligned},      {"split", E::aligned},           {"alignat", E::alignedAt},
    {"alignat*", E::alignedAt}, {"alignedat", E::alignedAt}, {"gathered", E::gathered},       {"gather", E::gathered},
    {"gather*", E::gathered},   {"equation", E::gathered},   {"equation*", E::gathered},      {"array", E::array},
    {"darray", E::array},       {"subarray", E::array},
}};

} // namespace

const Rules& rules(MathEnvironment environment) {
    return table[size_t(environment)].second;
}

std::optional<MathEnvironment> named(std::string_view name) {
    for (const auto& [n, environment] : names)
        if (n == name)
            return environment;
    return std::nullopt;
}

} // namespace MathEnvironments

#pragma once

#include <QRgb>
#include <QString>

#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

// The math list: what the parser makes of a LaTeX math source and the layout engine turns into boxes.
// Plain values; a list owns its nodes.

enum class MathAtomType { ord, op, bin, rel, open, close, punct, inner };

// Alphabet of letters and digits (\mathbf, \mathbb...) and the text fonts of \text-like runs.
enum class MathAlphabet {
    normal,
    roman,
    bold,
    italic,
    calligraphic,
    blackboard,
    fraktur,
    sansSerif,
    monospace,
    boldSymbol
};

// TeX's four styles, from the largest.
enum class MathStyle { display, text, script, scriptScript };

// \dfrac and \tfrac force their style (\genfrac any of the four); \cfrac forces display style and keeps its
// numerator in it.
enum class MathFractionStyle { automatic, display, text, script, scriptScript, continued };

// What a phantom keeps of its invisible body.
enum class MathPhantom { widthAndHeight, width, height };

// What \smash takes away from its body's box.
enum class MathSmash { heightAndDepth, height, depth };

// The line through a struck-out body: \cancel, \bcancel, \xcancel, \sout.
enum class MathStrike { rising, falling, cross, horizontal };

// Where scripts go: beside the nucleus, above and below it in display style only, or always above and below.
enum class MathLimits { beside, displayOnly, always };

// Every table-like construct; the rules of each are in MathEnvironments.h.
enum class MathEnvironment {
    matrix,
    pmatrix,
    bmatrix,
    Bmatrix,
    vmatrix,
    Vmatrix,
    smallmatrix,
    cases,
    dcases,
    rcases,
    aligned,
    alignedAt,
    gathered,
    array,
    substack,
    lines
};

struct MathNode;
using MathList = std::vector<MathNode>;

struct MathTable {
    MathEnvironment environment = MathEnvironment::matrix;
    std::vector<std::vector<MathList>> rows;
    QString columnAlignment;                // one of l c r per column (array); empty: by environment
    std::vector<int> verticalRulesBefore;   // column indices with a vertical rule before them
    std::vector<int> horizontalRulesBefore; // row indices with a rule above them (rows.size() = below the last)
};

struct MathNode {
    enum class Kind {
        symbol,       // codePoint in `alphabet`
        group,        // body, laid out as one Ord sub-formula
        fraction,     // body over second; delimiters in left/right
        radical,      // body under the surd, second the degree (may be empty)
        largeOp,      // a big operator glyph (codePoint) or a named function (text, or body when empty)
        fenced,       // \left left body (\middle segment)* \right right; segments in `cells`
        bigDelimiter, // \big-like: codePoint at `sizeEm`
        accent,       // mark codePoint over body
        overUnder,    // body with second above or below; codePoint a stretchy brace or arrow, or 0
        lineOver,     // \overline or \underline
        arrowLabel,   // \xrightarrow-like: arrow codePoint, second above, third below
        text,         // text run in `alphabet`
        space,        // horizontal space of `sizeEm` (mu already converted)
        styleChange,  // the rest of the list in `style`
        colorChange,  // the rest of the list in `color`
        table,        // an environment, in `table`
        phantom,      // invisible body
        boxed,        // body in a frame
        negation,     // \not: a slash over the next atom
        smash,        // body whose height or depth (`smash`) counts as zero
        raised,       // body (a text run) raised by `sizeEm`
        strike,       // body struck out by the line of `strike`
        sizeChange,   // the rest of the list at `sizeEm` times the formula's size
        tag,          // the formula's tag: a text run set apart on its right
    };

    Kind kind = Kind::symbol;
    MathAtomType type = MathAtomType::ord;
    MathAlphabet alphabet = MathAlphabet::normal;
    char32_t codePoint = 0;
    char32_t left = 0, right = 0; // delimiters of fractions and fenced lists (0: none, '.' null delimiter)
    std::vector<char32_t> middles;
    QString text;
    double sizeEm = 0; // space, bigDelimiter, raised; fraction: rule thickness (0: the font's); sizeChange: factor
    MathStyle style = MathStyle::display;                           // styleChange
    MathFractionStyle fractionStyle = MathFractionStyle::automatic; // fraction
    bool rule = true;                                               // fraction: false for \binom-like stacks
    bool over = false;                                              // overUnder, lineOver: above the body
    bool wide = false;                                              // accent: stretched over the whole body
    MathPhantom phantom = MathPhantom::widthAndHeight;              // phantom
    MathSmash smash = MathSmash::heightAndDepth;                    // smash
    MathStrike strike = MathStrike::rising;                         // strike
    MathLimits limits = MathLimits::beside;                         // where the scripts go
    QRgb color = 0;                                                 // colorChange
    MathList body, second, third;
    std::vector<MathList> cells; // fenced segments
    MathList sup, sub;
    bool hasSup = false, hasSub = false;
    std::optional<MathTable> table;
};

// Lists grow by moving their nodes; were the move allowed to throw, every growth would copy whole subtrees.
static_assert(std::is_nothrow_move_constructible_v<MathNode>);

#pragma once

#include "math/MathList.h"

#include <string_view>
#include <variant>

// The control sequences the math parser treats itself, by what each does; the single-glyph ones (\alpha,
// \le, \hat...) are in MathSymbols instead. Pure data; safe from any thread.
namespace MathCommands {

// One math unit, in em.
inline constexpr double mu = 1.0 / 18.0;
// The space between words (\ , ~), in em.
inline constexpr double wordSpace = 0.333;

// Commands with a construct of their own, parsed by code of their own.
enum class Construct {
    radical,         // \sqrt[degree]{body}
    fenced,          // \left ... \middle ... \right
    boxed,           // \boxed{body}
    substack,        // \substack{rows}
    mathStrut,       // \mathstrut: the height and depth of a parenthesis
    colorSwitch,     // \color{name}: the rest of the group in that colour
    textColor,       // \textcolor{name}{body}
    binaryMod,       // \bmod
    negation,        // \not
    environment,     // \begin{name}
    misplacedLimits, // \limits or \nolimits without a large operator
    spaceArgument,   // \hspace{dimension}
    kern,            // \kern2pt, \mskip{3mu}...
    textBox,         // \mbox{text}
    smash,           // \smash[t|b]{body}
    raiseBox,        // \raisebox{dimension}{text}
    generalFraction, // \genfrac{left}{right}{thickness}{style}{numerator}{denominator}
};

// \tag{text} and \tag*{text}: the formula's tag, with or without parentheses.
struct Tag {
    bool parentheses;
};

// \cancel-like: the argument struck out.
struct Strike {
    MathStrike line;
};

// \large-like: the rest of the group at a share of the formula's size.
struct SizeSwitch {
    double factor;
};

// A fraction-like stack; the infix \over, \atop, \choose, \brace and \brack make these too.
struct Fraction {
    MathFractionStyle style = MathFractionStyle::automatic;
    bool rule = true;
    char32_t left = 0, right = 0;
};

// \big-like: a delimiter of a fixed size, in an atom class of its own.
struct BigDelimiter {
    double sizeEm;
    MathAtomType type;
};

// \xrightarrow-like: an arrow stretched under its label (and over an optional one below).
struct ExtensibleArrow {
    char32_t codePoint;
};

// \overline, \underline.
struct Line {
    bool over;
};

// \overset, \underset, \stackrel: a label stacked over or under a body.
struct Stack {
    bool over;
    bool relation; // a relation whatever the body
};

struct Phantom {
    MathPhantom keeps;
};

// \text-like: a run of text in a text font.
struct TextRun {
    MathAlphabet alphabet;
};

// \mathbf-like: the argument's letters and digits in an alphabet.
struct AlphabetArgument {
    MathAlphabet alphabet;
};

// \bf-like: the rest of the group's letters and digits in an alphabet.
struct AlphabetSwitch {
    MathAlphabet alphabet;
};

// \displaystyle-like: the rest of the group in a style.
struct StyleSwitch {
    MathStyle style;
};

// \mathrel-like: the argument as one atom of a class.
struct AtomClass {
    MathAtomType type;
};

// \sin-like: an upright operator name.
struct NamedOperator {
    const char* text;
    bool limits; // takes limits in display style
};

// \operatorname{name}: an operator named by its argument.
struct OperatorName {
    bool limits;
};

// \pmod, \pod, \mod.
struct Modulo {
    bool parentheses;
    bool word; // "mod" before the argument
};

struct Space {
    double em;
};

// A glyph with space of its own on either side, as amsmath sets \iff and \colon: a group of the glyph's class.
struct SpacedSymbol {
    char32_t codePoint;
    MathAtomType type;
    double before, after; // em
};

// A delimiter glyph behind a command: \{, \lbrace, \|...
struct Symbol {
    char32_t codePoint;
    MathAtomType type;
};

using Command = std::variant<Construct, Fraction, BigDelimiter, ExtensibleArrow, Line, Stack, Phantom, TextRun,
                             AlphabetArgument, AlphabetSwitch, StyleSwitch, AtomClass, NamedOperator, OperatorName,
                             Modulo, Space, SpacedSymbol, Symbol, Tag, Strike, SizeSwitch>;

// The command named `name` (without its backslash), or nullptr.
const Command* find(std::string_view name);

// The infix fraction command named `name` (\over, \choose...), or nullptr.
const Fraction* findInfix(std::string_view name);

} // namespace MathCommands

/*
 * Maps the names of math control words, written without a backslash, to the descriptions the
 * parser acts on: a fraction shape, an operator name, a delimiter scale, a space width, a font or
 * style switch, or a `Construct` tag for commands whose handling is done elsewhere. One constexpr
 * table holds every ordinary command and a compile-time check keeps its names distinct. `find`
 * looks names up through a hash index built from that table on first use. Infix fraction words
 * such as `over` sit in a second small table that only `findInfix` searches, so a caller asks
 * `find` first and `findInfix` for words that sit between operands.
 */
#include "math/MathCommands.h"

#include <iterator>
#include <unordered_map>
#include <utility>

namespace MathCommands {
namespace {

// Lookup is exact and case-sensitive, so `big`, `Big` and `bigg` are separate entries, as are
// `large`, `Large` and `LARGE`. Starred forms like `operatorname*`, `tag*` and `hspace*` are keys
// of their own, so the caller must pass the star as part of the name. Single punctuation names
// such as `,`, `!` and a lone space are ordinary keys too. Several aliases share one description
// (`text`, `textrm`, `textup`), and the order of entries has no effect on lookup.
constexpr std::pair<std::string_view, Command> commands[] = {
    // Fractions and binomials.
    {"frac", Fraction{}},
    {"dfrac", Fraction{.style = MathFractionStyle::display}},
    {"tfrac", Fraction{.style = MathFractionStyle::text}},
    {"cfrac", Fraction{.style = MathFractionStyle::continued}},
    {"genfrac", Construct::generalFraction},
    {"binom", Fraction{.rule = false, .left = '(', .right = ')'}},
    {"dbinom", Fraction{.style = MathFractionStyle::display, .rule = false, .left = '(', .right = ')'}},
    {"tbinom", Fraction{.style = MathFractionStyle::text, .rule = false, .left = '(', .right = ')'}},
    // Radicals and delimiters.
    {"sqrt", Construct::radical},
    {"left", Construct::fenced},
    {"{", Symbol{'{', MathAtomType::open}},
    {"lbrace", Symbol{'{', MathAtomType::open}},
    {"}", Symbol{'}', MathAtomType::close}},
    {"rbrace", Symbol{'}', MathAtomType::close}},
    {"|", Symbol{0x2016, MathAtomType::ord}},
    {"big", BigDelimiter{1.2, MathAtomType::ord}},
    {"bigl", BigDelimiter{1.2, MathAtomType::open}},
    {"bigr", BigDelimiter{1.2, MathAtomType::close}},
    {"bigm", BigDelimiter{1.2, MathAtomType::rel}},
    {"Big", BigDelimiter{1.8, MathAtomType::ord}},
    {"Bigl", BigDelimiter{1.8, MathAtomType::open}},
    {"Bigr", BigDelimiter{1.8, MathAtomType::close}},
    {"Bigm", BigDelimiter{1.8, MathAtomType::rel}},
    {"bigg", BigDelimiter{2.4, MathAtomType::ord}},
    {"biggl", BigDelimiter{2.4, MathAtomType::open}},
    {"biggr", BigDelimiter{2.4, MathAtomType::close}},
    {"biggm", BigDelimiter{2.4, MathAtomType::rel}},
    {"Bigg", BigDelimiter{3.0, MathAtomType::ord}},
    {"Biggl", BigDelimiter{3.0, MathAtomType::open}},
    {"Biggr", BigDelimiter{3.0, MathAtomType::close}},
    {"Biggm", BigDelimiter{3.0, MathAtomType::rel}},
    // Over and under.
    {"overline", Line{.over = true}},
    {"underline", Line{.over = false}},
    {"underbar", Line{.over = false}},
    {"overset", Stack{.over = true, .relation = false}},
    {"underset", Stack{.over = false, .relation = false}},
    {"stackrel", Stack{.over = true, .relation = true}},
    {"xrightarrow", ExtensibleArrow{0x2192}},
    {"xleftarrow", ExtensibleArrow{0x2190}},
    {"xleftrightarrow", ExtensibleArrow{0x2194}},
    {"xRightarrow", ExtensibleArrow{0x21D2}},
    {"xLeftarrow", ExtensibleArrow{0x21D0}},
    {"xLeftrightarrow", ExtensibleArrow{0x21D4}},
    {"xmapsto", ExtensibleArrow{0x21A6}},
    {"xlongequal", ExtensibleArrow{'='}},
    {"xhookrightarrow", ExtensibleArrow{0x21AA}},
    {"xhookleftarrow", ExtensibleArrow{0x21A9}},
    {"xrightleftharpoons", ExtensibleArrow{0x21CC}},
    {"xleftrightharpoons", ExtensibleArrow{0x21CB}},
    {"boxed", Construct::boxed},
    {"phantom", Phantom{MathPhantom::widthAndHeight}},
    {"hphantom", Phantom{MathPhantom::width}},
    {"vphantom", Phantom{MathPhantom::height}},
    {"mathstrut", Construct::mathStrut},
    {"substack", Construct::substack},
    // Text and fonts.
    {"text", TextRun{MathAlphabet::roman}},
    {"textrm", TextRun{MathAlphabet::roman}},
    {"textup", TextRun{MathAlphabet::roman}},
    {"textnormal", TextRun{MathAlphabet::roman}},
    {"textmd", TextRun{MathAlphabet::roman}},
    {"textbf", TextRun{MathAlphabet::bold}},
    {"textit", TextRun{MathAlphabet::italic}},
    {"emph", TextRun{MathAlphabet::italic}},
    {"textsf", TextRun{MathAlphabet::sansSerif}},
    {"texttt", TextRun{MathAlphabet::monospace}},
    {"mbox", Construct::textBox},
    {"mathrm", AlphabetArgument{MathAlphabet::roman}},
    {"mathbf", AlphabetArgument{MathAlphabet::bold}},
    {"mathit", AlphabetArgument{MathAlphabet::italic}},
    {"mathcal", AlphabetArgument{MathAlphabet::calligraphic}},
    {"mathbb", AlphabetArgument{MathAlphabet::blackboard}},
    {"mathfrak", AlphabetArgument{MathAlphabet::fraktur}},
    {"mathsf", AlphabetArgument{MathAlphabet::sansSerif}},
    {"mathtt", AlphabetArgument{MathAlphabet::monospace}},
    {"mathnormal", AlphabetArgument{MathAlphabet::normal}},
    {"boldsymbol", AlphabetArgument{MathAlphabet::boldSymbol}},
    {"bm", AlphabetArgument{MathAlphabet::boldSymbol}},
    {"bold", AlphabetArgument{MathAlphabet::bold}},
    {"Bbb", AlphabetArgument{MathAlphabet::blackboard}},
    {"frak", AlphabetArgument{MathAlphabet::fraktur}},
    {"mathscr", AlphabetArgument{MathAlphabet::calligraphic}},
    {"rm", AlphabetSwitch{MathAlphabet::roman}},
    {"bf", AlphabetSwitch{MathAlphabet::bold}},
    {"it", AlphabetSwitch{MathAlphabet::italic}},
    {"sf", AlphabetSwitch{MathAlphabet::sansSerif}},
    {"tt", AlphabetSwitch{MathAlphabet::monospace}},
    {"cal", AlphabetSwitch{MathAlphabet::calligraphic}},
    {"displaystyle", StyleSwitch{MathStyle::display}},
    {"textstyle", StyleSwitch{MathStyle::text}},
    {"scriptstyle", StyleSwitch{MathStyle::script}},
    {"scriptscriptstyle", StyleSwitch{MathStyle::scriptScript}},
    {"color", Construct::colorSwitch},
    {"textcolor", Construct::textColor},
    {"mathord", AtomClass{MathAtomType::ord}},
    {"mathop", AtomClass{MathAtomType::op}},
    {"mathbin", AtomClass{MathAtomType::bin}},
    {"mathrel", AtomClass{MathAtomType::rel}},
    {"mathopen", AtomClass{MathAtomType::open}},
    {"mathclose", AtomClass{MathAtomType::close}},
    {"mathpunct", AtomClass{MathAtomType::punct}},
    {"mathinner", AtomClass{MathAtomType::inner}},
    // Operators.
    {"operatorname", OperatorName{.limits = false}},
    {"operatorname*", OperatorName{.limits = true}},
    {"operatornamewithlimits", OperatorName{.limits = true}},
    {"arcsin", NamedOperator{"arcsin", false}},
    {"arccos", NamedOperator{"arccos", false}},
    {"arctan", NamedOperator{"arctan", false}},
    {"arctg", NamedOperator{"arctg", false}},
    {"arcctg", NamedOperator{"arcctg", false}},
    {"arg", NamedOperator{"arg", false}},
    {"ch", NamedOperator{"ch", false}},
    {"cos", NamedOperator{"cos", false}},
    {"cosec", NamedOperator{"cosec", false}},
    {"cosh", NamedOperator{"cosh", false}},
    {"cot", NamedOperator{"cot", false}},
    {"cotg", NamedOperator{"cotg", false}},
    {"coth", NamedOperator{"coth", false}},
    {"csc", NamedOperator{"csc", false}},
    {"ctg", NamedOperator{"ctg", false}},
    {"cth", NamedOperator{"cth", false}},
    {"deg", NamedOperator{"deg", false}},
    {"dim", NamedOperator{"dim", false}},
    {"exp", NamedOperator{"exp", false}},
    {"hom", NamedOperator{"hom", false}},
    {"ker", NamedOperator{"ker", false}},
    {"lg", NamedOperator{"lg", false}},
    {"ln", NamedOperator{"ln", false}},
    {"log", NamedOperator{"log", false}},
    {"sec", NamedOperator{"sec", false}},
    {"sh", NamedOperator{"sh", false}},
    {"sin", NamedOperator{"sin", false}},
    {"sinh", NamedOperator{"sinh", false}},
    {"tan", NamedOperator{"tan", false}},
    {"tanh", NamedOperator{"tanh", false}},
    {"tg", NamedOperator{"tg", false}},
    {"th", NamedOperator{"th", false}},
    {"det", NamedOperator{"det", true}},
    {"gcd", NamedOperator{"gcd", true}},
    {"Pr", NamedOperator{"Pr", true}},
    {"lim", NamedOperator{"lim", true}},
    {"liminf", NamedOperator{"lim\u2009inf", true}},
    {"limsup", NamedOperator{"lim\u2009sup", true}},
    {"max", NamedOperator{"max", true}},
    {"min", NamedOperator{"min", true}},
    {"sup", NamedOperator{"sup", true}},
    {"inf", NamedOperator{"inf", true}},
    {"argmax", NamedOperator{"arg\u2009max", true}},
    {"argmin", NamedOperator{"arg\u2009min", true}},
    {"injlim", NamedOperator{"inj\u2009lim", true}},
    {"projlim", NamedOperator{"proj\u2009lim", true}},
    {"plim", NamedOperator{"plim", true}},
    {"bmod", Construct::binaryMod},
    {"pmod", Modulo{.parentheses = true, .word = true}},
    {"pod", Modulo{.parentheses = true, .word = false}},
    {"mod", Modulo{.parentheses = false, .word = true}},
    {"not", Construct::negation},
    {"limits", Construct::misplacedLimits},
    {"nolimits", Construct::misplacedLimits},
    // Boxes, tags and sizes.
    {"smash", Construct::smash},
    {"raisebox", Construct::raiseBox},
    {"tag", Tag{true}},
    {"tag*", Tag{false}},
    {"notag", Space{0}},
    {"nonumber", Space{0}},
    {"cancel", Strike{MathStrike::rising}},
    {"bcancel", Strike{MathStrike::falling}},
    {"xcancel", Strike{MathStrike::cross}},
    {"sout", Strike{MathStrike::horizontal}},
    {"tiny", SizeSwitch{0.5}},
    {"scriptsize", SizeSwitch{0.7}},
    {"footnotesize", SizeSwitch{0.8}},
    {"small", SizeSwitch{0.9}},
    {"normalsize", SizeSwitch{1}},
    {"large", SizeSwitch{1.2}},
    {"Large", SizeSwitch{1.44}},
    {"LARGE", SizeSwitch{1.728}},
    {"huge", SizeSwitch{2.074}},
    {"Huge", SizeSwitch{2.488}},
    // Arrows between thick spaces, and an ordinary colon after a little space and before more (f\colon A).
    {"iff", SpacedSymbol{0x27FA, MathAtomType::rel, 5 * mu, 5 * mu}},
    {"implies", SpacedSymbol{0x27F9, MathAtomType::rel, 5 * mu, 5 * mu}},
    {"impliedby", SpacedSymbol{0x27F8, MathAtomType::rel, 5 * mu, 5 * mu}},
    {"colon", SpacedSymbol{':', MathAtomType::ord, 2 * mu, 6 * mu}},
    // Spaces.
    {",", Space{3 * mu}},
    {":", Space{4 * mu}},
    {">", Space{4 * mu}},
    {";", Space{5 * mu}},
    {"!", Space{-3 * mu}},
    {"quad", Space{1.0}},
    {"qquad", Space{2.0}},
    {"thinspace", Space{3 * mu}},
    {"medspace", Space{4 * mu}},
    {"thickspace", Space{5 * mu}},
    {"negthinspace", Space{-3 * mu}},
    {"negmedspace", Space{-4 * mu}},
    {"negthickspace", Space{-5 * mu}},
    {"enspace", Space{0.5}},
    {" ", Space{wordSpace}},
    {"space", Space{wordSpace}},
    {"nobreakspace", Space{wordSpace}},
    {"hspace", Construct::spaceArgument},
    {"hspace*", Construct::spaceArgument},
    {"kern", Construct::kern},
    {"mkern", Construct::kern},
    {"hskip", Construct::kern},
    {"mskip", Construct::kern},
    // Environments.
    {"begin", Construct::environment},
};

// Compares every pair of names, n(n−1)/2 string comparisons. Because it is constexpr and used only
// in the static_assert, the quadratic cost is paid by the compiler and never at run time.
constexpr bool namesAreUnique() {
    // The inner loop starts at i + 1, so each pair is compared once and no entry is compared with
    // itself.
    for (size_t i = 0; i < std::size(commands); ++i)
        for (size_t j = i + 1; j < std::size(commands); ++j)
            if (commands[i].first == commands[j].first)
                return false;
    // Reached only when no two names matched, including the trivial cases of an empty or one-entry
    // table.
    return true;
}
// Without this check a repeated name would slip through unnoticed: `emplace` in `find` keeps the
// first entry for a key and ignores later ones, so the second description could never be found.
// With it, adding a duplicate breaks the build instead.
static_assert(namesAreUnique());

// Not part of `commands`, so `find` never returns these and `namesAreUnique` does not check them
// against it; at present no name appears in both tables. Unset fields take `Fraction`'s defaults,
// so `over` differs from `atop` only in `rule`, and `choose`, `brace` and `brack` differ only in
// the delimiters around the result.
constexpr std::pair<std::string_view, Fraction> infixFractions[] = {
    {"over", Fraction{}},
    {"atop", Fraction{.rule = false}},
    {"choose", Fraction{.rule = false, .left = '(', .right = ')'}},
    {"brace", Fraction{.rule = false, .left = '{', .right = '}'}},
    {"brack", Fraction{.rule = false, .left = '[', .right = ']'}},
};

} // namespace

// Returns a pointer into `commands`, whose static storage keeps it valid for the whole run.
// Callers must not free it, and it is nullptr when the name is unknown.
const Command* find(std::string_view name) {
    // The index is built on the first call only. Initialising a function-local static is guarded
    // by the language, so concurrent first calls still build it once. Its keys are views of the
    // table's string literals, so no name is copied and none can dangle.
    static const std::unordered_map<std::string_view, const Command*> index = [] {
        // Filled by a lambda so the static map can be const once built, and cannot be changed
        // after the first call.
        std::unordered_map<std::string_view, const Command*> map;
        // Stores the address of the array element itself, so every later call returns the same
        // pointer for a given name.
        for (const auto& [commandName, command] : commands)
            map.emplace(commandName, &command);
        // Holds one key per table entry; the static_assert above guarantees no entry was dropped
        // as a duplicate.
        return map;
    }();
    // Takes constant time on average, however long the table grows. The empty name and any name
    // missing from `commands`, including the infix words, fall through to nullptr.
    auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

// Plain linear scan over five entries, without an index. It returns a pointer into
// `infixFractions`, valid for the whole run like the ones `find` returns.
const Fraction* findInfix(std::string_view name) {
    // Scans in table order and stops at the first equal name; with distinct names the order does
    // not change the result.
    for (const auto& [infixName, fraction] : infixFractions)
        if (infixName == name)
            return &fraction;
    // Reached for every name that is not one of the five infix words, for example `frac`, which
    // only `find` knows.
    return nullptr;
}

} // namespace MathCommands

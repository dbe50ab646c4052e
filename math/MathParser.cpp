/*
 * Parses a LaTeX math source into a MathList by recursive descent over its code points. The first
 * error throws a ParseFailure, which only MathParser::parse catches and turns into the error kind
 * of its result. Parser keeps four pieces of shared state: a stack of open constructs (braces,
 * \left, environments, optional-argument brackets), so each closer is checked against the
 * innermost one; a nesting depth held up by Nesting guards; the tables being filled, so \hline can
 * mark them; and the alphabet of the current font switch. parseList reads items until a closer and
 * reports which one ended it, and the caller that opened the construct takes it. Commands found in
 * MathCommands go to one run overload per kind through std::visit; every other name comes from the
 * MathSymbols table.
 */
#include "math/MathParser.h"

#include "math/MathCommands.h"
#include "math/MathEnvironments.h"
#include "math/MathSymbols.h"

#include <QColor>

#include <algorithm>
#include <string>
#include <variant>

namespace {

// The error carried out of the recursion; fail is the only place that throws it.
struct ParseFailure {
    MathErrorKind kind;
};

// Never returns, so a call to it can end a function that must return a value, as parseDelimiter
// and run(Construct) do.
[[noreturn]] void fail(MathErrorKind kind) {
    throw ParseFailure{kind};
}

// The constructs that push an Opener: a brace group or braced text run, \left, an environment
// (including \substack), and an optional argument's bracket.
enum class OpenerKind { brace, left, environment, bracket };

struct Opener {
    OpenerKind kind;
    bool closesWithBrace = false; // \substack{...}: an environment whose end is a brace
};

// One more level of nesting for as long as it lives.
class Nesting {
public:
    // Increments the shared depth before checking it: with maximumNesting at N, the N-th nested
    // level is accepted and level N+1 fails.
    explicit Nesting(int& depth) : m_depth(depth) {
        if (++m_depth > MathParser::maximumNesting)
            fail(MathErrorKind::tooDeeplyNested);
    }
    // Runs when the guard leaves scope, also when a ParseFailure unwinds past it.
    ~Nesting() { --m_depth; }
    // Not copyable, because each copy's destructor would decrement the shared depth again.
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    int& m_depth;
};

// How a list ended: the closer that was read (and consumed).
enum class ListEnd { input, brace, right, middle, end, ampersand, newline, bracket };

// ASCII letters only: the letters of control words, of environment names, and of the \mathit word
// test.
bool isLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Symbol classes with no atom type of their own become ord; symbolCommand handles accents, spaces
// and operators before it calls this.
MathAtomType typeOf(MathSymbols::SymbolClass c) {
    using C = MathSymbols::SymbolClass;
    switch (c) {
    case C::op:
        return MathAtomType::op;
    case C::bin:
        return MathAtomType::bin;
    case C::rel:
        return MathAtomType::rel;
    case C::open:
        return MathAtomType::open;
    case C::close:
        return MathAtomType::close;
    case C::punct:
        return MathAtomType::punct;
    case C::inner:
        return MathAtomType::inner;
    default:
        return MathAtomType::ord;
    }
}

// Precomposed negations used by \not when the font has them.
char32_t negated(char32_t c) {
    // Returns 0 when the symbol has no precomposed form; parseNegation then wraps the symbol in a
    // negation node instead.
    switch (c) {
    case '=':
        return 0x2260;
    case '<':
        return 0x226E;
    case '>':
        return 0x226F;
    case 0x2208:
        return 0x2209;
    case 0x220B:
        return 0x220C;
    case 0x2261:
        return 0x2262;
    case 0x2282:
        return 0x2284;
    case 0x2283:
        return 0x2285;
    case 0x2286:
        return 0x2288;
    case 0x2287:
        return 0x2289;
    case 0x2264:
        return 0x2270;
    case 0x2265:
        return 0x2271;
    case 0x223C:
        return 0x2241;
    case 0x2248:
        return 0x2249;
    case 0x2245:
        return 0x2247;
    case 0x2223:
        return 0x2224;
    case 0x2225:
        return 0x2226;
    case 0x2203:
        return 0x2204;
    case 0x2243:
        return 0x2244;
    case 0x227A:
        return 0x2280;
    case 0x227B:
        return 0x2281;
    default:
        return 0;
    }
}

// Checks delimiters given by a symbol-table name or typed as non-ASCII characters;
// parseDelimiter's own switch checks ASCII delimiters typed directly, so the ASCII cases here
// count only when a command name maps to them.
bool isDelimiterCodePoint(char32_t c) {
    switch (c) {
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case '|':
    case '/':
    case '\\':
    case 0x2016:
    case 0x27E8:
    case 0x27E9:
    case 0x230A:
    case 0x230B:
    case 0x2308:
    case 0x2309:
    case 0x2191:
    case 0x2193:
    case 0x2195:
    case 0x21D1:
    case 0x21D3:
    case 0x21D5:
    case 0x27EE:
    case 0x27EF:
    case 0x23B0:
    case 0x23B1:
    case 0x27E6:
    case 0x27E7:
        return true;
    default:
        return false;
    }
}

// Built for one source and one parseFormula call; after a failure its state is left where the
// throw stopped it.
class Parser {
public:
    // Holds the source as UTF-32, so each index is one code point and lookahead can compare
    // characters directly.
    explicit Parser(const QString& source) : m_text(source.toStdU32String()) {}

    // Rows split by a top-level row break become the lines of a `lines` table: "a\\b" gives two
    // rows of one cell each, while "a" stays a plain list.
    MathList parseFormula() {
        std::vector<MathList> lines(1);
        for (;;) {
            // Each pass fills the newest line and stops only at the end of input.
            ListEnd end = parseList(lines.back());
            if (end == ListEnd::input)
                break;
            // parseList only returns other closers when an opener of theirs is open; at the top there is
            // none except a top-level row break.
            lines.emplace_back();
        }
        // "a\\" reads the lines {a} and {}; the empty one is dropped, and the single line left is
        // returned as a plain list, not as a table.
        if (lines.size() > 1 && lines.back().empty())
            lines.pop_back(); // a final row break adds no line
        MathList formula;
        if (lines.size() == 1) {
            formula = std::move(lines.front());
        } else {
            MathTable table;
            table.environment = MathEnvironment::lines;
            for (auto& line : lines)
                table.rows.push_back({std::move(line)});
            formula.push_back(tableNode(std::move(table)));
        }
        // m_tag is set only by run(Tag), which returns false, so the tag never sits in any list
        // until this point.
        if (m_tag)
            formula.push_back(std::move(*m_tag)); // wherever it was written, the tag goes last
        return formula;
    }

private:
    std::u32string m_text;
    size_t m_pos = 0;
    // Open constructs, innermost last; every closer, and the end of input, is checked against this
    // stack.
    std::vector<Opener> m_stack;
    // Tables whose rows are being read, innermost last; each one points at a local of
    // parseEnvironment or parseSubstack and is pushed and popped within parseRows.
    std::vector<MathTable*> m_tables;
    // The alphabet given to plain letters and symbol-table letters. Switches change it, and each
    // brace group or bracket restores it on leaving.
    MathAlphabet m_alphabet = MathAlphabet::normal;
    int m_depth = 0; // groups, arguments, fences and tables being read, one inside the other
    // Set by \tag; parseFormula appends it as the formula's last node.
    std::optional<MathNode> m_tag;

    bool atEnd() const { return m_pos >= m_text.size(); }
    // Returns 0 at the end of input, which matches none of the characters the callers test for.
    char32_t peek() const { return atEnd() ? 0 : m_text[m_pos]; }

    // A % comment is skipped up to its newline, and the loop then skips that newline as space.
    void skipSpace() {
        while (!atEnd()) {
            char32_t c = m_text[m_pos];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++m_pos;
            } else if (c == '%') {
                while (!atEnd() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else {
                break;
            }
        }
    }

    // After a backslash: a control word (letters, following spaces skipped) or a control symbol.
    std::string readCommandName() {
        // A backslash at the very end of the source has no name to read.
        if (atEnd())
            fail(MathErrorKind::other); // a trailing backslash
        std::string name;
        if (isLetter(m_text[m_pos])) {
            while (!atEnd() && isLetter(m_text[m_pos]))
                name += char(m_text[m_pos++]);
            // Only these three names take a star, which becomes part of the name: "\tag*{x}" reads
            // "tag*".
            if (!atEnd() && m_text[m_pos] == '*' && (name == "operatorname" || name == "hspace" || name == "tag"))
                name += char(m_text[m_pos++]);
            // Spaces after a control word belong to it, as in TeX; nothing is skipped after a
            // control symbol here.
            skipSpace();
        } else {
            char32_t c = m_text[m_pos++];
            if (c < 0x80) {
                name += char(c);
            } else {
                // A non-ASCII control symbol comes back as its UTF-8 bytes, so it can be looked up
                // like any other name.
                name = QString::fromStdU32String(std::u32string(1, c)).toStdString();
            }
        }
        return name;
    }

    // The command at the current position without consuming it, or empty.
    std::string peekCommandName() const {
        if (peek() != '\\')
            return {};
        size_t p = m_pos + 1;
        std::string name;
        while (p < m_text.size() && isLetter(m_text[p]))
            name += char(m_text[p++]);
        return name;
    }

    // The error reported when the input ends, or a foreign closer comes, while `opener` is still
    // innermost: an unclosed \left gives missingRight, an open bracket gives characterNotFound,
    // and an open \substack counts as an open brace.
    static MathErrorKind blame(const Opener& opener) {
        switch (opener.kind) {
        case OpenerKind::brace:
            return MathErrorKind::mismatchedBraces;
        case OpenerKind::left:
            return MathErrorKind::missingRight;
        case OpenerKind::bracket:
            return MathErrorKind::characterNotFound;
        case OpenerKind::environment:
            return opener.closesWithBrace ? MathErrorKind::mismatchedBraces : MathErrorKind::missingEnd;
        }
        // Reached only for an OpenerKind value no case covers.
        return MathErrorKind::other;
    }

    // A \substack opener also counts as an open brace, because its rows end at a '}'.
    bool anyOpen(OpenerKind kind) const {
        return std::any_of(m_stack.begin(), m_stack.end(), [&](const Opener& o) {
            return o.kind == kind || (kind == OpenerKind::brace && o.closesWithBrace);
        });
    }

    // A closer matches only the innermost open construct; otherwise that construct is blamed.
    void checkCloser(OpenerKind kind, MathErrorKind unmatched) {
        // With no opener of this kind anywhere, the closer is stray: '}' at top level fails with
        // mismatchedBraces. With one open but not innermost, as '}' inside "{\left( x}", the
        // innermost construct is blamed, here with missingRight.
        if (!anyOpen(kind))
            fail(unmatched);
        const Opener& inner = m_stack.back();
        bool matches = inner.kind == kind;
        // A '}' closes a brace group or a \substack; '&' and \end need a real environment, so
        // either one directly inside \substack fails as a mismatched brace.
        if (kind == OpenerKind::brace)
            matches = inner.kind == OpenerKind::brace || inner.closesWithBrace;
        else if (kind == OpenerKind::environment)
            matches = inner.kind == OpenerKind::environment && !inner.closesWithBrace;
        if (!matches)
            fail(blame(inner));
    }

    // An \over-like command seen in the current list: the items before it become the numerator and
    // the rest of the list, up to the closer, the denominator.
    struct InfixFraction {
        bool present = false;
        MathNode node;
        MathList numerator;
    };

    // "{a \over b+c}" gives a group whose body is one fraction node with body a and second b+c;
    // without an infix command `out` is left as read.
    ListEnd parseList(MathList& out) {
        InfixFraction infix;
        ListEnd end = parseItems(out, infix);
        if (infix.present) {
            infix.node.body = std::move(infix.numerator);
            infix.node.second = std::move(out);
            out.clear();
            out.push_back(std::move(infix.node));
        }
        return end;
    }

    // Reads items until a closer, which it consumes, or the end of input, and returns which one
    // ended the list. Row breaks, \hline and infix fractions are handled here rather than in
    // parseItem, because they act on the list or the table rather than on one item.
    ListEnd parseItems(MathList& out, InfixFraction& infix) {
        for (;;) {
            skipSpace();
            if (atEnd()) {
                // Running out of input with any construct still open blames the innermost one.
                if (!m_stack.empty())
                    fail(blame(m_stack.back()));
                return ListEnd::input;
            }
            char32_t c = peek();
            if (c == '}') {
                checkCloser(OpenerKind::brace, MathErrorKind::mismatchedBraces);
                ++m_pos;
                return ListEnd::brace;
            }
            // A ']' closes only an innermost optional argument; anywhere else parseNucleus reads
            // it as a close symbol.
            if (c == ']' && !m_stack.empty() && m_stack.back().kind == OpenerKind::bracket) {
                ++m_pos;
                return ListEnd::bracket;
            }
            // '&' ends a cell only when an environment is innermost; otherwise checkCloser fails.
            if (c == '&') {
                checkCloser(OpenerKind::environment, MathErrorKind::missingEnvironment);
                ++m_pos;
                return ListEnd::ampersand;
            }
            if (c == '\\') {
                std::string name = peekCommandName();
                // Covers \cr, \newline and the double backslash; for the last, peekCommandName
                // returns empty, so the second character is tested directly.
                bool rowBreak = name == "cr" || name == "newline" ||
                                (name.empty() && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\\');
                if (rowBreak) {
                    // Steps over the backslash so that readCommandName reads the name, plus any
                    // spaces after a control word.
                    ++m_pos;
                    readCommandName();
                    // With no environment open, a row break ends a line only at top level; inside
                    // a brace group or a \left it is dropped.
                    if (!anyOpen(OpenerKind::environment)) {
                        if (m_stack.empty())
                            return skipRowSpacing(), ListEnd::newline;
                        continue; // outside environments a row break inside a group means nothing
                    }
                    const Opener& inner = m_stack.back();
                    // An environment is open but not innermost, as with a row break inside a brace
                    // group inside a matrix cell; this fails, blaming the inner construct.
                    if (inner.kind != OpenerKind::environment)
                        fail(blame(inner));
                    skipRowSpacing();
                    return ListEnd::newline;
                }
                // \right and \middle must meet an innermost \left; only the command is consumed
                // here, and parseFenced reads the delimiter after it.
                if (name == "right" || name == "middle") {
                    checkCloser(OpenerKind::left, MathErrorKind::missingLeft);
                    ++m_pos;
                    readCommandName();
                    return name == "right" ? ListEnd::right : ListEnd::middle;
                }
                if (name == "end") {
                    checkCloser(OpenerKind::environment, MathErrorKind::missingBegin);
                    ++m_pos;
                    readCommandName();
                    return ListEnd::end;
                }
                if (name == "hline") {
                    ++m_pos;
                    readCommandName();
                    if (!anyOpen(OpenerKind::environment))
                        fail(MathErrorKind::missingEnvironment);
                    // The rule goes above the row being read, at index rows.size()-1. parseRows
                    // starts each table with one row, so an \hline before the first row gives 0,
                    // and one after "a\\" gives 1. It is recorded only when the environment is
                    // innermost; an \hline inside a group within a table is dropped.
                    if (m_stack.back().kind == OpenerKind::environment && !m_tables.empty())
                        m_tables.back()->horizontalRulesBefore.push_back(int(m_tables.back()->rows.size()) - 1);
                    continue;
                }
                if (const MathCommands::Fraction* kind = MathCommands::findInfix(name)) {
                    ++m_pos;
                    readCommandName();
                    // A second infix fraction in the same list fails, as with "a \over b \over c".
                    if (infix.present)
                        fail(MathErrorKind::other);
                    infix.present = true;
                    // Everything read so far becomes the numerator, and `out` then collects the
                    // denominator until the list ends.
                    infix.numerator = std::move(out);
                    out.clear();
                    infix.node = fractionNode(*kind);
                    continue;
                }
            }
            // Everything that is not a closer or a list-level command is one nucleus with its
            // scripts.
            parseItem(out);
        }
    }

    // Skips the optional spacing bracket after a row break without reading its value; with no ']'
    // later in the source, the '[' is left to be read as content.
    void skipRowSpacing() {
        skipSpace();
        if (peek() == '[') {
            size_t close = m_text.find(']', m_pos);
            if (close != std::u32string::npos)
                m_pos = close + 1;
        }
    }

    // One nucleus with its scripts.
    void parseItem(MathList& out) {
        MathNode node;
        char32_t c = peek();
        // A script or prime with no nucleus gets an empty group as its base.
        if (c == '^' || c == '_' || c == '\'') {
            node.kind = MathNode::Kind::group; // an empty base: {}^{14}_{6}C
        } else if (!parseNucleus(node, out)) {
            return;
        }
        parseScripts(node);
        out.push_back(std::move(node));
    }

    // Primes and a following ^ share one superscript. In "x'^2" the 2 is appended after the prime,
    // while "x^2'", "x^a^b" and "x_a_b" fail.
    void parseScripts(MathNode& node) {
        bool primesOnly = false;
        for (;;) {
            skipSpace();
            char32_t c = peek();
            if (c == '^') {
                if (node.hasSup && !primesOnly)
                    fail(MathErrorKind::other);
                ++m_pos;
                MathList arg = parseScriptArgument();
                for (auto& n : arg)
                    node.sup.push_back(std::move(n));
                node.hasSup = true;
                primesOnly = false;
            } else if (c == '_') {
                if (node.hasSub)
                    fail(MathErrorKind::other);
                ++m_pos;
                node.sub = parseScriptArgument();
                node.hasSub = true;
            } else if (c == '\'') {
                if (node.hasSup)
                    fail(MathErrorKind::other);
                // Each apostrophe in a row adds one prime node, so "x'''" gets three in its
                // superscript.
                while (peek() == '\'') {
                    ++m_pos;
                    MathNode prime;
                    prime.codePoint = 0x2032;
                    node.sup.push_back(prime);
                }
                node.hasSup = true;
                primesOnly = true;
            } else if (c == '\\') {
                std::string name = peekCommandName();
                if (name != "limits" && name != "nolimits")
                    return;
                // \limits and \nolimits are accepted only right after a large operator or named
                // function, and the last one given wins.
                if (node.kind != MathNode::Kind::largeOp)
                    fail(MathErrorKind::other);
                ++m_pos;
                readCommandName();
                node.limits = name == "limits" ? MathLimits::always : MathLimits::beside;
            } else {
                return;
            }
        }
    }

    // A script's argument is a braced group or one nucleus; "x^" at the end of input, "x^}" and
    // "x^^" all fail.
    MathList parseScriptArgument() {
        skipSpace();
        if (atEnd())
            fail(MathErrorKind::other);
        char32_t c = peek();
        if (c == '{') {
            ++m_pos;
            return parseGroupBody();
        }
        if (c == '}' || c == '&' || c == '^' || c == '_')
            fail(MathErrorKind::other);
        return parseOneNucleus();
    }

    // A required argument: a braced group or one token.
    MathList parseArgument() {
        skipSpace();
        if (atEnd())
            fail(MathErrorKind::characterNotFound);
        char32_t c = peek();
        if (c == '{') {
            ++m_pos;
            return parseGroupBody();
        }
        // A '}' where an argument is due fails with characterNotFound while a brace group is open,
        // since the argument is missing before the group's end; with no group open the brace
        // itself is stray.
        if (c == '}')
            fail(anyOpen(OpenerKind::brace) ? MathErrorKind::characterNotFound : MathErrorKind::mismatchedBraces);
        if (c == '&' || c == '^' || c == '_')
            fail(MathErrorKind::characterNotFound);
        // Closers and row breaks cannot start an argument, so "\frac a\right)" fails here instead
        // of closing a \left.
        if (c == '\\') {
            std::string name = peekCommandName();
            if (name == "right" || name == "middle" || name == "end" || name == "cr" || name == "newline" ||
                (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\\'))
                fail(MathErrorKind::characterNotFound);
        }
        return parseOneNucleus();
    }

    // An argument of one token: a level of nesting like a braced one, so that \sqrt\sqrt x counts as
    // \sqrt{\sqrt{x}}.
    MathList parseOneNucleus() {
        // Counts as one level of nesting, like a braced argument.
        const Nesting nesting(m_depth);
        MathList list;
        MathNode node;
        // When the token makes no node, as a switch does, the argument holds only what the switch
        // added, possibly nothing.
        if (parseNucleus(node, list))
            list.push_back(std::move(node));
        return list;
    }

    // The alphabet lasts for this argument only. A one-token argument has no group end that would
    // restore it, so it is restored here.
    MathList parseArgumentIn(MathAlphabet alphabet) {
        MathAlphabet saved = m_alphabet;
        m_alphabet = alphabet;
        MathList list = parseArgument();
        m_alphabet = saved;
        return list;
    }

    // After "{": the list up to the matching "}".
    MathList parseGroupBody() { return parseEnclosed(OpenerKind::brace); }

    // After an opening brace or bracket: the list up to its closer; font switches inside end with it.
    MathList parseEnclosed(OpenerKind opener) {
        // The closer is not checked on return: with this opener innermost, parseItems can return
        // only its matching brace or bracket, and every other closer, or the end of input, fails.
        const Nesting nesting(m_depth);
        MathAlphabet saved = m_alphabet;
        m_stack.push_back({opener});
        MathList list;
        parseList(list);
        m_stack.pop_back();
        // Restoring the alphabet is what makes a switch such as \bf inside {…} end at its '}'.
        m_alphabet = saved;
        return list;
    }

    // The raw text of a braced argument ("{name}"), for names, colours and dimensions.
    std::u32string parseRawArgument() {
        // Takes the text up to the first '}' verbatim, with no escapes and no comment skipping; "{
        // 2pt }" returns " 2pt ".
        const Nesting nesting(m_depth);
        skipSpace();
        if (peek() != '{')
            fail(MathErrorKind::characterNotFound);
        size_t close = m_text.find('}', m_pos);
        if (close == std::u32string::npos)
            fail(MathErrorKind::mismatchedBraces);
        std::u32string raw = m_text.substr(m_pos + 1, close - m_pos - 1);
        m_pos = close + 1;
        return raw;
    }

    // Returns nullopt when no '[' follows; an empty "[]" gives an empty list, not nullopt.
    std::optional<MathList> parseOptionalArgument() {
        skipSpace();
        if (peek() != '[')
            return std::nullopt;
        ++m_pos;
        return parseEnclosed(OpenerKind::bracket);
    }

    static MathNode symbol(char32_t c, MathAtomType type, MathAlphabet alphabet = MathAlphabet::normal) {
        MathNode node;
        node.codePoint = c;
        node.type = type;
        node.alphabet = alphabet;
        return node;
    }

    static MathNode space(double em) {
        MathNode node;
        node.kind = MathNode::Kind::space;
        node.sizeEm = em;
        return node;
    }

    static MathNode groupOf(MathList list, MathAtomType type = MathAtomType::ord) {
        MathNode node;
        node.kind = MathNode::Kind::group;
        node.type = type;
        node.body = std::move(list);
        return node;
    }

    // Reads a nucleus into `node`. Returns false when the construct was added to `out` by itself or
    // produced nothing (style switches inside the list).
    bool parseNucleus(MathNode& node, MathList& out) {
        // Callers skip space and check for the end of input first, so m_pos is in range here.
        char32_t c = m_text[m_pos];
        if (c == '{') {
            ++m_pos;
            node = groupOf(parseGroupBody());
            return true;
        }
        if (c == '\\') {
            ++m_pos;
            return parseCommand(readCommandName(), node, out);
        }
        ++m_pos;
        // ASCII characters that have a class of their own; '-' and '*' are mapped to other code
        // points as bin atoms.
        switch (c) {
        case '+':
            node = symbol('+', MathAtomType::bin);
            return true;
        case '-':
            node = symbol(0x2212, MathAtomType::bin);
            return true;
        case '*':
            node = symbol(0x2217, MathAtomType::bin);
            return true;
        case '=':
        case '<':
        case '>':
        case ':':
            node = symbol(c, MathAtomType::rel);
            return true;
        case ',':
        case ';':
            node = symbol(c, MathAtomType::punct);
            return true;
        // '!' and '?' are set as close atoms, which gives them TeX's spacing.
        case '!':
        case '?':
        case ')':
        case ']':
            node = symbol(c, MathAtomType::close);
            return true;
        case '(':
        case '[':
            node = symbol(c, MathAtomType::open);
            return true;
        // '~' is a word space, not a symbol.
        case '~':
            node = space(MathCommands::wordSpace);
            return true;
        case '$':
        case '#':
            fail(MathErrorKind::other);
        // Reached only where '&' was not first met as a cell separator, as right after \not.
        case '&':
            fail(MathErrorKind::missingEnvironment);
        default:
            break;
        }
        // Any other ASCII character is an ord in the current alphabet.
        if (c < 0x80) {
            node = symbol(c, MathAtomType::ord, m_alphabet);
            return true;
        }
        // A typed non-ASCII character that the symbol table names is read as that command, so it
        // gets the same class and handling.
        if (const auto* entry = MathSymbols::findCodePoint(c))
            return parseCommand(entry->name, node, out);
        node = symbol(c, MathAtomType::ord, m_alphabet);
        return true;
    }

    // Returns the code point of a \left, \right, \middle or \big-like delimiter, or of one inside
    // \genfrac's braces, with '.' for the null delimiter. '<' and '>' are mapped to other code
    // points.
    char32_t parseDelimiter() {
        skipSpace();
        if (atEnd())
            fail(MathErrorKind::missingDelimiter);
        char32_t c = m_text[m_pos];
        if (c == '\\') {
            ++m_pos;
            std::string name = readCommandName();
            // Commands that MathCommands defines as plain symbols, such as \{, are returned
            // without the delimiter check.
            if (const MathCommands::Command* command = MathCommands::find(name))
                if (const auto* glyph = std::get_if<MathCommands::Symbol>(command))
                    return glyph->codePoint; // \{ \lbrace \|...
            const auto* entry = MathSymbols::find(name);
            if (!entry) {
                // A structural command in delimiter position, as in "\left\frac", is an invalid
                // delimiter rather than an unknown command.
                if (isKnownCommand(name))
                    fail(MathErrorKind::invalidDelimiter);
                fail(MathErrorKind::unknownCommand);
            }
            if (!isDelimiterCodePoint(entry->codePoint))
                fail(MathErrorKind::invalidDelimiter);
            return entry->codePoint;
        }
        ++m_pos;
        switch (c) {
        case '.':
            return '.';
        case '(':
        case ')':
        case '[':
        case ']':
        case '|':
        case '/':
            return c;
        case '<':
            return 0x27E8;
        case '>':
            return 0x27E9;
        default:
            break;
        }
        // Typed non-ASCII delimiters pass only if they are in the delimiter set; any other
        // character falls through to the failure.
        if (c >= 0x80 && isDelimiterCodePoint(c))
            return c; // typed ⟨ ⌊ ‖...

        fail(MathErrorKind::invalidDelimiter);
    }

    // The commands that count as known when they appear in delimiter position but are not
    // delimiters.
    static bool isKnownCommand(const std::string& name) {
        static const char* const structural[] = {"frac", "dfrac", "tfrac", "cfrac",  "binom", "dbinom", "tbinom",
                                                 "sqrt", "left",  "right", "middle", "text",  "begin",  "end"};
        return std::find_if(std::begin(structural), std::end(structural), [&](const char* s) { return name == s; }) !=
               std::end(structural);
    }

    // A dimension in em: "<number><unit>" with units em ex mu pt.
    double parseDimension(const std::u32string& raw) {
        std::string text;
        for (char32_t c : raw)
            if (c != ' ')
                text += char(c < 0x80 ? c : '?');
        size_t i = 0;
        double sign = 1;
        while (i < text.size() && (text[i] == '-' || text[i] == '+')) {
            if (text[i] == '-')
                sign = -sign;
            ++i;
        }
        size_t start = i;
        while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
            ++i;
        if (i == start)
            fail(MathErrorKind::other);
        bool ok = false;
        double value = QString::fromStdString(text.substr(start, i - start)).toDouble(&ok);
        if (!ok)
            fail(MathErrorKind::other);
        // The unit is everything after the number and must match exactly: "2 pt" works because
        // spaces were dropped, while "2PT", "2" or "2pts" fail.
        std::string unit = text.substr(i);
        double em;
        if (unit == "em")
            em = value;
        else if (unit == "ex")
            em = value * 0.431;
        else if (unit == "mu")
            em = value * MathCommands::mu;
        else if (unit == "pt")
            em = value / 10;
        else
            fail(MathErrorKind::other);
        return sign * em;
    }

    // "\kern2pt", "\kern{2pt}", "\mkern 3mu".
    double parseInlineDimension() {
        skipSpace();
        if (peek() == '{')
            return parseDimension(parseRawArgument());
        std::u32string raw;
        while (!atEnd() && (m_text[m_pos] == '-' || m_text[m_pos] == '+' || m_text[m_pos] == '.' ||
                            (m_text[m_pos] >= '0' && m_text[m_pos] <= '9') || m_text[m_pos] == ' '))
            raw += m_text[m_pos++];
        for (int i = 0; i < 2 && !atEnd() && isLetter(m_text[m_pos]); ++i)
            raw += m_text[m_pos++];
        return parseDimension(raw);
    }

    // Six characters without '#' are tried as hex first, as in "FF0000", and then as a Qt colour
    // name or #-form. Forcing full alpha keeps every valid colour, black included, apart from 0,
    // which means the formula's colour.
    QRgb parseColor() {
        std::u32string raw = parseRawArgument();
        QString name = QString::fromStdU32String(raw).trimmed();
        QColor color;
        if (name.size() == 6 && !name.startsWith('#'))
            color = QColor(QStringLiteral("#") + name);
        if (!color.isValid())
            color = QColor::fromString(name);
        if (color.isValid())
            return color.rgb() | 0xFF000000u;
        // A colour name we do not know keeps the current colour; anything else is malformed.
        bool word = !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
            return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        });
        if (!word)
            fail(MathErrorKind::other);
        return 0;
    }

    // Reads a \text-like argument as plain text: either one character, or a braced run in which
    // nested braces only count depth. In the run, a backslash before a non-letter adds that
    // character, \space and \quad add spaces, other text-font commands are dropped and their
    // argument's text kept, and tabs and newlines become spaces.
    MathNode textRun(MathAlphabet alphabet) {
        skipSpace();
        if (atEnd())
            fail(MathErrorKind::characterNotFound);
        MathNode node;
        node.kind = MathNode::Kind::text;
        node.alphabet = alphabet;
        if (peek() != '{') {
            // One token.
            char32_t c = m_text[m_pos++];
            // A one-token text argument cannot be a command.
            if (c == '\\')
                fail(MathErrorKind::characterNotFound);
            node.text = QString::fromStdU32String(std::u32string(1, c));
            return node;
        }
        ++m_pos;
        std::u32string text;
        const Nesting nesting(m_depth);
        int depth = 1;
        // Pushed so that running out of input inside the text blames an open brace.
        m_stack.push_back({OpenerKind::brace});
        for (;;) {
            if (atEnd())
                fail(blame(m_stack.back()));
            char32_t c = m_text[m_pos++];
            if (c == '{') {
                // The run already counts one level through its Nesting guard; each inner '{' is
                // checked as one more level on top of m_depth.
                if (m_depth + depth > MathParser::maximumNesting) // braces inside the text count too
                    fail(MathErrorKind::tooDeeplyNested);
                ++depth;
            } else if (c == '}') {
                if (--depth == 0)
                    break;
            } else if (c == '\\') {
                if (atEnd())
                    fail(MathErrorKind::other);
                char32_t n = m_text[m_pos];
                if (!isLetter(n)) {
                    ++m_pos;
                    // A backslash-space becomes a no-break space; any other non-letter after a
                    // backslash, such as \{ or \%, adds that character itself.
                    text += n == ' ' ? U'\u00A0' : n;
                } else {
                    std::string name;
                    while (!atEnd() && isLetter(m_text[m_pos]))
                        name += char(m_text[m_pos++]);
                    // Nested text font commands keep their argument's text.
                    const MathCommands::Command* command = MathCommands::find(name);
                    const bool known = command && std::holds_alternative<MathCommands::TextRun>(*command);
                    // Only the name is consumed, so a text-font command's braces are read by the
                    // loop as depth, and its argument's characters stay in the text.
                    if (name == "space" || name == "quad") {
                        text += name == "quad" ? U"\u2003" : U" ";
                    } else if (!known) {
                        fail(MathErrorKind::unknownCommand);
                    }
                }
            } else if (c == '~') {
                text += U'\u00A0';
            } else if (c == '$') {
                fail(MathErrorKind::other);
            } else {
                // Text keeps its spaces, unlike math, and control characters become plain spaces.
                text += c == '\t' || c == '\n' || c == '\r' ? U' ' : c;
            }
        }
        m_stack.pop_back();
        node.text = QString::fromStdU32String(text);
        return node;
    }

    // With `limits`, scripts go above and below in display style only; without it, they go beside.
    MathNode namedOperator(const QString& text, bool limits) {
        MathNode node;
        node.kind = MathNode::Kind::largeOp;
        node.type = MathAtomType::op;
        node.text = text;
        node.limits = limits ? MathLimits::displayOnly : MathLimits::beside;
        return node;
    }

    // "{name}" after \begin or \end.
    std::string readEnvironmentName() {
        // The name is letters and '*'. "{pmatrix}" reads "pmatrix", "{}" fails with
        // missingEnvironment, and "{p matrix}" stops at the space and fails with
        // characterNotFound.
        const Nesting nesting(m_depth);
        skipSpace();
        if (peek() != '{')
            fail(MathErrorKind::missingEnvironment);
        ++m_pos;
        std::string name;
        while (!atEnd() && (isLetter(m_text[m_pos]) || m_text[m_pos] == '*'))
            name += char(m_text[m_pos++]);
        if (peek() != '}')
            fail(name.empty() ? MathErrorKind::missingEnvironment : MathErrorKind::characterNotFound);
        ++m_pos;
        if (name.empty())
            fail(MathErrorKind::missingEnvironment);
        return name;
    }

    // The most cells a row of `table` may hold (0: any), reading the argument that sets it.
    int readColumnLimit(MathTable& table) {
        using MathEnvironments::ColumnLimit;
        // Fixed limits need no argument. For fromPairs, a braced pair count is read, so {2} allows
        // 4 cells in a row; zero, a negative count or a non-number fails.
        switch (MathEnvironments::rules(table.environment).columns) {
        case ColumnLimit::any:
            return 0;
        case ColumnLimit::one:
            return 1;
        case ColumnLimit::two:
            return 2;
        case ColumnLimit::fromPairs: {
            skipSpace();
            if (peek() != '{')
                fail(MathErrorKind::invalidNumberOfColumns);
            bool ok = false;
            int pairs = QString::fromStdU32String(parseRawArgument()).trimmed().toInt(&ok);
            if (!ok || pairs < 1)
                fail(MathErrorKind::invalidNumberOfColumns);
            return 2 * pairs;
        }
        case ColumnLimit::fromFormat:
            break;
        }
        // fromFormat reads an array-style column format. Each l, c or r adds a column and its
        // alignment, and each '|' records a rule before the columns counted so far: "{c|c}" gives
        // alignment "cc", a rule before column 1 and a limit of 2.
        skipSpace();
        if (peek() != '{')
            fail(MathErrorKind::invalidNumberOfColumns);
        std::u32string format = parseRawArgument();
        int columns = 0;
        for (char32_t c : format) {
            if (c == 'l' || c == 'c' || c == 'r') {
                table.columnAlignment += QChar(char16_t(c));
                ++columns;
            } else if (c == '|') {
                // A trailing '|' records the column count itself, a rule after the last column.
                table.verticalRulesBefore.push_back(columns);
            } else if (c != ' ') {
                fail(MathErrorKind::invalidNumberOfColumns);
            }
        }
        if (columns == 0)
            fail(MathErrorKind::invalidNumberOfColumns);
        return columns;
    }

    // The rows of a table up to the closer of its opener, which is read.
    void parseRows(MathTable& table, int maxColumns) {
        // Every row starts with one cell, so an environment with no content has one row holding
        // one empty cell.
        const Nesting nesting(m_depth);
        m_tables.push_back(&table);
        table.rows.emplace_back();
        for (;;) {
            MathList cell;
            // Each cell is its own list, so an infix fraction or a switch in one cell stops at the
            // next '&'.
            ListEnd end = parseList(cell);
            auto& row = table.rows.back();
            row.push_back(std::move(cell));
            // A row fails as soon as its extra cell is read, as with a third cell in a two-column
            // environment.
            if (maxColumns > 0 && int(row.size()) > maxColumns)
                fail(MathErrorKind::invalidNumberOfColumns);
            if (end == ListEnd::ampersand)
                continue;
            if (end == ListEnd::newline) {
                table.rows.emplace_back();
                continue;
            }
            // Any other closer ends the table: \end for an environment, '}' for \substack. The
            // caller reads what follows it.
            break;
        }
        m_tables.pop_back();
    }

    static MathNode tableNode(MathTable table) {
        MathNode node;
        node.kind = MathNode::Kind::table;
        // Delimited environments are \left…\right groups around the table, with their spacing.
        const MathEnvironments::Rules& rules = MathEnvironments::rules(table.environment);
        // Environments with a left or right delimiter get inner spacing, as a \left…\right group
        // would.
        if (rules.left || rules.right)
            node.type = MathAtomType::inner;
        node.table = std::move(table);
        return node;
    }

    // A fraction without its numerator and denominator.
    static MathNode fractionNode(const MathCommands::Fraction& kind) {
        MathNode node;
        node.kind = MathNode::Kind::fraction;
        node.type = MathAtomType::ord; // amsmath sets every fraction inside braces: an ordinary atom
        node.rule = kind.rule;
        node.fractionStyle = kind.style;
        node.left = kind.left;
        node.right = kind.right;
        return node;
    }

    // Reads the command `name` after its backslash. Returns true when it made `node`, false when it added
    // what it made to `out` itself or only changed the rest of the list.
    bool parseCommand(const std::string& name, MathNode& node, MathList& out) {
        // Names in MathCommands take precedence over same-named symbol-table entries; std::visit
        // picks the run overload for the command's kind.
        if (const MathCommands::Command* command = MathCommands::find(name))
            return std::visit([&](const auto& c) { return run(c, node, out); }, *command);
        const auto* entry = MathSymbols::find(name);
        if (!entry)
            fail(MathErrorKind::unknownCommand);
        node = symbolCommand(*entry, name);
        return true;
    }

    // Single glyphs, big operators and accents from the symbol table.
    MathNode symbolCommand(const MathSymbols::Entry& entry, const std::string& name) {
        using C = MathSymbols::SymbolClass;
        MathNode node;
        if (entry.symbolClass == C::accent) {
            // Four accent code points are stretchy and become overUnder nodes, and the first two
            // of these also take their scripts as labels; every other accent is a mark over its
            // body.
            const bool brace = entry.codePoint == 0x23DE || entry.codePoint == 0x23DF;
            const bool stretchy =
                brace || entry.codePoint == 0x2190 || entry.codePoint == 0x2192 || entry.codePoint == 0x2194;
            node.kind = stretchy ? MathNode::Kind::overUnder : MathNode::Kind::accent;
            node.codePoint = entry.codePoint;
            if (stretchy) {
                // The stretchy accent is placed above unless the command's name starts with
                // "under".
                node.over = name.rfind("under", 0) != 0;
                if (brace)
                    node.limits = MathLimits::always; // its scripts become labels
            } else {
                // The accent is stretched over the whole body when the command's name starts with
                // "wide".
                node.wide = name.rfind("wide", 0) == 0;
            }
            node.body = parseArgument();
            return node;
        }
        if (entry.symbolClass == C::space)
            return space(MathCommands::wordSpace);
        if (entry.symbolClass == C::op) {
            node.kind = MathNode::Kind::largeOp;
            node.type = MathAtomType::op;
            node.codePoint = entry.codePoint;
            // Integrals keep their scripts beside them even in display style.
            const bool integral = (entry.codePoint >= 0x222B && entry.codePoint <= 0x2233) ||
                                  (entry.codePoint >= 0x2A0B && entry.codePoint <= 0x2A1C);
            // Two ranges of operator code points keep their scripts beside them; every other
            // operator puts them above and below in display style.
            node.limits = integral ? MathLimits::beside : MathLimits::displayOnly;
            return node;
        }
        node = symbol(entry.codePoint, typeOf(entry.symbolClass));
        // Greek and other letters follow the alphabet of their group (\mathbf{\alpha}).
        node.alphabet = m_alphabet;
        return node;
    }

    // What each kind of command does.

    bool run(const MathCommands::Fraction& kind, MathNode& node, MathList&) {
        node = fractionNode(kind);
        node.body = parseArgument();
        node.second = parseArgument();
        return true;
    }

    bool run(const MathCommands::BigDelimiter& big, MathNode& node, MathList&) {
        node.kind = MathNode::Kind::bigDelimiter;
        node.sizeEm = big.sizeEm;
        node.type = big.type;
        // The delimiter is required: "\big" at the end of input fails with missingDelimiter.
        node.codePoint = parseDelimiter();
        return true;
    }

    bool run(const MathCommands::ExtensibleArrow& arrow, MathNode& node, MathList&) {
        node.kind = MathNode::Kind::arrowLabel;
        node.type = MathAtomType::rel;
        node.codePoint = arrow.codePoint;
        // "\xrightarrow[below]{above}": the optional argument comes first and becomes the lower
        // label.
        if (auto below = parseOptionalArgument())
            node.third = std::move(*below);
        node.second = parseArgument();
        return true;
    }

    bool run(const MathCommands::Line& line, MathNode& node, MathList&) {
        node.kind = MathNode::Kind::lineOver;
        node.over = line.over;
        node.body = parseArgument();
        return true;
    }

    bool run(const MathCommands::Stack& stack, MathNode& node, MathList&) {
        node.kind = MathNode::Kind::overUnder;
        node.over = stack.over;
        // The first argument goes in `second`, above or below, and the second argument is the
        // base: "\overset{!}{=}" has body "=" and second "!".
        node.second = parseArgument();
        node.body = parseArgument();
        // As amsmath: a relation or binary operator keeps its class (\overset{!}{=}), anything else is
        // ordinary (\underset{x}{\lim} f takes no space before f).
        if (stack.relation)
            node.type = MathAtomType::rel;
        else if (node.body.size() == 1 &&
                 (node.body.front().type == MathAtomType::rel || node.body.front().type == MathAtomType::bin))
            node.type = node.body.front().type;
        return true;
    }

    bool run(const MathCommands::Phantom& phantom, MathNode& node, MathList&) {
        node.kind = MathNode::Kind::phantom;
        node.phantom = phantom.keeps;
        node.body = parseArgument();
        return true;
    }

    bool run(const MathCommands::TextRun& text, MathNode& node, MathList&) {
        node = textRun(text.alphabet);
        return true;
    }

    bool run(const MathCommands::AlphabetArgument& font, MathNode& node, MathList&) {
        // When the body is a non-empty run of ASCII letters and digits without scripts, it becomes
        // one text node in the italic alphabet; anything else, such as "\mathit{x^2}", stays a
        // group.
        node = groupOf(parseArgumentIn(font.alphabet));
        // \mathit sets a word in the text italic face, with its ligatures and kerning (\mathit{diff}).
        if (font.alphabet == MathAlphabet::italic) {
            QString word;
            for (const MathNode& n : node.body) {
                if (n.kind != MathNode::Kind::symbol || n.hasSup || n.hasSub || n.codePoint >= 0x80 ||
                    !(isLetter(n.codePoint) || (n.codePoint >= '0' && n.codePoint <= '9')))
                    return true;
                word += QChar(char16_t(n.codePoint));
            }
            if (!word.isEmpty()) {
                node = MathNode{};
                node.kind = MathNode::Kind::text;
                node.alphabet = MathAlphabet::italic;
                node.text = word;
            }
        }
        return true;
    }

    bool run(const MathCommands::AlphabetSwitch& font, MathNode&, MathList&) {
        // The switch lasts until the enclosing group or bracket ends, or to the end of the formula
        // at top level.
        m_alphabet = font.alphabet;
        return false;
    }

    bool run(const MathCommands::StyleSwitch& style, MathNode&, MathList& out) {
        // A styleChange node applies to the rest of the list it is pushed into.
        MathNode change;
        change.kind = MathNode::Kind::styleChange;
        change.style = style.style;
        out.push_back(std::move(change));
        return false;
    }

    bool run(const MathCommands::AtomClass& atom, MathNode& node, MathList&) {
        node = groupOf(parseArgument(), atom.type);
        return true;
    }

    bool run(const MathCommands::NamedOperator& name, MathNode& node, MathList&) {
        node = namedOperator(QString::fromUtf8(name.text), name.limits);
        return true;
    }

    bool run(const MathCommands::OperatorName& name, MathNode& node, MathList&) {
        node = namedOperator({}, name.limits);
        node.body = parseArgumentIn(MathAlphabet::roman);
        return true;
    }

    // Pushes a space before the word, then builds a group of an optional '(', the word "mod" with
    // 6mu after it when asked for, the argument's nodes, and the ')'. With parentheses and the
    // word, this gives 8mu and then the group "( mod 6mu x )".
    bool run(const MathCommands::Modulo& modulo, MathNode& node, MathList& out) {
        // amsmath's room before the word in a formula set within text, as cards set theirs.
        out.push_back(space((modulo.parentheses ? 8 : 12) * MathCommands::mu));
        MathList body;
        if (modulo.parentheses)
            body.push_back(symbol('(', MathAtomType::open));
        if (modulo.word) {
            body.push_back(modWord());
            body.push_back(space(6 * MathCommands::mu));
        }
        for (auto& n : parseArgument())
            body.push_back(std::move(n));
        if (modulo.parentheses)
            body.push_back(symbol(')', MathAtomType::close));
        node = groupOf(std::move(body));
        return true;
    }

    bool run(const MathCommands::Space& width, MathNode& node, MathList&) {
        node = space(width.em);
        return true;
    }

    // The symbol keeps its class inside a group of that same class, flanked by its fixed spaces.
    bool run(const MathCommands::SpacedSymbol& glyph, MathNode& node, MathList&) {
        MathList body;
        body.push_back(space(glyph.before));
        body.push_back(symbol(glyph.codePoint, glyph.type));
        body.push_back(space(glyph.after));
        node = groupOf(std::move(body), glyph.type);
        return true;
    }

    // Only the formula itself takes a tag, and only one.
    bool run(const MathCommands::Tag& tag, MathNode&, MathList&) {
        // m_depth counts every group, argument, fence and table around the \tag, so any of these,
        // or a second \tag, makes it fail.
        if (m_depth > 0 || !m_stack.empty() || m_tag)
            fail(MathErrorKind::other);
        MathNode node = textRun(MathAlphabet::roman);
        node.kind = MathNode::Kind::tag;
        // The tag's text is wrapped in parentheses when its command asks for them.
        if (tag.parentheses)
            node.text = QLatin1Char('(') + node.text + QLatin1Char(')');
        m_tag = std::move(node);
        // Nothing is added at the tag's place; parseFormula appends the tag at the end.
        return false;
    }

    bool run(const MathCommands::Strike& strike, MathNode& node, MathList&) {
        node.kind = MathNode::Kind::strike;
        node.strike = strike.line;
        node.body = parseArgument();
        return true;
    }

    // A sizeChange node scales the rest of the list it is pushed into.
    bool run(const MathCommands::SizeSwitch& size, MathNode&, MathList& out) {
        MathNode change;
        change.kind = MathNode::Kind::sizeChange;
        change.sizeEm = size.factor;
        out.push_back(std::move(change));
        return false;
    }

    bool run(const MathCommands::Symbol& glyph, MathNode& node, MathList&) {
        node = symbol(glyph.codePoint, glyph.type);
        return true;
    }

    bool run(MathCommands::Construct construct, MathNode& node, MathList& out) {
        using C = MathCommands::Construct;
        switch (construct) {
        case C::radical:
            node.kind = MathNode::Kind::radical;
            // "\sqrt[3]{x}": the optional index goes in `second`; without one, `second` stays
            // empty.
            if (auto index = parseOptionalArgument())
                node.second = std::move(*index);
            node.body = parseArgument();
            return true;
        case C::fenced:
            node = parseFenced();
            return true;
        case C::boxed:
            node.kind = MathNode::Kind::boxed;
            node.body = parseArgument();
            return true;
        case C::substack:
            node = parseSubstack();
            return true;
        // An invisible '(' that keeps only its height.
        case C::mathStrut:
            node.kind = MathNode::Kind::phantom;
            node.phantom = MathPhantom::height;
            node.body.push_back(symbol('(', MathAtomType::open));
            return true;
        // The colour applies to the rest of the current list.
        case C::colorSwitch:
            out.push_back(colorChange());
            return false;
        // The colour node heads a group built from the argument, so the colour ends with that
        // group.
        case C::textColor: {
            MathList body;
            body.push_back(colorChange());
            for (auto& n : parseArgument())
                body.push_back(std::move(n));
            node = groupOf(std::move(body));
            return true;
        }
        case C::binaryMod:
            node = modWord();
            node.type = MathAtomType::bin;
            return true;
        case C::negation:
            node = parseNegation();
            return true;
        case C::environment:
            node = parseEnvironment();
            return true;
        // A command of this kind met as a nucleus of its own fails below.
        case C::misplacedLimits:
            break;
        case C::spaceArgument:
            node = space(parseDimension(parseRawArgument()));
            return true;
        case C::kern:
            node = space(parseInlineDimension());
            return true;
        case C::textBox:
            node = textRun(MathAlphabet::roman);
            return true;
        case C::smash:
            node.kind = MathNode::Kind::smash;
            node.smash = parseSmashedSides();
            node.body = parseArgument();
            return true;
        case C::raiseBox: {
            // The dimension is read first and then the text, as in "\raisebox{1ex}{text}".
            const double raise = parseDimension(parseRawArgument());
            node.kind = MathNode::Kind::raised;
            node.sizeEm = raise;
            node.body.push_back(textRun(MathAlphabet::roman));
            return true;
        }
        case C::generalFraction:
            node = parseGeneralFraction();
            return true;
        }
        // Reached by misplacedLimits and by any construct value that no case returns for.
        fail(MathErrorKind::other);
    }

    // \smash's optional t (height), b (depth) or both.
    MathSmash parseSmashedSides() {
        // "[t]" gives height, "[b]" gives depth, and "[tb]", "[]" or no bracket give both; any
        // other item fails.
        std::optional<MathList> sides = parseOptionalArgument();
        if (!sides)
            return MathSmash::heightAndDepth;
        bool top = false, bottom = false;
        for (const MathNode& side : *sides) {
            if (side.kind == MathNode::Kind::symbol && side.codePoint == 't')
                top = true;
            else if (side.kind == MathNode::Kind::symbol && side.codePoint == 'b')
                bottom = true;
            else
                fail(MathErrorKind::other);
        }
        if (top == bottom)
            return MathSmash::heightAndDepth;
        return top ? MathSmash::height : MathSmash::depth;
    }

    // A \genfrac delimiter: {}, {.}, {(}, {\langle}...; 0 for none.
    char32_t parseFractionDelimiter() {
        // "{}" and "{.}" both give 0, no delimiter.
        skipSpace();
        if (peek() != '{')
            fail(MathErrorKind::characterNotFound);
        ++m_pos;
        skipSpace();
        char32_t c = 0;
        if (peek() != '}')
            c = parseDelimiter();
        skipSpace();
        if (peek() != '}')
            fail(MathErrorKind::invalidDelimiter);
        ++m_pos;
        return c == '.' ? 0 : c;
    }

    // "\genfrac{left}{right}{thickness}{style}{num}{den}". An empty thickness leaves sizeEm at 0,
    // "0pt" sets rule to false so no line is drawn, and a negative value fails.
    MathNode parseGeneralFraction() {
        MathNode node = fractionNode({});
        node.left = parseFractionDelimiter();
        node.right = parseFractionDelimiter();
        if (const QString thickness = QString::fromStdU32String(parseRawArgument()).trimmed(); !thickness.isEmpty()) {
            node.sizeEm = parseDimension(thickness.toStdU32String());
            if (node.sizeEm < 0)
                fail(MathErrorKind::other);
            node.rule = node.sizeEm > 0;
        }
        static constexpr MathFractionStyle styles[] = {MathFractionStyle::display, MathFractionStyle::text,
                                                       MathFractionStyle::script, MathFractionStyle::scriptScript};
        const QString style = QString::fromStdU32String(parseRawArgument()).trimmed();
        // The style is one digit from display to scriptScript, so "2" gives script; an empty style
        // leaves automatic, and anything else fails.
        if (style.size() == 1 && style[0] >= QLatin1Char('0') && style[0] <= QLatin1Char('3'))
            node.fractionStyle = styles[style[0].unicode() - '0'];
        else if (!style.isEmpty())
            fail(MathErrorKind::other);
        node.body = parseArgument();
        node.second = parseArgument();
        return node;
    }

    static MathNode modWord() {
        MathNode word;
        word.kind = MathNode::Kind::text;
        word.alphabet = MathAlphabet::roman;
        word.text = QStringLiteral("mod");
        return word;
    }

    MathNode colorChange() {
        MathNode change;
        change.kind = MathNode::Kind::colorChange;
        change.color = parseColor();
        return change;
    }

    // "\left( a \middle| b \right)": each segment before a \middle or \right goes in cells, and
    // each \middle's delimiter goes in middles, so cells always holds one more entry than middles.
    MathNode parseFenced() {
        MathNode node;
        node.kind = MathNode::Kind::fenced;
        node.type = MathAtomType::inner;
        node.left = parseDelimiter();
        // The nesting level starts after the left delimiter and covers the segments.
        const Nesting nesting(m_depth);
        m_stack.push_back({OpenerKind::left});
        for (;;) {
            MathList segment;
            ListEnd end = parseList(segment);
            node.cells.push_back(std::move(segment));
            // With this \left innermost, a list here can end only at \middle or \right, which
            // parseItems consumed; the delimiter follows it.
            char32_t delimiter = parseDelimiter();
            if (end == ListEnd::middle) {
                node.middles.push_back(delimiter);
                continue;
            }
            node.right = delimiter;
            break;
        }
        m_stack.pop_back();
        return node;
    }

    // \not reads only the next nucleus, without its scripts. A symbol with a precomposed negation
    // is replaced by it and keeps its class, as with "\not=". Anything else is wrapped in a
    // negation node that takes the atom's class.
    MathNode parseNegation() {
        const Nesting nesting(m_depth);
        skipSpace();
        if (atEnd())
            fail(MathErrorKind::characterNotFound);
        MathNode next;
        MathList extra;
        // A switch right after \not makes no atom and fails.
        if (!parseNucleus(next, extra))
            fail(MathErrorKind::other);
        if (next.kind == MathNode::Kind::symbol) {
            if (char32_t n = negated(next.codePoint)) {
                next.codePoint = n;
                return next;
            }
        }
        MathNode node;
        node.kind = MathNode::Kind::negation;
        node.type = next.type;
        node.body.push_back(std::move(next));
        return node;
    }

    // The order is fixed: the name, the column-limit argument if the environment has one, the rows
    // up to \end, and then \end's own name.
    MathNode parseEnvironment() {
        const std::string name = readEnvironmentName();
        const std::optional<MathEnvironment> environment = MathEnvironments::named(name);
        if (!environment)
            fail(MathErrorKind::invalidEnvironment);
        MathTable table;
        table.environment = *environment;
        const int maxColumns = readColumnLimit(table);
        m_stack.push_back({OpenerKind::environment});
        parseRows(table, maxColumns);
        // \end: its name must be the one begun.
        if (readEnvironmentName() != name)
            fail(MathErrorKind::invalidEnvironment);
        m_stack.pop_back();
        // A final row break leaves an empty last row.
        if (table.rows.size() > 1 && table.rows.back().size() == 1 && table.rows.back().front().empty())
            table.rows.pop_back();
        return tableNode(std::move(table));
    }

    MathNode parseSubstack() {
        skipSpace();
        if (peek() != '{')
            fail(MathErrorKind::characterNotFound);
        ++m_pos;
        MathTable table;
        table.environment = MathEnvironment::substack;
        // The opener counts as an environment for row breaks and as a brace for its closing '}';
        // since it is not a plain environment, '&' inside fails, and no cell limit applies.
        m_stack.push_back({OpenerKind::environment, true});
        parseRows(table, 0);
        m_stack.pop_back();
        return tableNode(std::move(table));
    }
};

} // namespace

namespace MathParser {

// The result holds either the list or the kind of the first error, never both.
MathParseResult parse(const QString& source) {
    try {
        Parser parser(source);
        return {parser.parseFormula(), std::nullopt};
    } catch (const ParseFailure& failure) {
        return {std::nullopt, failure.kind};
    }
}

} // namespace MathParser

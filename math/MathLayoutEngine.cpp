#include "math/MathLayoutEngine.h"

#include "math/MathEnvironments.h"
#include "math/MathFont.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace MathLayoutEngine {
namespace {

using K = MathNode::Kind;

struct Box {
    double width = 0, height = 0, depth = 0;
    double italic = 0;
    double accentX = -1;         // top accent attachment; negative: the middle
    bool simpleGlyph = false;    // one ordinary glyph: scripts attach by the font's shifts only
    bool italicIncluded = false; // the width already holds the italic correction
    std::vector<Item> items;

    // Moves the items of `other` in: copying them at every level of nesting would make deep formulas
    // quadratic. `other` keeps its sizes, for the caller to place what follows.
    void append(Box&& other, double dx, double dy) {
        for (Item& item : other.items) {
            item.x += dx;
            item.y += dy;
        }
        if (items.empty())
            items = std::move(other.items);
        else
            items.insert(items.end(), other.items.begin(), other.items.end());
        other.items.clear();
    }
    void extend(double dy, const Box& other) {
        height = std::max(height, other.height + dy);
        depth = std::max(depth, other.depth - dy);
    }
    // Sets `other` on the baseline after what the box holds.
    void appendRight(Box&& other) {
        const double x = width;
        width += other.width;
        extend(0, other);
        append(std::move(other), x, 0);
    }
};

struct Style {
    MathStyle style = MathStyle::display;
    bool cramped = false;

    bool isDisplay() const { return style == MathStyle::display; }
    bool isScript() const { return style >= MathStyle::script; }
    // The font's script-size forms: 1 for script, 2 for scriptscript style, 0 otherwise.
    int scriptLevel() const { return isScript() ? int(style) - int(MathStyle::text) : 0; }
    Style superscript() const { return {isScript() ? MathStyle::scriptScript : MathStyle::script, cramped}; }
    Style subscript() const { return {superscript().style, true}; }
    Style numerator() const { return {smaller(), cramped}; }
    Style denominator() const { return {smaller(), true}; }
    Style crampedStyle() const { return {style, true}; }

private:
    MathStyle smaller() const {
        return style == MathStyle::display ? MathStyle::text
               : style == MathStyle::text  ? MathStyle::script
                                           : MathStyle::scriptScript;
    }
};

// Inter-atom spacing in mu: 1 thin, 2 medium, 3 thick; +10 only in display and text style.
constexpr int spacing[8][8] = {
    // Ord Op Bin Rel Open Close Punct Inner
    {0, 1, 12, 13, 0, 0, 0, 11},     // Ord
    {1, 1, 0, 13, 0, 0, 0, 11},      // Op
    {12, 12, 0, 0, 12, 0, 0, 12},    // Bin
    {13, 13, 0, 0, 13, 0, 0, 13},    // Rel
    {0, 0, 0, 0, 0, 0, 0, 0},        // Open
    {0, 1, 12, 13, 0, 0, 0, 11},     // Close
    {11, 11, 0, 11, 11, 11, 11, 11}, // Punct
    {11, 1, 12, 13, 11, 0, 11, 11},  // Inner
};

// The math italic letters, Greek and \partial included: TeX's math italic font.
bool isMathItalic(char32_t c) {
    return (c >= 0x1D434 && c <= 0x1D71B) || c == 0x210E;
}

char32_t offset(char32_t c, char32_t from, char32_t base) {
    return base + (c - from);
}

// The code point of a letter or digit in a math alphabet (the Mathematical Alphanumeric Symbols block and
// its holes in Letterlike Symbols).
char32_t mapAlphabet(char32_t c, MathAlphabet alphabet) {
    bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z', digit = c >= '0' && c <= '9';
    bool greekLower = c >= 0x3B1 && c <= 0x3C9, greekUpper = c >= 0x391 && c <= 0x3A9 && c != 0x3A2;
    // Italic Greek variants follow the italic alphabet after its lower-case letters.
    auto greekVariant = [](char32_t g) -> char32_t {
        switch (g) {
        case 0x3F5:
            return 0x1D716; // ϵ
        case 0x3D1:
            return 0x1D717; // ϑ
        case 0x3F0:
            return 0x1D718; // ϰ
        case 0x3D5:
            return 0x1D719; // ϕ
        case 0x3F1:
            return 0x1D71A; // ϱ
        case 0x3D6:
            return 0x1D71B; // ϖ
        default:
            return 0;
        }
    };
    switch (alphabet) {
    case MathAlphabet::normal:
    case MathAlphabet::italic:
        if (c == 'h')
            return 0x210E;
        if (c == 0x131 || c == 0x237)
            return c == 0x131 ? 0x1D6A4 : 0x1D6A5; // dotless i and j
        if (c == 0x2202)
            return 0x1D715; // TeX's \partial is slanted like the letters
        if (upper)
            return offset(c, 'A', 0x1D434);
        if (lower)
            return offset(c, 'a', 0x1D44E);
        if (greekLower)
            return offset(c, 0x3B1, 0x1D6FC);
        if (char32_t v = greekVariant(c))
            return v;
        if (alphabet == MathAlphabet::italic && greekUpper)
            return offset(c, 0x391, 0x1D6E2);
        return c;
    case MathAlphabet::roman:
        return c;
    case MathAlphabet::bold:
        if (upper)
            return offset(c, 'A', 0x1D400);
        if (lower)
            return offset(c, 'a', 0x1D41A);
        if (digit)
            return offset(c, '0', 0x1D7CE);
        if (greekUpper)
            return offset(c, 0x391, 0x1D6A8);
        if (greekLower)
            return offset(c, 0x3B1, 0x1D6C2);
        return c;
    case MathAlphabet::boldSymbol:
        if (upper)
            return offset(c, 'A', 0x1D468);
        if (lower)
            return offset(c, 'a', 0x1D482);
        if (digit)
            return offset(c, '0', 0x1D7CE);
        if (greekUpper)
            return offset(c, 0x391, 0x1D71C);
        if (greekLower)
            return offset(c, 0x3B1, 0x1D736);
        return c;
    case MathAlphabet::calligraphic:
        if (upper) {
            switch (c) {
            case 'B':
                return 0x212C;
            case 'E':
                return 0x2130;
            case 'F':
                return 0x2131;
            case 'H':
                return 0x210B;
            case 'I':
                return 0x2110;
            case 'L':
                return 0x2112;
            case 'M':
                return 0x2133;
            case 'R':
                return 0x211B;
            default:
                return offset(c, 'A', 0x1D49C);
            }
        }
        if (lower) {
            switch (c) {
            case 'e':
                return 0x212F;
            case 'g':
                return 0x210A;
            case 'o':
                return 0x2134;
            default:
                return offset(c, 'a', 0x1D4B6);
            }
        }
        return c;
    case MathAlphabet::blackboard:
        if (upper) {
            switch (c) {
            case 'C':
                return 0x2102;
            case 'H':
                return 0x210D;
            case 'N':
                return 0x2115;
            case 'P':
                return 0x2119;
            case 'Q':
                return 0x211A;
            case 'R':
                return 0x211D;
            case 'Z':
                return 0x2124;
            default:
                return offset(c, 'A', 0x1D538);
            }
        }
        if (lower)
            return offset(c, 'a', 0x1D552);
        if (digit)
            return offset(c, '0', 0x1D7D8);
        return c;
    case MathAlphabet::fraktur:
        if (upper) {
            switch (c) {
            case 'C':
                return 0x212D;
            case 'H':
                return 0x210C;
            case 'I':
                return 0x2111;
            case 'R':
                return 0x211C;
            case 'Z':
                return 0x2128;
            default:
                return offset(c, 'A', 0x1D504);
            }
        }
        if (lower)
            return offset(c, 'a', 0x1D51E);
        return c;
    case MathAlphabet::sansSerif:
        if (upper)
            return offset(c, 'A', 0x1D5A0);
        if (lower)
            return offset(c, 'a', 0x1D5BA);
        if (digit)
            return offset(c, '0', 0x1D7E2);
        return c;
    case MathAlphabet::monospace:
        if (upper)
            return offset(c, 'A', 0x1D670);
        if (lower)
            return offset(c, 'a', 0x1D68A);
        if (digit)
            return offset(c, '0', 0x1D7F6);
        return c;
    }
    return c;
}

// Half the height of TeX's box around a display-size sum, product or union, in em: 0.7 em of ink and a
// tenth of an em of room above and below.
constexpr double displayOperatorHalfHeight = 0.8;
// TeX's big_op_spacing5: the room above an upper limit and below a lower one, in em.
constexpr double limitPadding = 0.1;
// The font's size variants sit a hair under the \big sizes (1.2, 1.8, 2.4 and 3 em): the share of a size
// that a variant must reach.
constexpr double bigDelimiterFit = 0.99;
// LaTeX's \strut, 0.7 and 0.3 of the baseline skip of 1.2 em, in em.
constexpr double strutHeight = 0.84, strutDepth = 0.36;
// A math unit of TeX's script style, in em of the text size: Latin Modern's 7 pt design has a wider quad.
constexpr double texScriptMu = 0.817 / 18;
// TeX's braces over and under a body: a bar 0.12 em thick, 0.3 em clear of the body, in a band 0.64 em deep,
// and at least four 0.45 em pieces wide.
constexpr double texBraceBar = 0.12, texBraceBarGap = 0.3, braceBand = 0.64, texBraceMinimumWidth = 1.8;
// How far TeX's box of an arrow reaches over the axis, in em.
constexpr double arrowBoxAboveAxis = 0.117;
// The room between a body and an arrow under it, in em.
constexpr double arrowGapBelow = 0.13;
// TeX's sup1: the superscript shift of display style, in em.
constexpr double displaySuperscriptShiftUp = 0.413;
// TeX's sub_drop: how far below a tall nucleus's bottom its subscript's baseline goes at least, in em. The
// font's SubscriptBaselineDropMin is four times as much and drops the limits of integrals visibly lower.
constexpr double subscriptDrop = 0.05;
// The box of TeX's negation slash, in em.
constexpr double negationSlashHeight = 0.694, negationSlashDepth = 0.194;
// The height of the pieces TeX stacks into its vertical bars, in em.
constexpr double texBarPiece = 0.6;
// The italic correction of TeX's integral signs in text and display style, in em.
constexpr double texIntegralItalic = 0.194, texDisplayIntegralItalic = 0.444;
// TeX's sub1: how far a subscript without a superscript drops at least, in em.
constexpr double subscriptAloneShiftDown = 0.15;

class Engine {
public:
    Engine(MathFont& font, double size) : f(font), m_formulaSize(size), m_size(size) {}

    Box list(const MathList& nodes, Style s, QRgb color, bool leadingOrd = false);

private:
    MathFont& f;
    const double m_formulaSize;
    double m_size; // the formula's size, or the one a size switch chose for the rest of its group

    double factor(Style s) const {
        if (!s.isScript())
            return 1;
        return f.constant(s.style == MathStyle::script ? HB_OT_MATH_CONSTANT_SCRIPT_PERCENT_SCALE_DOWN
                                                       : HB_OT_MATH_CONSTANT_SCRIPT_SCRIPT_PERCENT_SCALE_DOWN) /
               100.0;
    }
    double unit(Style s) const { return m_size * factor(s) / f.unitsPerEm(); }
    double em(Style s) const { return m_size * factor(s); }
    double k(hb_ot_math_constant_t c, Style s) const { return f.constant(c) * unit(s); }
    double axis(Style s) const { return k(HB_OT_MATH_CONSTANT_AXIS_HEIGHT, s); }
    // How much wider TeX's design of the style's size is than the font's scaled text design.
    double spread(Style s) const { return s.isScript() ? f.scriptSpread(s.scriptLevel()) : 1; }

    Box glyphBox(hb_codepoint_t glyph, Style s, QRgb color, MathFont::FaceIndex face = MathFont::math) {
        const auto& m = f.metrics(glyph, face);
        double u = m_size * factor(s) / f.unitsPerEm(face);
        Box box;
        box.width = m.advance * u;
        box.height = m.yMax * u;
        box.depth = -m.yMin * u;
        box.italic = m.italicCorrection * u;
        box.accentX = m.topAccent * u;
        Item item;
        item.face = face;
        item.glyphID = glyph;
        item.scale = u;
        item.color = color;
        box.items.push_back(item);
        return box;
    }

    static void addRule(Box& box, double x, double y, double w, double h, QRgb color) {
        Item item;
        item.kind = Item::rule;
        item.x = x;
        item.y = y;
        item.width = w;
        item.height = h;
        item.color = color;
        box.items.push_back(item);
    }

    // \cdots, \ldots, \vdots and \ddots as TeX builds them: three dots, spaced by math units of the style
    // and, for the vertical and diagonal ones, raised by fixed lengths at text size.
    Box dots(char32_t c, Style s, QRgb color) {
        const bool centred = c == 0x22EF, vertical = c == 0x22EE, diagonal = c == 0x22F1;
        const bool row = !vertical && !diagonal;
        const Style dotStyle = row ? s : Style{};
        const hb_codepoint_t g = f.glyph(centred ? 0x22C5 : '.');
        const double mu = em(s) / 18, textEm = em(Style{});
        Box box;
        for (int i = 0; i < 3; ++i) {
            Box dot = glyphBox(g, dotStyle, color);
            const double x = row ? i * (dot.width + 3 * mu) : diagonal ? mu + i * (dot.width + 2 * mu) : 0;
            const double y = vertical ? 0.4 * i * textEm : diagonal ? (0.7 - 0.3 * i) * textEm : 0;
            box.append(std::move(dot), x, y);
            box.extend(y, dot);
            box.width = x + dot.width + (diagonal ? mu : 0);
        }
        if (!row) // TeX's room above the top dot
            box.height += (vertical ? 0.6 : 0.7) * textEm;
        return box;
    }

    // A long arrow as TeX builds it: its short arrow stretched to TeX's width, as the font's own long arrows
    // are shorter. A null box for other code points.
    Box longArrow(char32_t c, Style s, QRgb color) {
        static constexpr std::pair<char32_t, char32_t> shortArrows[] = {
            {0x27F5, 0x2190}, {0x27F6, 0x2192}, {0x27F7, 0x2194}, {0x27F8, 0x21D0}, {0x27F9, 0x21D2}, {0x27FA, 0x21D4}};
        for (const auto& [longCodePoint, shortCodePoint] : shortArrows) {
            if (c == longCodePoint) {
                const bool doubleHeaded = c == 0x27F7 || c == 0x27FA;
                return horizontal(shortCodePoint, (doubleHeaded ? 1.833 : 1.611) * em(s), s, color, Fit::exact);
            }
        }
        return {};
    }

    Box symbol(const MathNode& node, Style s, QRgb color) {
        if (node.codePoint == 0x22EF || node.codePoint == 0x2026 || node.codePoint == 0x22EE ||
            node.codePoint == 0x22F1)
            return dots(node.codePoint, s, color);
        if (Box arrow = longArrow(node.codePoint, s, color); !arrow.items.empty())
            return arrow;
        char32_t c = mapAlphabet(node.codePoint, node.alphabet);
        const int level = s.scriptLevel();
        hb_codepoint_t g = f.glyph(c, level);
        if (!g && c != node.codePoint)
            g = f.glyph(node.codePoint, level);
        if (!g) {
            // A character the font lacks: keep its place.
            Box box;
            box.width = 0.5 * em(s);
            box.height = 0.7 * em(s);
            return box;
        }
        Box box = glyphBox(g, s, color);
        box.simpleGlyph = !f.isExtendedShape(g);
        fitTexBox(c, s, box);
        // TeX's 7 and 5 point designs are wider throughout; a glyph the font gives no script form gets the
        // same share of room, half on each side.
        if (level > 0 && node.type != MathAtomType::op && box.simpleGlyph && g == f.glyph(c)) {
            const double room = box.width * (spread(s) - 1);
            box.items.front().x += room / 2;
            if (box.accentX >= 0)
                box.accentX += room / 2;
            box.width += room;
        }
        return box;
    }

    // Where TeX's box of a symbol differs from the font's ink. Its minus, times and division signs share the
    // plus sign's box; a negated = or ≡ has the box of its negation slash; a prime in a script ends at its ink,
    // the font's script forms keeping room on the right that TeX's do not.
    void fitTexBox(char32_t c, Style s, Box& box) {
        if (c == 0x2212 || c == 0xD7 || c == 0xF7) {
            const auto& plus = f.metrics(f.glyph('+'));
            box.height = std::max(box.height, plus.yMax * unit(s));
            box.depth = std::max(box.depth, -plus.yMin * unit(s));
        } else if (c == 0x2260 || c == 0x2262) {
            box.height = negationSlashHeight * em(s);
            box.depth = negationSlashDepth * em(s);
        } else if (c >= 0x2032 && c <= 0x2037 && s.isScript()) {
            box.width = f.metrics(box.items.front().glyphID).xMax * unit(s);
        }
    }

    Box text(const QString& text, MathAlphabet alphabet, Style s, QRgb color) {
        MathFont::FaceIndex face = MathFont::math;
        if (alphabet == MathAlphabet::bold)
            face = MathFont::textBold;
        else if (alphabet == MathAlphabet::italic)
            face = MathFont::textItalic;
        else if (alphabet == MathAlphabet::sansSerif)
            face = MathFont::textSans;
        else if (alphabet == MathAlphabet::monospace)
            face = MathFont::textMono;
        double advance = 0;
        auto glyphs = f.shapeText(text, face, advance);
        double u = m_size * factor(s) / f.unitsPerEm(face);
        // Scripts widen as TeX's smaller designs do, each glyph by its share of room, half on each side.
        const double wider = spread(s);
        Box box;
        box.width = advance * u * wider;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const auto& g = glyphs[i];
            const double next = i + 1 < glyphs.size() ? glyphs[i + 1].x : advance;
            const auto& m = f.metrics(g.glyph, face);
            box.height = std::max(box.height, m.yMax * u);
            box.depth = std::max(box.depth, -m.yMin * u);
            Item item;
            item.face = face;
            item.glyphID = g.glyph;
            item.x = (g.x * wider + (next - g.x) * (wider - 1) / 2) * u;
            item.scale = u;
            item.color = color;
            box.items.push_back(item);
        }
        // TeX ends an italic word with its last letter's italic correction; the text face has none, so the ink
        // standing out past the last advance takes its place.
        if (face == MathFont::textItalic && !box.items.empty()) {
            const Item& last = box.items.back();
            box.width = std::max(box.width, last.x + f.metrics(last.glyphID, face).xMax * u);
        }
        return box;
    }

    // Glyph `g` grown to at least `target` width or total height: the glyph itself when it is large
    // enough, else its first large enough size variant, else an assembly from parts, else its largest variant.
    Box grown(hb_codepoint_t g, double target, bool horizontalDirection, Style s, QRgb color) {
        Box box = glyphBox(g, s, color);
        if ((horizontalDirection ? box.width : box.height + box.depth) >= target)
            return box;
        const double u = unit(s);
        const auto variants = f.variants(g, horizontalDirection);
        for (const auto& v : variants)
            if (v.advance * u >= target)
                return glyphBox(v.glyph, s, color);
        Box assembled = assemble(g, target / u, horizontalDirection, s, color);
        if (!assembled.items.empty())
            return assembled;
        return variants.empty() ? box : glyphBox(variants.back().glyph, s, color);
    }

    // The font's largest size variant of parentheses, brackets, braces and angle brackets has the width of
    // TeX's extensible ones, while TeX's own 3 em size is narrower: that size is given TeX's width.
    void narrowLargestSize(char32_t c, hb_codepoint_t g, Style s, Box& box) {
        static constexpr std::pair<char32_t, double> texWidths[] = {{'(', 0.792},    {')', 0.792},   {'[', 0.583},
                                                                    {']', 0.583},    {'{', 0.806},   {'}', 0.806},
                                                                    {0x27E8, 0.806}, {0x27E9, 0.806}};
        const auto* found = std::find_if(std::begin(texWidths), std::end(texWidths),
                                         [c](const auto& entry) { return entry.first == c; });
        if (found == std::end(texWidths) || box.items.size() != 1 || box.height + box.depth < 2.5 * em(s))
            return;
        const auto variants = f.variants(g, false);
        if (variants.empty() || box.items.front().glyphID != variants.back().glyph)
            return;
        // Each side gives up room in proportion to what it has: parentheses lean towards what they enclose.
        const auto& m = f.metrics(box.items.front().glyphID);
        const double excess = box.width - found->second * em(s);
        const double left = m.xMin, right = m.advance - m.xMax;
        if (excess <= 0 || left + right <= 0)
            return;
        box.items.front().x -= excess * left / (left + right);
        box.width -= excess;
    }

    // TeX has no fixed sizes of its vertical bars beyond the text one: it stacks pieces of 0.6 em, so a bar is
    // a whole number of them tall. The font's size variants fall between those sizes.
    Box bar(hb_codepoint_t g, double target, Style s, QRgb color) {
        const double piece = texBarPiece * em(s);
        const double size = std::ceil(target / piece - 1e-9) * piece;
        Box assembled = assemble(g, size / unit(s), false, s, color);
        return assembled.height + assembled.depth <= size * 1.01 ? assembled : grown(g, size * 0.99, false, s, color);
    }

    // A delimiter or other vertically stretchy glyph of at least `target` total size, centred on the axis.
    Box delimiter(char32_t c, double target, Style s, QRgb color) {
        if (c == 0 || c == '.') {
            Box box;
            box.width = 0.12 * em(s);
            return box;
        }
        hb_codepoint_t g = f.glyph(c);
        if (!g)
            return delimiter('.', target, s, color);
        Box box =
            (c == '|' || c == 0x2016) && target > em(s) ? bar(g, target, s, color) : grown(g, target, false, s, color);
        narrowLargestSize(c, g, s, box);
        double shift = axis(s) - (box.height - box.depth) / 2;
        Box centred;
        centred.width = box.width;
        centred.append(std::move(box), 0, shift);
        centred.extend(shift, box);
        return centred;
    }

    // How a horizontally stretchy glyph meets its target width.
    enum class Fit {
        exact,    // an assembly of exactly the target width when the glyph is narrower (arrows, as TeX builds them)
        notWider, // the widest variant not wider than the target (wide accents)
    };

    Box horizontal(char32_t c, double target, Style s, QRgb color, Fit fit) {
        hb_codepoint_t g = f.glyph(c);
        if (!g)
            return {};
        Box box = glyphBox(g, s, color);
        if (fit == Fit::exact) {
            if (box.width >= target)
                return box;
            Box assembled = assemble(g, target / unit(s), true, s, color);
            return assembled.items.empty() ? grown(g, target, true, s, color) : assembled;
        }
        for (const auto& v : f.variants(g, true))
            if (v.advance * unit(s) <= target)
                box = glyphBox(v.glyph, s, color);
        return box;
    }

    // A horizontal brace (U+23DE or U+23DF) as TeX builds one: ends, middle and a bar of 0.12 em, at least 1.8 em
    // wide. The font's pieces are joined to the width and drawn taller, so that their bar has TeX's weight;
    // bodies narrower than the shortest joint squeeze it. Sets `bar` to the bar's bottom and top.
    Box brace(char32_t c, double width, Style s, QRgb color, std::pair<double, double>& bar) {
        const hb_codepoint_t g = f.glyph(c);
        const auto parts = g ? f.assembly(g, true) : std::vector<MathFont::Part>{};
        const auto extender = std::find_if(parts.begin(), parts.end(), [](const auto& p) { return p.extender; });
        if (extender == parts.end())
            return {};
        const auto& barMetrics = f.metrics(extender->glyph);
        if (barMetrics.yMax <= barMetrics.yMin)
            return {};
        const double u = unit(s), stretchY = texBraceBar * em(s) / ((barMetrics.yMax - barMetrics.yMin) * u);
        width = std::max(width, texBraceMinimumWidth * em(s));
        Box box = assemble(g, width / u, true, s, color);
        const double stretchX = std::min(1.0, width / box.width);
        for (Item& item : box.items) {
            item.x *= stretchX;
            item.stretchX = stretchX;
            item.stretchY = stretchY;
        }
        box.width *= stretchX;
        box.height *= stretchY;
        box.depth *= stretchY;
        bar = {barMetrics.yMin * u * stretchY, barMetrics.yMax * u * stretchY};
        return box;
    }

    // Glyph assembly: extenders repeated the fewest times that reach the target, the overlap shared evenly
    // but never beyond a connector's length.
    Box assemble(hb_codepoint_t g, double target, bool horizontalDirection, Style s, QRgb color) {
        auto parts = f.assembly(g, horizontalDirection);
        if (parts.empty())
            return {};
        double minOverlap = f.minConnectorOverlap(horizontalDirection);
        int extenders = 0;
        double fixedSize = 0, extenderSize = 0;
        int fixedCount = 0;
        for (const auto& p : parts) {
            if (p.extender) {
                ++extenders;
                extenderSize += p.fullAdvance;
            } else {
                ++fixedCount;
                fixedSize += p.fullAdvance;
            }
        }
        int repeats = 0;
        for (; extenders > 0 && repeats < 200; ++repeats) {
            int n = fixedCount + repeats * extenders;
            double maxSize = fixedSize + repeats * extenderSize - (n - 1) * minOverlap;
            if (maxSize >= target)
                break;
        }
        std::vector<MathFont::Part> sequence;
        for (const auto& p : parts) {
            if (!p.extender) {
                sequence.push_back(p);
            } else {
                for (int i = 0; i < repeats; ++i)
                    sequence.push_back(p);
            }
        }
        double totalAdvance = 0;
        for (const auto& p : sequence)
            totalAdvance += p.fullAdvance;
        double overlap = 0;
        if (sequence.size() > 1) {
            double maxOverlap = 1e9;
            for (size_t i = 0; i + 1 < sequence.size(); ++i)
                maxOverlap = std::min(maxOverlap, std::min(sequence[i].endConnector, sequence[i + 1].startConnector));
            overlap = (totalAdvance - target) / double(sequence.size() - 1);
            overlap = std::min(std::max(overlap, minOverlap), std::max(maxOverlap, 0.0));
        }
        double u = unit(s);
        Box box;
        double position = 0;
        for (const auto& p : sequence) {
            Box part = glyphBox(p.glyph, s, color);
            if (horizontalDirection) {
                box.append(std::move(part), position * u, 0);
                box.extend(0, part);
            } else {
                const auto& m = f.metrics(p.glyph);
                box.append(std::move(part), 0, (position - m.yMin) * u);
                box.width = std::max(box.width, part.width);
            }
            position += p.fullAdvance - overlap;
        }
        double total = (position + overlap) * u;
        if (horizontalDirection)
            box.width = total;
        else
            box.height = total;
        return box;
    }

    // left segment (middle segment)* right, delimiters sized to the tallest segment.
    Box fence(char32_t left, std::vector<Box> segments, const std::vector<char32_t>& middles, char32_t right, Style s,
              QRgb color) {
        double a = axis(s);
        double delta = 0;
        for (const auto& b : segments)
            delta = std::max({delta, b.height - a, b.depth + a});
        double target = std::max(delta * 1.802, 2 * delta - 0.5 * em(s));
        // TeX's delimiters grow through the \big sizes only, skipping the font's sizes between them.
        if (target > em(s)) {
            for (double size : {1.2, 1.8, 2.4, 3.0}) {
                if (target <= size * em(s)) {
                    target = size * bigDelimiterFit * em(s);
                    break;
                }
            }
        }
        Box box = delimiter(left, target, s, color);
        for (size_t i = 0; i < segments.size(); ++i) {
            if (i > 0 && i - 1 < middles.size())
                box.appendRight(delimiter(middles[i - 1], target, s, color));
            box.appendRight(std::move(segments[i]));
        }
        box.appendRight(delimiter(right, target, s, color));
        return box;
    }

    // One box between delimiters; moved in, as a braced initializer list would copy it.
    Box fence(char32_t left, Box&& body, char32_t right, Style s, QRgb color) {
        std::vector<Box> segments;
        segments.push_back(std::move(body));
        return fence(left, std::move(segments), {}, right, s, color);
    }

    Box fraction(const MathNode& node, Style s, QRgb color) {
        const MathFractionStyle forced = node.fractionStyle;
        if (forced == MathFractionStyle::display || forced == MathFractionStyle::continued)
            s = {MathStyle::display, s.cramped};
        else if (forced == MathFractionStyle::text)
            s = {MathStyle::text, s.cramped};
        else if (forced == MathFractionStyle::script)
            s = {MathStyle::script, s.cramped};
        else if (forced == MathFractionStyle::scriptScript)
            s = {MathStyle::scriptScript, s.cramped};
        bool display = s.isDisplay();
        const bool continued = forced == MathFractionStyle::continued;
        Box num = list(node.body, continued ? Style{} : s.numerator(), color);
        Box den = list(node.second, s.denominator(), color);
        if (continued) {
            // amsmath's strut in the numerator keeps the levels of a continued fraction evenly apart.
            num.height = std::max(num.height, strutHeight * em(s));
            num.depth = std::max(num.depth, strutDepth * em(s));
        }
        double a = axis(s);
        double u, v;
        double t = 0;
        if (node.rule) {
            t = node.sizeEm > 0 ? node.sizeEm * em(s) : k(HB_OT_MATH_CONSTANT_FRACTION_RULE_THICKNESS, s);
            double shiftUp = k(display ? HB_OT_MATH_CONSTANT_FRACTION_NUMERATOR_DISPLAY_STYLE_SHIFT_UP
                                       : HB_OT_MATH_CONSTANT_FRACTION_NUMERATOR_SHIFT_UP,
                               s);
            double shiftDown = k(display ? HB_OT_MATH_CONSTANT_FRACTION_DENOMINATOR_DISPLAY_STYLE_SHIFT_DOWN
                                         : HB_OT_MATH_CONSTANT_FRACTION_DENOMINATOR_SHIFT_DOWN,
                                 s);
            double gapNum = k(display ? HB_OT_MATH_CONSTANT_FRACTION_NUM_DISPLAY_STYLE_GAP_MIN
                                      : HB_OT_MATH_CONSTANT_FRACTION_NUMERATOR_GAP_MIN,
                              s);
            double gapDen = k(display ? HB_OT_MATH_CONSTANT_FRACTION_DENOM_DISPLAY_STYLE_GAP_MIN
                                      : HB_OT_MATH_CONSTANT_FRACTION_DENOMINATOR_GAP_MIN,
                              s);
            u = std::max(shiftUp, a + t / 2 + gapNum + num.depth);
            v = std::max(shiftDown, den.height + gapDen + t / 2 - a);
        } else {
            u = k(display ? HB_OT_MATH_CONSTANT_STACK_TOP_DISPLAY_STYLE_SHIFT_UP
                          : HB_OT_MATH_CONSTANT_STACK_TOP_SHIFT_UP,
                  s);
            v = k(display ? HB_OT_MATH_CONSTANT_STACK_BOTTOM_DISPLAY_STYLE_SHIFT_DOWN
                          : HB_OT_MATH_CONSTANT_STACK_BOTTOM_SHIFT_DOWN,
                  s);
            double gapMin =
                k(display ? HB_OT_MATH_CONSTANT_STACK_DISPLAY_STYLE_GAP_MIN : HB_OT_MATH_CONSTANT_STACK_GAP_MIN, s);
            double gap = (u - num.depth) - (den.height - v);
            if (gap < gapMin) {
                u += (gapMin - gap) / 2;
                v += (gapMin - gap) / 2;
            }
        }
        // Real delimiters replace the null ones' room on either side.
        const bool delimited = node.left || node.right;
        double pad = delimited ? 0 : 0.12 * em(s);
        double w = std::max(num.width, den.width);
        Box box;
        box.width = w + (continued ? 1 : 2) * pad; // a continued fraction takes back the room on its right
        box.append(std::move(num), pad + (w - num.width) / 2, u);
        box.extend(u, num);
        box.append(std::move(den), pad + (w - den.width) / 2, -v);
        box.extend(-v, den);
        if (node.rule) {
            addRule(box, pad, a - t / 2, w, t, color);
            box.height = std::max(box.height, a + t / 2);
        }
        if (!delimited)
            return box;
        // TeX's generalized fractions take delimiters of a fixed size: \bigg in display style, else \big.
        const double size = (display ? 2.4 : 1.2) * bigDelimiterFit * em(s);
        Box result = delimiter(node.left, size, s, color);
        result.appendRight(std::move(box));
        result.appendRight(delimiter(node.right, size, s, color));
        return result;
    }

    Box radical(const MathNode& node, Style s, QRgb color) {
        Box body = list(node.body, s.crampedStyle(), color);
        double t = k(HB_OT_MATH_CONSTANT_RADICAL_RULE_THICKNESS, s);
        double gap = k(s.isDisplay() ? HB_OT_MATH_CONSTANT_RADICAL_DISPLAY_STYLE_VERTICAL_GAP
                                     : HB_OT_MATH_CONSTANT_RADICAL_VERTICAL_GAP,
                       s);
        double extra = k(HB_OT_MATH_CONSTANT_RADICAL_EXTRA_ASCENDER, s);
        double target = body.height + body.depth + gap + t;
        hb_codepoint_t g = f.glyph(0x221A);
        Box surd = grown(g, target, false, s, color);
        double surdTotal = surd.height + surd.depth;
        if (surdTotal > target)
            gap += (surdTotal - target) / 2;
        double ruleTop = body.height + gap + t;
        double surdShift = ruleTop - surd.height; // the surd's ink top is the rule's top

        Box box;
        if (!node.second.empty()) {
            Style indexStyle{MathStyle::scriptScript, true};
            Box index = list(node.second, indexStyle, color);
            double before = k(HB_OT_MATH_CONSTANT_RADICAL_KERN_BEFORE_DEGREE, s);
            // The surd tucks under the index by the whole kern, as in TeX, but never starts left of the box.
            double after = std::max(k(HB_OT_MATH_CONSTANT_RADICAL_KERN_AFTER_DEGREE, s), -(before + index.width));
            double raise = f.constant(HB_OT_MATH_CONSTANT_RADICAL_DEGREE_BOTTOM_RAISE_PERCENT) / 100.0 * surdTotal;
            double indexShift = surdShift - surd.depth + raise;
            box.append(std::move(index), before, indexShift);
            box.extend(indexShift, index);
            box.width = before + index.width + after;
        }
        box.append(std::move(surd), box.width, surdShift);
        box.extend(surdShift, surd);
        box.width += surd.width;
        box.append(std::move(body), box.width, 0);
        box.extend(0, body);
        addRule(box, box.width, ruleTop - t, body.width, t, color);
        box.width += body.width;
        box.height = std::max(box.height, ruleTop + extra);
        return box;
    }

    Box largeOperator(const MathNode& node, Style s, QRgb color) {
        if (node.codePoint == 0) {
            // A named function's scripts sit where a letter's would, as in TeX, not dropped below its ink.
            Box box = node.text.isEmpty() ? list(node.body, s, color) : text(node.text, MathAlphabet::roman, s, color);
            box.simpleGlyph = true;
            return box;
        }
        // \iint and \iiint are integral signs set close together, as TeX builds them.
        const int integrals = node.codePoint == 0x222C ? 2 : node.codePoint == 0x222D ? 3 : 1;
        hb_codepoint_t g = f.glyph(integrals > 1 ? char32_t(0x222B) : node.codePoint);
        if (!g)
            return symbol(node, s, color);
        if (s.isDisplay()) {
            double minHeight = f.constant(HB_OT_MATH_CONSTANT_DISPLAY_OPERATOR_MIN_HEIGHT);
            for (const auto& v : f.variants(g, false)) {
                if (v.advance >= minHeight) {
                    g = v.glyph;
                    break;
                }
            }
        }
        Box glyph = glyphBox(g, s, color);
        double shift = axis(s) - (glyph.height - glyph.depth) / 2;
        Box box;
        // TeX's integral signs lean less over their subscripts than the font's: their italic correction is
        // 0.194 em in text and 0.444 em in display style, where the font's is half the advance or more.
        const bool integral = node.codePoint >= 0x222B && node.codePoint <= 0x2233;
        box.italic = integral ? (s.isDisplay() ? texDisplayIntegralItalic : texIntegralItalic) * em(s) : glyph.italic;
        const double step = glyph.width - 6 * em(s) / 18;
        for (int i = 0; i < integrals; ++i) {
            Box copy = i + 1 < integrals ? glyphBox(g, s, color) : std::move(glyph);
            box.append(std::move(copy), i * step, shift);
            box.extend(shift, copy);
        }
        box.width = (integrals - 1) * step + glyph.width;
        if (s.isDisplay()) {
            // TeX's display sums, products and unions keep a tenth of an em of room above and below their ink.
            const double half = std::max((box.height + box.depth) / 2, displayOperatorHalfHeight * em(s));
            box.height = std::max(box.height, axis(s) + half);
            box.depth = std::max(box.depth, half - axis(s));
        }
        return box;
    }

    Box accent(const MathNode& node, Style s, QRgb color) {
        bool single = node.body.size() == 1 && node.body.front().kind == K::symbol && !node.body.front().hasSup &&
                      !node.body.front().hasSub;
        Box base;
        if (single && (node.body.front().codePoint == 'i' || node.body.front().codePoint == 'j') &&
            (node.body.front().alphabet == MathAlphabet::normal ||
             node.body.front().alphabet == MathAlphabet::italic)) {
            // Accents sit on dotless i and j.
            MathNode dotless = node.body.front();
            dotless.codePoint = dotless.codePoint == 'i' ? 0x131 : 0x237;
            base = symbol(dotless, s.crampedStyle(), color);
        } else {
            base = list(node.body, s.crampedStyle(), color);
        }
        double attach = single && base.accentX >= 0 ? base.accentX : base.width / 2;
        hb_codepoint_t g = f.glyph(node.codePoint);
        if (!g)
            return base;
        if (base.height > k(HB_OT_MATH_CONSTANT_FLATTENED_ACCENT_BASE_HEIGHT, s))
            if (hb_codepoint_t flat = f.flattenedAccent(node.codePoint))
                g = flat;
        Box mark = glyphBox(g, s, color);
        if (node.wide || !single) {
            Box wide = horizontal(node.codePoint, base.width, s, color, Fit::notWider);
            if (!wide.items.empty())
                mark = std::move(wide);
        }
        const auto& m = f.metrics(mark.items.front().glyphID);
        double markAttach = m.topAccent * unit(s);
        if (mark.accentX < 0 || std::abs(m.topAccent - m.advance / 2) < 1e-9)
            markAttach = (m.xMin + m.xMax) / 2 * unit(s);
        double accentBase = k(HB_OT_MATH_CONSTANT_ACCENT_BASE_HEIGHT, s);
        double raise = std::max(0.0, base.height - accentBase);
        Box box = std::move(base); // its sizes stay readable below
        box.append(std::move(mark), attach - markAttach, raise);
        box.extend(raise, mark);
        box.simpleGlyph = false;
        box.italic = base.italic;
        return box;
    }

    Box overUnder(const MathNode& node, Style s, QRgb color) {
        const bool over = node.over;
        Box base = list(node.body, s, color);
        if (node.codePoint == 0) {
            // \overset / \underset: the label as a limit in script style.
            Style labelStyle = over ? s.superscript() : s.subscript();
            Box label = list(node.second, labelStyle, color);
            return limits(std::move(base), over ? &label : nullptr, over ? nullptr : &label, s, 0);
        }
        const bool brace = node.codePoint == 0x23DE || node.codePoint == 0x23DF;
        std::pair<double, double> bar;
        Box stretch = brace ? this->brace(node.codePoint, base.width, s, color, bar)
                            : horizontal(node.codePoint, base.width, s, color, Fit::exact);
        // Braces and arrows are drawn well above or around their baseline: place them by their ink.
        double inkBottom = 0, inkTop = 0;
        inkExtent(stretch, inkBottom, inkTop);
        Box box;
        box.width = std::max(base.width, stretch.width);
        box.append(std::move(base), (box.width - base.width) / 2, 0);
        box.extend(0, base);
        // As in TeX, a brace's bar keeps clear of the body, its tips reaching back towards it, in a band where
        // its labels start; an arrow's shaft sits a quarter em over the body (the head just clear of it) or its
        // ink a little under it.
        const double barGap = texBraceBarGap * em(s);
        double dy = brace  ? (over ? base.height + barGap - bar.first : -(base.depth + barGap) - bar.second)
                    : over ? base.height
                           : -(base.depth + arrowGapBelow * em(s)) - inkTop;
        box.append(std::move(stretch), (box.width - stretch.width) / 2, dy);
        // TeX's arrow row ends a little over the axis, under the head's tip, which stands out of the box.
        box.height = std::max(box.height, brace || !over ? dy + inkTop : dy + axis(s) + arrowBoxAboveAxis * em(s));
        box.depth = std::max(box.depth, -(dy + inkBottom));
        if (brace && over)
            box.height = std::max(box.height, base.height + braceBand * em(s));
        else if (brace)
            box.depth = std::max(box.depth, base.depth + braceBand * em(s));
        return box;
    }

    void inkExtent(const Box& box, double& bottom, double& top) {
        bool first = true;
        for (const Item& item : box.items) {
            double lo, hi;
            if (item.kind == Item::rule) {
                lo = item.y;
                hi = item.y + item.height;
            } else if (item.kind == Item::line) {
                lo = std::min(item.y, item.y + item.height);
                hi = std::max(item.y, item.y + item.height);
            } else {
                const auto& m = f.metrics(item.glyphID, MathFont::FaceIndex(item.face));
                lo = item.y + m.yMin * item.scale * item.stretchY;
                hi = item.y + m.yMax * item.scale * item.stretchY;
            }
            bottom = first ? lo : std::min(bottom, lo);
            top = first ? hi : std::max(top, hi);
            first = false;
        }
    }

    Box limits(Box nucleus, Box* upper, Box* lower, Style s, double italic) {
        double w = nucleus.width;
        if (upper)
            w = std::max(w, upper->width);
        if (lower)
            w = std::max(w, lower->width);
        Box box;
        box.width = w;
        box.append(std::move(nucleus), (w - nucleus.width) / 2, 0);
        box.extend(0, nucleus);
        if (upper) {
            // Latin Modern Math carries TeX's two values in each other's place: the smaller is the gap.
            const double a = k(HB_OT_MATH_CONSTANT_UPPER_LIMIT_BASELINE_RISE_MIN, s);
            const double b = k(HB_OT_MATH_CONSTANT_UPPER_LIMIT_GAP_MIN, s);
            double rise = std::max(std::max(a, b), std::min(a, b) + upper->depth);
            double y = nucleus.height + rise;
            box.append(std::move(*upper), (w - upper->width) / 2 + italic / 2, y);
            box.extend(y, *upper);
            box.height += limitPadding * em(s);
        }
        if (lower) {
            double drop = std::max(k(HB_OT_MATH_CONSTANT_LOWER_LIMIT_BASELINE_DROP_MIN, s),
                                   k(HB_OT_MATH_CONSTANT_LOWER_LIMIT_GAP_MIN, s) + lower->height);
            double y = -(nucleus.depth + drop);
            box.append(std::move(*lower), (w - lower->width) / 2 - italic / 2, y);
            box.extend(y, *lower);
            box.depth += limitPadding * em(s);
        }
        return box;
    }

    // How far a superscript's baseline rises; a simple glyph's scripts ignore its height.
    double superscriptShift(const Box& nucleus, const Box& sup, Style s, bool simple) {
        // In display style TeX raises superscripts further, by its sup1.
        double shiftUp = s.isDisplay() && !s.cramped ? displaySuperscriptShiftUp * em(s)
                                                     : k(s.cramped ? HB_OT_MATH_CONSTANT_SUPERSCRIPT_SHIFT_UP_CRAMPED
                                                                   : HB_OT_MATH_CONSTANT_SUPERSCRIPT_SHIFT_UP,
                                                         s);
        return std::max({simple ? 0.0 : nucleus.height - k(HB_OT_MATH_CONSTANT_SUPERSCRIPT_BASELINE_DROP_MAX, s),
                         shiftUp, sup.depth + k(HB_OT_MATH_CONSTANT_SUPERSCRIPT_BOTTOM_MIN, s)});
    }

    // How far a subscript's baseline drops, before its own height is taken into account. Alone, it drops by
    // TeX's sub1, less than the font's shift, which makes room for a superscript.
    double subscriptShift(const Box& nucleus, Style s, bool simple, bool withSuperscript) {
        return std::max(simple ? 0.0 : nucleus.depth + subscriptDrop * em(s),
                        withSuperscript ? k(HB_OT_MATH_CONSTANT_SUBSCRIPT_SHIFT_DOWN, s)
                                        : subscriptAloneShiftDown * em(s));
    }

    Box scripts(Box nucleus, const MathNode& node, Style s, QRgb color) {
        bool isLargeOp = node.kind == K::largeOp;
        if (node.limits == MathLimits::always || (node.limits == MathLimits::displayOnly && s.isDisplay())) {
            Box upper, lower;
            if (node.hasSup)
                upper = list(node.sup, s.superscript(), color);
            if (node.hasSub)
                lower = list(node.sub, s.subscript(), color);
            return limits(std::move(nucleus), node.hasSup ? &upper : nullptr, node.hasSub ? &lower : nullptr, s,
                          isLargeOp ? nucleus.italic : 0);
        }
        bool simple = nucleus.simpleGlyph && !(isLargeOp && node.codePoint != 0);
        double italic = isLargeOp ? 0 : nucleus.italic;
        Box box = std::move(nucleus); // its sizes stay readable below
        box.simpleGlyph = false;
        // A superscript clears the italic correction, a subscript tucks under it.
        double glyphWidth = nucleus.italicIncluded ? nucleus.width - nucleus.italic : nucleus.width;
        double supX = glyphWidth + italic;
        double subX = glyphWidth - (isLargeOp ? nucleus.italic : 0);
        double right = std::max(nucleus.width, glyphWidth + italic);
        if (node.hasSup && !node.hasSub) {
            Box sup = list(node.sup, s.superscript(), color);
            double u = superscriptShift(nucleus, sup, s, simple);
            box.append(std::move(sup), supX, u);
            box.extend(u, sup);
            right = std::max(right, supX + sup.width);
        } else if (node.hasSub && !node.hasSup) {
            Box sub = list(node.sub, s.subscript(), color);
            double v = std::max(subscriptShift(nucleus, s, simple, false),
                                sub.height - k(HB_OT_MATH_CONSTANT_SUBSCRIPT_TOP_MAX, s));
            box.append(std::move(sub), subX, -v);
            box.extend(-v, sub);
            right = std::max(right, subX + sub.width);
        } else if (node.hasSub && node.hasSup) {
            Box sup = list(node.sup, s.superscript(), color);
            Box sub = list(node.sub, s.subscript(), color);
            double u = superscriptShift(nucleus, sup, s, simple);
            double v = subscriptShift(nucleus, s, simple, true);
            double gapMin = k(HB_OT_MATH_CONSTANT_SUB_SUPERSCRIPT_GAP_MIN, s);
            double gap = (u - sup.depth) - (sub.height - v);
            if (gap < gapMin) {
                double raise = std::min(gapMin - gap, k(HB_OT_MATH_CONSTANT_SUPERSCRIPT_BOTTOM_MAX_WITH_SUBSCRIPT, s) -
                                                          (u - sup.depth));
                if (raise > 0) {
                    u += raise;
                    gap += raise;
                }
                if (gap < gapMin)
                    v += gapMin - gap;
            }
            box.append(std::move(sup), supX, u);
            box.extend(u, sup);
            box.append(std::move(sub), subX, -v);
            box.extend(-v, sub);
            right = std::max({right, supX + sup.width, subX + sub.width});
        }
        box.width = right + k(HB_OT_MATH_CONSTANT_SPACE_AFTER_SCRIPT, s);
        box.italic = 0;
        box.italicIncluded = false;
        return box;
    }

    // The body with a line through it, from corner to corner of its box or along the axis; the box stays.
    Box strike(const MathNode& node, Style s, QRgb color) {
        Box box = list(node.body, s, color);
        box.simpleGlyph = false;
        const double thickness = k(HB_OT_MATH_CONSTANT_FRACTION_RULE_THICKNESS, s);
        auto line = [&](double y0, double y1) {
            Item item;
            item.kind = Item::line;
            item.y = y0;
            item.width = box.width;
            item.height = y1 - y0;
            item.scale = thickness;
            item.color = color;
            box.items.push_back(item);
        };
        if (node.strike == MathStrike::horizontal) {
            line(axis(s), axis(s));
            return box;
        }
        if (node.strike != MathStrike::falling)
            line(-box.depth, box.height);
        if (node.strike != MathStrike::rising)
            line(box.height, -box.depth);
        return box;
    }

    Box table(const MathTable& t, Style outer, QRgb color);

    Box nucleus(const MathNode& node, Style s, QRgb color);
};

Box Engine::table(const MathTable& t, Style outer, QRgb color) {
    const MathEnvironments::Rules& rules = MathEnvironments::rules(t.environment);
    const Style cellStyle{rules.cellStyle, false};
    const double columnGap = rules.columnGap * em(outer);
    const double skipEm = rules.limitStack ? em(cellStyle) : em(outer);
    const double baselineSkip = rules.baselineSkip * skipEm, lineSkip = rules.lineSkip * skipEm;
    const double lineSkipLimit = rules.lineSkipLimit * skipEm;
    const double edge = rules.edge * em(outer);

    size_t columns = size_t(rules.minimumColumns);
    for (const auto& row : t.rows)
        columns = std::max(columns, row.size());
    std::vector<std::vector<Box>> cells(t.rows.size());
    std::vector<double> widths(columns, 0);
    for (size_t r = 0; r < t.rows.size(); ++r) {
        for (size_t c = 0; c < t.rows[r].size(); ++c) {
            bool leadingOrd = rules.pairedColumns && c % 2 == 1;
            cells[r].push_back(list(t.rows[r][c], cellStyle, color, leadingOrd));
            widths[c] = std::max(widths[c], cells[r].back().width);
        }
    }
    auto alignment = [&](size_t c) -> char {
        switch (rules.alignment) {
        case MathEnvironments::ColumnAlignment::left:
            return 'l';
        case MathEnvironments::ColumnAlignment::rightLeftPairs:
            return c % 2 == 0 ? 'r' : 'l';
        case MathEnvironments::ColumnAlignment::fromFormat:
            return c < size_t(t.columnAlignment.size()) ? char(t.columnAlignment[int(c)].unicode()) : 'c';
        case MathEnvironments::ColumnAlignment::centre:
            break;
        }
        return 'c';
    };
    std::vector<double> columnX(columns, 0);
    double x = edge;
    for (size_t c = 0; c < columns; ++c) {
        if (c > 0) {
            bool pairGap = rules.pairedColumns && c % 2 == 1;
            x += pairGap ? 0 : columnGap;
        }
        columnX[c] = x;
        x += widths[c];
    }
    double totalWidth = x + edge;

    const double rowHeight = strutHeight * em(outer) * rules.strutFactor;
    const double rowDepth = strutDepth * em(outer) * rules.strutFactor;
    std::vector<double> heights(t.rows.size()), depths(t.rows.size());
    std::vector<double> gaps(t.rows.size(), 0); // above each row
    double total = 0;
    for (size_t r = 0; r < t.rows.size(); ++r) {
        heights[r] = rowHeight;
        depths[r] = rowDepth;
        for (const auto& cell : cells[r]) {
            heights[r] = std::max(heights[r], cell.height);
            depths[r] = std::max(depths[r], cell.depth);
        }
        if (r > 0) {
            const double gap = baselineSkip - depths[r - 1] - heights[r];
            gaps[r] = gap >= lineSkipLimit - 1e-9 ? gap : lineSkip;
        }
        total += heights[r] + depths[r] + gaps[r];
    }
    double a = axis(outer);
    Box box;
    box.width = totalWidth;
    box.height = total / 2 + a;
    box.depth = total / 2 - a;
    double top = box.height;
    std::vector<double> boundaries; // y of the top of each row, then the bottom of the last
    double y = top;
    for (size_t r = 0; r < t.rows.size(); ++r) {
        y -= gaps[r];
        boundaries.push_back(y + gaps[r] / 2);
        double baseline = y - heights[r];
        for (size_t c = 0; c < cells[r].size(); ++c) {
            Box& cell = cells[r][c];
            char align = alignment(c);
            double cx = columnX[c];
            if (align == 'c')
                cx += (widths[c] - cell.width) / 2;
            else if (align == 'r')
                cx += widths[c] - cell.width;
            box.append(std::move(cell), cx, baseline);
        }
        y = baseline - depths[r];
    }
    boundaries.push_back(y);
    double thickness = 0.04 * em(outer);
    for (int before : t.verticalRulesBefore) {
        double rx = before <= 0              ? 0
                    : before >= int(columns) ? totalWidth - thickness
                                             : columnX[before] - columnGap / 2 - thickness / 2;
        addRule(box, rx, -box.depth, thickness, total, color);
    }
    for (int before : t.horizontalRulesBefore) {
        if (before < 0 || before >= int(boundaries.size()))
            continue;
        addRule(box, 0, boundaries[before] - thickness / 2, totalWidth, thickness, color);
    }

    if (rules.left || rules.right)
        return fence(rules.left, std::move(box), rules.right, outer, color);
    return box;
}

Box Engine::nucleus(const MathNode& node, Style s, QRgb color) {
    switch (node.kind) {
    case K::symbol:
        return symbol(node, s, color);
    case K::group: {
        Box box = list(node.body, s, color);
        if (node.body.size() == 1 && node.body.front().kind == K::symbol) {
            box.simpleGlyph = !node.body.front().hasSup && !node.body.front().hasSub;
        }
        return box;
    }
    case K::fraction:
        return fraction(node, s, color);
    case K::radical:
        return radical(node, s, color);
    case K::largeOp:
        return largeOperator(node, s, color);
    case K::fenced: {
        std::vector<Box> segments;
        for (const auto& segment : node.cells)
            segments.push_back(list(segment, s, color));
        return fence(node.left, std::move(segments), node.middles, node.right, s, color);
    }
    case K::bigDelimiter:
        return delimiter(node.codePoint, node.sizeEm * bigDelimiterFit * em(s), s, color);
    case K::accent:
        return accent(node, s, color);
    case K::overUnder:
        return overUnder(node, s, color);
    case K::lineOver: {
        Box base = list(node.body, node.over ? s.crampedStyle() : s, color);
        Box box = std::move(base); // its sizes stay readable below
        if (node.over) {
            double gap = k(HB_OT_MATH_CONSTANT_OVERBAR_VERTICAL_GAP, s);
            double t = k(HB_OT_MATH_CONSTANT_OVERBAR_RULE_THICKNESS, s);
            addRule(box, 0, base.height + gap, base.width, t, color);
            box.height = base.height + gap + t + k(HB_OT_MATH_CONSTANT_OVERBAR_EXTRA_ASCENDER, s);
        } else {
            double gap = k(HB_OT_MATH_CONSTANT_UNDERBAR_VERTICAL_GAP, s);
            double t = k(HB_OT_MATH_CONSTANT_UNDERBAR_RULE_THICKNESS, s);
            addRule(box, 0, -(base.depth + gap + t), base.width, t, color);
            box.depth = base.depth + gap + t + k(HB_OT_MATH_CONSTANT_UNDERBAR_EXTRA_DESCENDER, s);
        }
        return box;
    }
    case K::arrowLabel: {
        Box upper = list(node.second, s.superscript(), color);
        Box lower = list(node.third, s.subscript(), color);
        double labelWidth = std::max(upper.width, lower.width);
        // amsmath's 5 and 9 math units of script style around the widest label, or the plain arrow.
        Box arrow =
            horizontal(node.codePoint, std::max(labelWidth + 14 * texScriptMu * em(s), em(s)), s, color, Fit::exact);
        // amsmath sets the labels as limits of the arrow, whose box in TeX ends at the baseline and a little
        // over the axis, under the arrowhead's tip; the box here still holds the whole head.
        const double inkHeight = arrow.height, inkDepth = arrow.depth;
        arrow.height = axis(s) + arrowBoxAboveAxis * em(s);
        arrow.depth = 0;
        Box box = limits(std::move(arrow), node.second.empty() ? nullptr : &upper,
                         node.third.empty() ? nullptr : &lower, s, 0);
        box.height = std::max(box.height, inkHeight);
        box.depth = std::max(box.depth, inkDepth);
        return box;
    }
    case K::text:
        return text(node.text, node.alphabet, s, color);
    case K::space: {
        Box box;
        box.width = node.sizeEm * em(s);
        return box;
    }
    case K::table:
        return node.table ? table(*node.table, s, color) : Box{};
    case K::phantom: {
        Box body = list(node.body, s, color);
        Box box;
        const bool keepWidth = node.phantom != MathPhantom::height;
        const bool keepHeight = node.phantom != MathPhantom::width;
        box.width = keepWidth ? body.width : 0;
        box.height = keepHeight ? body.height : 0;
        box.depth = keepHeight ? body.depth : 0;
        return box;
    }
    case K::boxed: {
        Box body = list(node.body, {std::min(s.style, MathStyle::text), s.cramped}, color);
        double pad = 0.3 * em(s), t = 0.04 * em(s);
        Box box;
        box.width = body.width + 2 * (pad + t);
        box.height = body.height + pad + t;
        box.depth = body.depth + pad + t;
        box.append(std::move(body), pad + t, 0);
        addRule(box, 0, -box.depth, box.width, t, color);
        addRule(box, 0, box.height - t, box.width, t, color);
        addRule(box, 0, -box.depth, t, box.height + box.depth, color);
        addRule(box, box.width - t, -box.depth, t, box.height + box.depth, color);
        return box;
    }
    case K::negation: {
        Box body = list(node.body, s, color);
        hb_codepoint_t g = f.glyph(0x0338);
        if (!g)
            return body;
        Box slash = glyphBox(g, s, color);
        const auto& m = f.metrics(g);
        double centre = (m.xMin + m.xMax) / 2 * unit(s);
        Box box = std::move(body); // its sizes stay readable below
        box.append(std::move(slash), body.width / 2 - centre, 0);
        box.extend(0, slash);
        return box;
    }
    case K::smash: {
        Box box = list(node.body, s, color);
        if (node.smash != MathSmash::depth)
            box.height = 0;
        if (node.smash != MathSmash::height)
            box.depth = 0;
        return box;
    }
    case K::raised: {
        Box body = list(node.body, s, color);
        const double dy = node.sizeEm * em(s);
        Box box;
        box.width = body.width;
        box.append(std::move(body), 0, dy);
        box.extend(dy, body);
        return box;
    }
    case K::strike:
        return strike(node, s, color);
    case K::tag: {
        Box box; // a \qquad from the formula
        box.width = 2 * em(s);
        box.appendRight(text(node.text, MathAlphabet::roman, s, color));
        return box;
    }
    case K::styleChange:
    case K::colorChange:
    case K::sizeChange:
        return {};
    }
    return {};
}

Box Engine::list(const MathList& nodes, Style s, QRgb color, bool leadingOrd) {
    struct Atom {
        Box box;
        MathAtomType type;
        bool isSpace;
        bool slanted; // a character of the math italic alphabet without scripts
        Style style;
        double em; // of its style at its size
    };
    const double groupSize = m_size;
    std::vector<Atom> atoms;
    atoms.reserve(nodes.size());
    for (const MathNode& node : nodes) {
        if (node.kind == K::styleChange) {
            s = {node.style, false};
            continue;
        }
        if (node.kind == K::sizeChange) {
            m_size = m_formulaSize * node.sizeEm;
            continue;
        }
        if (node.kind == K::colorChange) {
            if (node.color) // 0: a colour name we do not know
                color = node.color;
            continue;
        }
        Box box = nucleus(node, s, color);
        if (node.hasSup || node.hasSub)
            box = scripts(std::move(box), node, s, color);
        bool slanted = node.kind == K::symbol && !node.hasSup && !node.hasSub &&
                       (node.alphabet == MathAlphabet::normal || node.alphabet == MathAlphabet::italic) &&
                       isMathItalic(mapAlphabet(node.codePoint, node.alphabet));
        atoms.push_back({std::move(box), node.type, node.kind == K::space, slanted, s, em(s)});
    }
    // Binary operators where no operand can stand on their left or right are ordinary.
    int previous = -1;
    for (size_t i = 0; i < atoms.size(); ++i) {
        if (atoms[i].isSpace)
            continue;
        MathAtomType& type = atoms[i].type;
        if (type == MathAtomType::bin) {
            MathAtomType before =
                previous < 0 ? (leadingOrd ? MathAtomType::ord : MathAtomType::bin) : atoms[previous].type;
            if (before == MathAtomType::bin || before == MathAtomType::op || before == MathAtomType::rel ||
                before == MathAtomType::open || before == MathAtomType::punct)
                type = MathAtomType::ord;
        } else if ((type == MathAtomType::rel || type == MathAtomType::close || type == MathAtomType::punct) &&
                   previous >= 0 && atoms[previous].type == MathAtomType::bin) {
            atoms[previous].type = MathAtomType::ord;
        }
        previous = int(i);
    }
    if (previous >= 0 && atoms[previous].type == MathAtomType::bin)
        atoms[previous].type = MathAtomType::ord;

    Box result;
    int last = leadingOrd ? -2 : -1; // -2: an empty Ord opens the list
    for (size_t i = 0; i < atoms.size(); ++i) {
        Atom& atom = atoms[i];
        if (!atom.isSpace && last != -1) {
            MathAtomType before = last == -2 ? MathAtomType::ord : atoms[last].type;
            int code = spacing[int(before)][int(atom.type)];
            int muCount = code % 10 == 1 ? 3 : code % 10 == 2 ? 4 : code % 10 == 3 ? 5 : 0;
            if (code >= 10 && atom.style.isScript())
                muCount = 0;
            result.width += muCount * atom.em / 18;
        }
        result.extend(0, atom.box);
        const double atomWidth = atom.box.width;
        result.append(std::move(atom.box), result.width, 0); // its scalars stay readable
        result.width += atomWidth;
        // Italic correction after every slanted letter, as TeX adds it to math italic characters.
        if (atom.slanted && atom.box.italic > 0)
            result.width += atom.box.italic;
        if (!atom.isSpace)
            last = int(i);
    }
    m_size = groupSize; // a size switch ends with its group
    if (atoms.size() == 1) {
        result.simpleGlyph = atoms.front().box.simpleGlyph;
        result.italic = atoms.front().box.italic;
        result.accentX = atoms.front().box.accentX;
        result.italicIncluded = atoms.front().slanted && atoms.front().box.italic > 0;
    }
    return result;
}

} // namespace

bool layout(const MathList& list, double fontSize, Formula& result) {
    MathFont* font = MathFont::instance();
    if (!font)
        return false;
    Engine engine(*font, fontSize);
    Box box = engine.list(list, Style{}, 0);
    result.width = box.width;
    result.height = box.height;
    result.depth = box.depth;
    result.items = std::move(box.items);
    return true;
}

void draw(const Formula& formula, QPainter& painter, double x, double baseline, QRgb color) {
    MathFont* font = MathFont::instance();
    if (!font)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    const QTransform base = painter.worldTransform();
    QColor defaultColor = QColor::fromRgba(color);
    for (const Item& item : formula.items) {
        QColor itemColor = item.color ? QColor::fromRgba(item.color) : defaultColor;
        if (item.kind == Item::rule) {
            painter.setWorldTransform(base);
            painter.fillRect(QRectF(x + item.x, baseline - item.y - item.height, item.width, item.height), itemColor);
            continue;
        }
        if (item.kind == Item::line) {
            painter.setWorldTransform(base);
            painter.setPen(QPen(itemColor, item.scale, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(x + item.x, baseline - item.y),
                             QPointF(x + item.x + item.width, baseline - item.y - item.height));
            painter.setPen(Qt::NoPen);
            continue;
        }
        const QPainterPath& path = font->path(item.glyphID, MathFont::FaceIndex(item.face));
        if (path.isEmpty())
            continue;
        painter.setWorldTransform(
            QTransform(item.scale * item.stretchX, 0, 0, -item.scale * item.stretchY, x + item.x, baseline - item.y) *
            base);
        painter.fillPath(path, itemColor);
    }
    painter.restore();
}

} // namespace MathLayoutEngine

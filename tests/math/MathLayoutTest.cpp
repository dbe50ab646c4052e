/*
 * Tests that the math layout engine places glyphs, rules and lines the way TeX's rules require,
 * using the shared math font at 20 units per em. Each test turns source text into a Formula with
 * layOut, which records parse or layout failures but still returns a formula, and then checks item
 * positions, scales, faces and the formula's width, height and depth. inkOf gives an item's drawn
 * extent: a rule's own box, or a glyph's font bounds scaled and offset to where it was placed. A y
 * above zero lies above the baseline, since superscripts come out with positive y. Font constants
 * and advances are read as thousandths of an em and multiplied by size.
 */
#include "math/MathFont.h"
#include "math/MathLayoutEngine.h"
#include "math/MathParser.h"

#include <gtest/gtest.h>

namespace {

using MathLayoutEngine::Formula;
using MathLayoutEngine::Item;

// With 20 units to the em, 0.5 em in the expectations below is 10 units and 0.1 em is 2.
constexpr double size = 20; // points; 1 em

// Drawn extent of one item in layout units, with y growing upward.
struct Ink {
    double left, right, bottom, top;
};

// A rule's ink is its box. A glyph's ink is its font bounding box times scale and stretch on each
// axis, offset by the item's origin. For example, yMax 700 with scale 0.02 and stretchY 1 puts the
// top 14 units above item.y.
Ink inkOf(const Item& item) {
    if (item.kind == Item::rule)
        return {item.x, item.x + item.width, item.y, item.y + item.height};
    // The item's face picks which face's metrics are used, so a bold or italic run is measured
    // with its own bounds.
    const auto& m = MathFont::instance()->metrics(item.glyphID, MathFont::FaceIndex(item.face));
    // Stretch is applied per axis, so a glyph stretched only vertically keeps its unscaled width.
    const double x = item.scale * item.stretchX, y = item.scale * item.stretchY;
    return {item.x + m.xMin * x, item.x + m.xMax * x, item.y + m.yMin * y, item.y + m.yMax * y};
}

// EXPECT rather than ASSERT, so a bad source is reported and the test goes on. An empty MathList
// is laid out in its place, and the empty formula then fails the test's own checks.
Formula layOut(const QString& source) {
    MathParseResult parsed = MathParser::parse(source);
    EXPECT_TRUE(parsed.list.has_value()) << source.toStdString();
    Formula formula;
    EXPECT_TRUE(MathLayoutEngine::layout(parsed.list.value_or(MathList{}), size, formula));
    return formula;
}

// The math axis in layout units. Fraction bars, large operators and growing delimiters are
// expected to be centred on it.
double axis() {
    return MathFont::instance()->constant(HB_OT_MATH_CONSTANT_AXIS_HEIGHT) * size / 1000;
}

class MathLayoutTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp stops each test before its body runs, so no test reads metrics from a
    // null font.
    void SetUp() override { ASSERT_NE(MathFont::instance(), nullptr) << "Latin Modern Math is not installed"; }
};

// Items come out in source order: the base first, then its scripts.
TEST_F(MathLayoutTest, ScriptsRiseAndDropWithRoomBetweenThem) {
    Formula sup = layOut(QStringLiteral("x^2"));
    ASSERT_EQ(sup.items.size(), 2u);
    // A positive y puts the superscript above the baseline.
    EXPECT_GT(sup.items[1].y, 0);
    EXPECT_LT(sup.items[1].scale, sup.items[0].scale); // script size

    Formula sub = layOut(QStringLiteral("x_2"));
    ASSERT_EQ(sub.items.size(), 2u);
    EXPECT_LT(sub.items[1].y, 0);

    // With both scripts, the superscript is item 1 and the subscript item 2, whatever order they
    // are written in.
    Formula both = layOut(QStringLiteral("x_2^2"));
    ASSERT_EQ(both.items.size(), 3u);
    const Ink above = inkOf(both.items[1]), below = inkOf(both.items[2]);
    const double gapMin = MathFont::instance()->constant(HB_OT_MATH_CONSTANT_SUB_SUPERSCRIPT_GAP_MIN) * size / 1000;
    // The superscript's lowest ink must sit at least the font's minimum gap above the subscript's
    // highest ink. The 1e-9 allows for rounding when the gap is exactly the minimum.
    EXPECT_GE(above.bottom - below.top, gapMin - 1e-9);
}

TEST_F(MathLayoutTest, FractionsStackAroundTheAxis) {
    Formula f = layOut(QStringLiteral("\\frac{a}{b}"));
    ASSERT_EQ(f.items.size(), 3u);
    // Order is numerator, denominator, then the bar as the last item.
    const Ink numerator = inkOf(f.items[0]), denominator = inkOf(f.items[1]), bar = inkOf(f.items[2]);
    EXPECT_EQ(f.items[2].kind, Item::rule);
    // The bar's midpoint, not its top or bottom, lies on the axis.
    EXPECT_NEAR((bar.bottom + bar.top) / 2, axis(), 1e-9);
    EXPECT_GT(numerator.bottom, bar.top);
    EXPECT_LT(denominator.top, bar.bottom);
}

TEST_F(MathLayoutTest, DelimitersGrowWithTheirContent) {
    Formula f =
        layOut(QStringLiteral("\\left( \\begin{matrix} 1 \\\\ 2 \\\\ 3 \\\\ 4 \\\\ 5 \\\\ 6 \\end{matrix} \\right)"));
    // Sentinels of ±1e9 are replaced by the first real ink edges.
    double contentBottom = 1e9, contentTop = -1e9, delimiterBottom = 1e9, delimiterTop = -1e9;
    double leftmost = 1e9;
    // The leftmost x is found in a pass of its own, so the second pass can tell the left
    // parenthesis from the rest.
    for (const Item& item : f.items)
        leftmost = std::min(leftmost, item.x);
    for (const Item& item : f.items) {
        const Ink ink = inkOf(item);
        // Anything starting within 2 units of the leftmost item counts as the left parenthesis,
        // whether it is one glyph or stacked pieces. Everything else, the right parenthesis
        // included, counts as content.
        bool delimiter = item.x < leftmost + 0.1 * size; // the left parenthesis, glyph or assembly
        (delimiter ? delimiterBottom : contentBottom) =
            std::min(delimiter ? delimiterBottom : contentBottom, ink.bottom);
        (delimiter ? delimiterTop : contentTop) = std::max(delimiter ? delimiterTop : contentTop, ink.top);
    }
    // Six rows of digits must span more than 5 em (100 units), so the delimiter truly has to grow.
    EXPECT_GT(contentTop - contentBottom, 5 * size); // six rows
    // TeX's rule: at least 90.1 % of the content's extent around the axis and never short by more than 0.5 em.
    const double extent = 2 * std::max(contentTop - axis(), axis() - contentBottom);
    EXPECT_GE(delimiterTop - delimiterBottom, std::max(0.901 * extent, extent - 0.5 * size));
    // Centred on the axis to within 0.2 units.
    EXPECT_NEAR((delimiterTop + delimiterBottom) / 2, axis(), 0.01 * size);
}

// Vertical bars come in whole numbers of TeX's 0.6 em pieces, not in the font's sizes between them.
TEST_F(MathLayoutTest, VerticalBarsAreWholeNumbersOfTexsPieces) {
    struct Case {
        const char* source;
        double total; // height plus depth, em
    };
    // 1.2, 1.8, 2.4 and 3.0 em are 2, 3, 4 and 5 pieces of 0.6 em. A four-row vmatrix expects 8
    // pieces, 4.8 em.
    for (const Case& c : {Case{"\\big|", 1.2}, Case{"\\Big|", 1.8}, Case{"\\bigg|", 2.4}, Case{"\\Bigg\\|", 3.0},
                          Case{"\\begin{vmatrix} a \\\\ b \\\\ c \\\\ d \\end{vmatrix}", 4.8}}) {
        SCOPED_TRACE(c.source);
        const Formula f = layOut(QString::fromUtf8(c.source));
        // The whole formula's height plus depth is compared, to within 0.1 units.
        EXPECT_NEAR(f.height + f.depth, c.total * size, 0.005 * size);
    }
}

// The 3 em size takes TeX's width, narrower than the font's largest variant, with its ink still inside it; the
// smaller sizes keep the font's advance.
TEST_F(MathLayoutTest, LargestFixedDelimitersHaveTexsWidth) {
    struct Case {
        const char* source;
        double width; // em
    };
    // Expected advance widths in em for the largest fixed size of four delimiters.
    for (const Case& c :
         {Case{"\\Bigg(", 0.792}, Case{"\\Bigg]", 0.583}, Case{"\\Bigg\\{", 0.806}, Case{"\\Bigg\\rangle", 0.806}}) {
        SCOPED_TRACE(c.source);
        const Formula f = layOut(QString::fromUtf8(c.source));
        ASSERT_EQ(f.items.size(), 1u);
        // For example, 0.792 em is 15.84 units.
        EXPECT_NEAR(f.width, c.width * size, 1e-9);
        const Ink ink = inkOf(f.items[0]);
        // The ink must lie strictly inside the narrower box on both sides.
        EXPECT_GT(ink.left, 0);
        EXPECT_LT(ink.right, f.width);
    }
    // One size down, the width is the glyph's own advance: thousandths of an em times size/1000.
    const Formula smaller = layOut(QStringLiteral("\\bigg("));
    ASSERT_EQ(smaller.items.size(), 1u);
    EXPECT_NEAR(smaller.width, MathFont::instance()->metrics(smaller.items[0].glyphID).advance * size / 1000, 1e-9);
}

// A brace is at least 1.8 em wide, and its bar 0.12 em thick and 0.3 em clear of the body, in a 0.64 em band.
TEST_F(MathLayoutTest, BracesHaveTexsWeightAndClearance) {
    struct Case {
        const char* source;
        const char* body;
        bool over;
    };
    // Each source is paired with its body alone, so the brace's contribution can be measured
    // against the bare body.
    for (const Case& c : {Case{"\\overbrace{x}", "x", true}, Case{"\\underbrace{x}", "x", false},
                          Case{"\\overbrace{a+b+c+d+e+f}", "a+b+c+d+e+f", true},
                          Case{"\\underbrace{a+b+c+d+e+f}", "a+b+c+d+e+f", false}}) {
        SCOPED_TRACE(c.source);
        // The body laid out alone gives the items that come first in the braced formula, so every
        // item after that count belongs to the brace.
        const Formula body = layOut(QString::fromUtf8(c.body));
        const Formula f = layOut(QString::fromUtf8(c.source));
        // A single x is narrower than 1.8 em, so it takes the 36-unit minimum. The six-term body
        // takes its own width.
        EXPECT_NEAR(f.width, std::max(body.width, 1.8 * size), 1e-9);
        // A brace adds 0.64 em (12.8 units) to the height when over the body and to the depth when
        // under it.
        EXPECT_NEAR(c.over ? f.height : f.depth, (c.over ? body.height : body.depth) + 0.64 * size, 1e-9);
        std::vector<Ink> brace;
        for (size_t i = body.items.size(); i < f.items.size(); ++i)
            brace.push_back(inkOf(f.items[i]));
        ASSERT_FALSE(brace.empty());
        // near tracks the brace ink closest to the body: the lowest bottom for an overbrace, the
        // highest top for an underbrace.
        double left = 1e9, right = -1e9, near = c.over ? 1e9 : -1e9;
        for (const Ink& ink : brace) {
            left = std::min(left, ink.left);
            right = std::max(right, ink.right);
            near = c.over ? std::min(near, ink.bottom) : std::max(near, ink.top);
        }
        // The brace must stay inside the formula's width, to within rounding.
        EXPECT_GE(left, -1e-9);
        EXPECT_LE(right, f.width + 1e-9);
        // The tips reach back towards the body but stay clear of it.
        EXPECT_GT(c.over ? near - body.height : -body.depth - near, 0.1 * size);
        // Wide bodies join bars between the pieces: each as thick as TeX's, at TeX's distance from the body.
        if (body.width > 3.5 * size) {
            // The piece with the least ink height is taken to be a bar. It must be 2.4 units thick
            // and lie 6 units from the body's box.
            const Ink bar = *std::min_element(brace.begin(), brace.end(), [](const Ink& a, const Ink& b) {
                return a.top - a.bottom < b.top - b.bottom;
            });
            EXPECT_NEAR(bar.top - bar.bottom, 0.12 * size, 1e-9);
            EXPECT_NEAR(c.over ? bar.bottom - body.height : -body.depth - bar.top, 0.3 * size, 1e-9);
        }
    }
}

// An integral's superscript starts after the sign, its subscript tucked under it by TeX's italic correction
// rather than the font's larger one.
TEST_F(MathLayoutTest, IntegralSubscriptsTuckInByTexsItalicCorrection) {
    struct Case {
        const char* source;
        double italic; // em
    };
    // The italic correction is 0.444 em for display-style signs and 0.194 em in text style.
    for (const Case& c : {Case{"\\int_a^b", 0.444}, Case{"\\oint_a^b", 0.444}, Case{"\\textstyle\\int_a^b", 0.194}}) {
        SCOPED_TRACE(c.source);
        const Formula f = layOut(QString::fromUtf8(c.source));
        // Order is sign, then superscript, then subscript.
        ASSERT_EQ(f.items.size(), 3u); // sign, superscript, subscript
        const Item& sign = f.items[0];
        // sign.scale already includes size/1000, so this is the sign's advance in layout units.
        const double advance = MathFont::instance()->metrics(sign.glyphID).advance * sign.scale;
        // The superscript starts exactly at the end of the sign's advance.
        EXPECT_NEAR(f.items[1].x, sign.x + advance, 1e-9);
        // The subscript starts the italic correction earlier: 0.444 × 20 = 8.88 units left of the
        // superscript in display style.
        EXPECT_NEAR(f.items[2].x, sign.x + advance - c.italic * size, 1e-9);
    }
}

// Display style is the default, and \textstyle switches to text style.
TEST_F(MathLayoutTest, DisplayOperatorsAreLargerAndCentredOnTheAxis) {
    Formula display = layOut(QStringLiteral("\\sum"));
    Formula text = layOut(QStringLiteral("\\textstyle\\sum"));
    ASSERT_EQ(display.items.size(), 1u);
    ASSERT_EQ(text.items.size(), 1u);
    const Ink big = inkOf(display.items[0]), small = inkOf(text.items[0]);
    // The display sign's ink is more than 1.3 times as tall as the text-style one.
    EXPECT_GT(big.top - big.bottom, 1.3 * (small.top - small.bottom));
    // Both are centred on the axis to within 0.2 units.
    EXPECT_NEAR((big.top + big.bottom) / 2, axis(), 0.01 * size);
    EXPECT_NEAR((small.top + small.bottom) / 2, axis(), 0.01 * size);
}

TEST_F(MathLayoutTest, LimitsGoAboveAndBelowInDisplayStyleOnly) {
    // Order is operator, superscript n, subscript i.
    Formula display = layOut(QStringLiteral("\\sum_{i}^{n}"));
    ASSERT_EQ(display.items.size(), 3u);
    const Ink op = inkOf(display.items[0]);
    // The ink of the n must lie wholly above the operator's ink, and the ink of the i wholly below
    // it.
    EXPECT_GT(inkOf(display.items[1]).bottom, op.top); // n above
    EXPECT_LT(inkOf(display.items[2]).top, op.bottom); // i below

    Formula integral = layOut(QStringLiteral("\\int_{i}^{n}"));
    ASSERT_EQ(integral.items.size(), 3u);
    // An integral keeps its scripts to the side: its subscript starts more than 0.3 em (6 units)
    // right of the sign's ink.
    EXPECT_GT(integral.items[2].x, inkOf(integral.items[0]).left + 0.3 * size); // scripts at the side
}

TEST_F(MathLayoutTest, RadicalRuleClearsTheRadicand) {
    Formula f = layOut(QStringLiteral("\\sqrt{\\frac{a}{b}}"));
    // Sentinels, as in the delimiter test.
    double radicandTop = -1e9, ruleBottom = 1e9;
    for (const Item& item : f.items) {
        // The radical's rule is taken to be a rule wider than 0.5 em whose ink bottom lies above
        // the axis, which leaves out the fraction bar centred on it. A glyph drawn smaller than
        // the first item counts as radicand.
        if (item.kind == Item::rule && item.width > 0.5 * size && inkOf(item).bottom > axis() + 0.01)
            ruleBottom = std::min(ruleBottom, item.y);
        else if (item.kind == Item::glyph && item.scale < f.items.front().scale)
            radicandTop = std::max(radicandTop, inkOf(item).top);
    }
    // Fails if no such rule was found.
    ASSERT_LT(ruleBottom, 1e9);
    // The rule's bottom edge must sit above the radicand's highest ink.
    EXPECT_GT(ruleBottom, radicandTop);
}

TEST_F(MathLayoutTest, TextRunsUseTheirFace) {
    // at() throws if the run produced no item, and the test then fails instead of reading out of
    // range.
    EXPECT_EQ(layOut(QStringLiteral("\\textbf{v}")).items.at(0).face, MathFont::textBold);
    EXPECT_EQ(layOut(QStringLiteral("\\textit{v}")).items.at(0).face, MathFont::textItalic);
    // Plain \text stays in the math face.
    EXPECT_EQ(layOut(QStringLiteral("\\text{v}")).items.at(0).face, MathFont::math);
}

TEST_F(MathLayoutTest, PhantomsKeepOnlyTheirDimensions) {
    const Formula body = layOut(QStringLiteral("\\frac{a}{b}"));
    struct Case {
        const char* source;
        bool width, height;
    };
    // The flags say which dimensions each phantom keeps. A dimension it drops must be exactly
    // zero.
    for (const Case& c : {Case{"\\phantom{\\frac{a}{b}}", true, true}, Case{"\\hphantom{\\frac{a}{b}}", true, false},
                          Case{"\\vphantom{\\frac{a}{b}}", false, true}}) {
        SCOPED_TRACE(c.source);
        const Formula f = layOut(QString::fromUtf8(c.source));
        // A phantom draws nothing.
        EXPECT_TRUE(f.items.empty());
        // EXPECT_DOUBLE_EQ allows only a few units in the last place, so each kept dimension must
        // be carried over as computed.
        EXPECT_DOUBLE_EQ(f.width, c.width ? body.width : 0);
        EXPECT_DOUBLE_EQ(f.height, c.height ? body.height : 0);
        EXPECT_DOUBLE_EQ(f.depth, c.height ? body.depth : 0);
    }
}

// The glyph items of `formula` drawn with the glyph of `letter` laid out alone.
std::vector<Item> glyphsOf(const Formula& formula, const char* letter) {
    // The glyph ID comes from the first item of the text laid out alone. Matching ignores scale
    // and face, so a cell glyph matches at any size. at() throws if the text lays out to nothing.
    const uint32_t glyph = layOut(QString::fromUtf8(letter)).items.at(0).glyphID;
    std::vector<Item> found;
    for (const Item& item : formula.items)
        if (item.kind == Item::glyph && item.glyphID == glyph)
            found.push_back(item);
    return found;
}

TEST_F(MathLayoutTest, EnvironmentsHaveTheirDelimiters) {
    struct Case {
        const char* environment;
        bool left, right;
    };
    // Each environment's expected delimiters, left and right.
    for (const Case& c : {Case{"matrix", false, false}, Case{"pmatrix", true, true}, Case{"Vmatrix", true, true},
                          Case{"cases", true, false}, Case{"rcases", false, true}, Case{"aligned", false, false}}) {
        SCOPED_TRACE(c.environment);
        // Both %1 placeholders are filled with the environment name.
        const Formula f = layOut(QStringLiteral("\\begin{%1} a \\end{%1}").arg(QLatin1String(c.environment)));
        const std::vector<Item> cell = glyphsOf(f, "a");
        ASSERT_EQ(cell.size(), 1u);
        bool left = false, right = false;
        for (const Item& item : f.items) {
            // Any item starting more than 0.01 units left or right of the lone cell glyph counts
            // as a delimiter on that side.
            left = left || item.x < cell[0].x - 0.01;
            right = right || item.x > cell[0].x + 0.01;
        }
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
}

// A delimited environment is an inner atom, a thin space from an ordinary one; a bare table is ordinary.
TEST_F(MathLayoutTest, DelimitedEnvironmentsAreSpacedAsInnerAtoms) {
    // Width of a lone digit, so the space inserted between the digit and the table can be
    // isolated.
    const double digit = layOut(QStringLiteral("1")).width;
    // 3/18 em is a thin space, 3.33 units here. Bare tables get none.
    for (const auto& [environment, space] : {std::pair{"pmatrix", 3.0 / 18}, std::pair{"cases", 3.0 / 18},
                                             std::pair{"matrix", 0.0}, std::pair{"smallmatrix", 0.0}}) {
        SCOPED_TRACE(environment);
        const QString table = QStringLiteral("\\begin{%1} a \\end{%1}").arg(QLatin1String(environment));
        // Joining the two must add exactly the expected space to the sum of their widths.
        EXPECT_NEAR(layOut(QStringLiteral("1") + table).width, digit + space * size + layOut(table).width, 1e-9);
    }
}

TEST_F(MathLayoutTest, CellsFollowTheAlignmentOfTheirColumn) {
    // Widths of the short and the long cell laid out alone.
    const double shortWidth = layOut(QStringLiteral("a")).width, longWidth = layOut(QStringLiteral("mmm")).width;
    struct Case {
        const char* source;
        double offset; // of the short cell from the long one, in their widths' difference
    };
    // An offset of 0.5 means centred, 0 left-aligned and 1 right-aligned. If a is 10 wide and mmm
    // is 50, a centred a starts 20 units right of the first m.
    for (const Case& c :
         {Case{"\\begin{matrix} a \\\\ mmm \\end{matrix}", 0.5},
          Case{"\\begin{gathered} a \\\\ mmm \\end{gathered}", 0.5}, Case{"\\begin{cases} a \\\\ mmm \\end{cases}", 0},
          Case{"\\begin{aligned} a &= 1 \\\\ mmm &= 2 \\end{aligned}", 1},
          Case{"\\begin{array}{l} a \\\\ mmm \\end{array}", 0}, Case{"\\begin{array}{r} a \\\\ mmm \\end{array}", 1}}) {
        SCOPED_TRACE(c.source);
        const Formula f = layOut(QString::fromUtf8(c.source));
        // The three m glyphs come back in order, so m[0] is the long cell's left edge.
        const std::vector<Item> a = glyphsOf(f, "a"), m = glyphsOf(f, "m");
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(m.size(), 3u);
        EXPECT_NEAR(a[0].x - m[0].x, c.offset * (longWidth - shortWidth), 1e-9);
    }
}

// Rows sit a fixed baseline distance apart while their cells fit; taller cells keep a fixed gap instead.
TEST_F(MathLayoutTest, RowsKeepTheirEnvironmentsBaselineDistance) {
    // Its depth enters the expected distance below the tall row.
    const Formula fraction = layOut(QStringLiteral("\\dfrac{1}{2}"));
    struct Case {
        const char* source;
        double distance; // between the baselines of a and c, in em
        // Set for environments whose cells are set at script size.
        bool scriptCells = false;
    };
    // cases expects 1.44 em, dcases and aligned 1.5 em, and smallmatrix 0.6 em (12 units). With a
    // display fraction in the upper row, the distance follows that fraction's depth instead.
    for (const Case& c :
         {Case{"\\begin{cases} a \\\\ c \\end{cases}", 1.2 * 1.2}, Case{"\\begin{dcases} a \\\\ c \\end{dcases}", 1.5},
          Case{"\\begin{aligned} a \\\\ c \\end{aligned}", 1.5},
          Case{"\\begin{smallmatrix} a \\\\ c \\end{smallmatrix}", 0.6, true},
          Case{"\\begin{dcases} a\\dfrac{1}{2} \\\\ c \\end{dcases}", fraction.depth / size + 0.84 + 0.4}}) {
        SCOPED_TRACE(c.source);
        const Formula f = layOut(QString::fromUtf8(c.source));
        // For script cells the glyph is looked up from a superscript, so the script-size glyph is
        // the one matched.
        const std::vector<Item> a = glyphsOf(f, c.scriptCells ? "{}^a" : "a");
        const std::vector<Item> below = glyphsOf(f, c.scriptCells ? "{}^c" : "c");
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(below.size(), 1u);
        // The upper baseline minus the lower one must equal the expected distance.
        EXPECT_NEAR(a[0].y - below[0].y, c.distance * size, 1e-9);
    }
    // Script cells taller than the baseline distance allows are 0.15 em apart, with no strut.
    const Formula tall = layOut(QStringLiteral("\\begin{smallmatrix} \\int \\\\ \\int \\end{smallmatrix}"));
    // One integral glyph in each row.
    ASSERT_EQ(tall.items.size(), 2u);
    const Ink upper = inkOf(tall.items[0]), lower = inkOf(tall.items[1]);
    const auto& m = MathFont::instance()->metrics(tall.items[0].glyphID);
    // The ink height of one glyph from its font bounds times its scale, with no stretch.
    const double glyphTotal = (m.yMax - m.yMin) * tall.items[0].scale;
    // The rows' ink is exactly 0.15 em (3 units) apart.
    EXPECT_NEAR(upper.bottom - lower.top, 0.15 * size, 1e-9);
    // The box is the two glyphs plus the gap and nothing more, so no strut was added.
    EXPECT_NEAR(tall.height + tall.depth, 2 * glyphTotal + 0.15 * size, 1e-9);
}

TEST_F(MathLayoutTest, SmashAndRaiseboxChangeOnlyTheBox) {
    const Formula body = layOut(QStringLiteral("\\frac{a}{b}"));
    struct Case {
        const char* source;
        bool height, depth;
    };
    // [t] drops the height and keeps the depth, [b] the reverse, and a bare \smash drops both.
    for (const Case& c : {Case{"\\smash{\\frac{a}{b}}", false, false}, Case{"\\smash[t]{\\frac{a}{b}}", false, true},
                          Case{"\\smash[b]{\\frac{a}{b}}", true, false}}) {
        SCOPED_TRACE(c.source);
        const Formula f = layOut(QString::fromUtf8(c.source));
        // Smashing changes the box only: the same number of items and the same width.
        EXPECT_EQ(f.items.size(), body.items.size());
        EXPECT_DOUBLE_EQ(f.width, body.width);
        EXPECT_DOUBLE_EQ(f.height, c.height ? body.height : 0);
        EXPECT_DOUBLE_EQ(f.depth, c.depth ? body.depth : 0);
    }
    // \text{x} serves as the unraised reference box.
    const Formula text = layOut(QStringLiteral("\\text{x}"));
    const Formula raised = layOut(QStringLiteral("\\raisebox{0.5em}{x}"));
    // The item moves up 0.5 em (10 units), and the height grows by the same amount.
    EXPECT_NEAR(raised.items.at(0).y, 0.5 * size, 1e-9);
    EXPECT_NEAR(raised.height, text.height + 0.5 * size, 1e-9);
}

TEST_F(MathLayoutTest, StrikesCrossTheBodyCornerToCorner) {
    const Formula body = layOut(QStringLiteral("x+y"));
    // The rising strike must leave the body's box unchanged.
    const Formula rising = layOut(QStringLiteral("\\cancel{x+y}"));
    EXPECT_DOUBLE_EQ(rising.width, body.width);
    EXPECT_DOUBLE_EQ(rising.height, body.height);
    // The strike is appended after the body's items.
    const Item& line = rising.items.back();
    ASSERT_EQ(line.kind, Item::line);
    // It starts at the bottom-left corner, at the body's depth below the baseline, and spans the
    // full width and height.
    EXPECT_NEAR(line.y, -body.depth, 1e-9);
    EXPECT_NEAR(line.width, body.width, 1e-9);
    EXPECT_NEAR(line.y + line.height, body.height, 1e-9);
    const Formula cross = layOut(QStringLiteral("\\xcancel{x+y}"));
    // \xcancel adds two lines.
    EXPECT_EQ(cross.items.size(), body.items.size() + 2);
    const Formula falling = layOut(QStringLiteral("\\bcancel{x+y}"));
    // The falling strike starts at the top-left corner.
    EXPECT_NEAR(falling.items.back().y, body.height, 1e-9);
}

TEST_F(MathLayoutTest, SizesAndTagsApplyWhereTheySay) {
    // \large inside the group covers only the first x. \tiny has no group, so it runs to the end.
    const Formula sized = layOut(QStringLiteral("{\\large x} x \\tiny x"));
    ASSERT_EQ(sized.items.size(), 3u);
    // \large is 1.2 times normal size.
    EXPECT_NEAR(sized.items[0].scale, 1.2 * sized.items[1].scale, 1e-12); // until the group ends
    // \tiny is half of normal size.
    EXPECT_NEAR(sized.items[2].scale, 0.5 * sized.items[1].scale, 1e-12); // to the end of the formula

    const Formula plain = layOut(QStringLiteral("x=1"));
    const Formula tagged = layOut(QStringLiteral("\\tag{1} x=1"));
    const Formula label = layOut(QStringLiteral("\\text{(1)}"));
    // The tag is set 2 em (40 units) after the formula, and its label measures the same as
    // \text{(1)}.
    EXPECT_NEAR(tagged.width, plain.width + 2 * size + label.width, 1e-9); // a \\qquad apart, after the formula
    // The label's last glyph sits at the same offset it has in \text{(1)}, shifted by the formula
    // and the gap.
    EXPECT_NEAR(tagged.items.back().x, plain.width + 2 * size + label.items.back().x, 1e-9);
}

TEST_F(MathLayoutTest, GeneralFractionsChooseStyleRuleAndDelimiters) {
    // A style argument of 1 with empty delimiters and an empty thickness lays out like \tfrac.
    const Formula general = layOut(QStringLiteral("\\genfrac{}{}{}{1}{a}{b}"));
    const Formula text = layOut(QStringLiteral("\\tfrac{a}{b}"));
    EXPECT_DOUBLE_EQ(general.width, text.width);
    EXPECT_DOUBLE_EQ(general.height + general.depth, text.height + text.depth);

    // Parentheses with a 0pt rule match \binom, and no rule item is drawn.
    const Formula binomial = layOut(QStringLiteral("\\genfrac{(}{)}{0pt}{}{n}{k}"));
    const Formula binom = layOut(QStringLiteral("\\binom{n}{k}"));
    EXPECT_DOUBLE_EQ(binomial.width, binom.width);
    for (const Item& item : binomial.items)
        EXPECT_NE(item.kind, Item::rule);

    // A 2pt rule comes out 0.2 em thick, 4 units at this size.
    const Formula thick = layOut(QStringLiteral("\\genfrac{}{}{2pt}{}{a}{b}"));
    const auto rule =
        std::find_if(thick.items.begin(), thick.items.end(), [](const Item& item) { return item.kind == Item::rule; });
    ASSERT_NE(rule, thick.items.end());
    EXPECT_NEAR(rule->height, 0.2 * size, 1e-9);
}

} // namespace

/*
 * Tests MathParser::parse: which error kind it reports for malformed sources, where it records an
 * array's rules, where it places a tag and how deeply constructs may nest. Most tests pair sources
 * with an expected error kind, or std::nullopt for a source that must be accepted, and compare
 * them with the result's error field. The other tests inspect the parsed node list or its table
 * directly.
 */
#include "math/MathParser.h"

#include <gtest/gtest.h>

namespace {

// When a source has several faults, the leftmost one decides the kind. "\\alpah \\left(" reports
// the unknown command, not the unclosed \left.
TEST(MathParserTest, ReportsTheFirstFailureFromTheLeft) {
    // clang-format off
    const std::vector<std::pair<QString, MathErrorKind>> cases = {
        {"{\\left( x }",                         MathErrorKind::missingRight},
        {"\\left( {x \\right)",                  MathErrorKind::mismatchedBraces},
        {"\\begin{matrix} {a & b} \\end{matrix}", MathErrorKind::mismatchedBraces},
        {"\\begin{matrix} \\left( a & b \\right) \\end{matrix}", MathErrorKind::missingRight},
        {"\\alpah \\left(",                       MathErrorKind::unknownCommand},
        {"x^2'",                                  MathErrorKind::other},
        {"\\sqrt",                                MathErrorKind::characterNotFound},
        {"\\begin",                               MathErrorKind::missingEnvironment},
        {"\\end{matrix}",                         MathErrorKind::missingBegin},
        {"\\begin{gathered} a & b \\end{gathered}", MathErrorKind::invalidNumberOfColumns},
        {"\\begin{array} a \\end{array}",         MathErrorKind::invalidNumberOfColumns},
        {"\\left\\alpah x \\right)",              MathErrorKind::unknownCommand},
        {"\\bigl",                                MathErrorKind::missingDelimiter},
        {"a $ b",                                 MathErrorKind::other},
        {"a \\",                                  MathErrorKind::other},
        {"\\hspace{2furlongs}",                   MathErrorKind::other},
        {"x_1_2",                                 MathErrorKind::other},
    };
    // clang-format on
    for (const auto& [source, kind] : cases) {
        // Each failure is reported with the source that caused it.
        SCOPED_TRACE(source.toStdString());
        EXPECT_EQ(MathParser::parse(source).error, kind);
    }
}

// Rules and \hline are recorded as positions rather than as cells.
TEST(MathParserTest, RulesOfAnArraySitAtTheirRowBoundaries) {
    MathParseResult parsed = MathParser::parse(
        QStringLiteral("\\begin{array}{|c|c} \\hline a & b \\\\ c & d \\\\ \\hline e & f \\\\ \\hline \\end{array}"));
    // The array must parse into a single node that holds a table.
    ASSERT_TRUE(parsed.list.has_value());
    ASSERT_EQ(parsed.list->size(), 1u);
    const MathTable& table = parsed.list->front().table.value();
    EXPECT_EQ(table.rows.size(), 3u);                                    // the final row break adds no row
    EXPECT_EQ(table.horizontalRulesBefore, (std::vector<int>{0, 2, 3})); // above rows 0 and 2, below the last
    // "|c|c" puts a rule before column 0 and another before column 1, and none after the last.
    EXPECT_EQ(table.verticalRulesBefore, (std::vector<int>{0, 1}));
    // The bars are removed from the column spec, leaving one letter per column.
    EXPECT_EQ(table.columnAlignment, QStringLiteral("cc"));
}

// std::nullopt marks a source that must parse. The error kinds name the first fault found.
TEST(MathParserTest, BoxTagAndFractionCommandsCheckTheirArguments) {
    // clang-format off
    const std::vector<std::pair<QString, std::optional<MathErrorKind>>> cases = {
        {"x \\tag{1}",                              std::nullopt},
        {"\\tag*{A} x \\\\ y",                     std::nullopt},
        {"x \\tag{1} \\tag{2}",                   MathErrorKind::other},         // one tag only
        {"{x \\tag{1}}",                            MathErrorKind::other},         // on the formula itself
        {"\\begin{aligned} x \\tag{1} \\end{aligned}", MathErrorKind::other},
        {"\\smash[tb]{x} \\smash[b]{y}",            std::nullopt},
        {"\\smash[q]{x}",                           MathErrorKind::other},
        {"\\raisebox{-0.5ex}{x}",                   std::nullopt},
        {"\\raisebox{2furlongs}{x}",                MathErrorKind::other},
        {"\\raisebox{1em}",                         MathErrorKind::characterNotFound},
        {"\\cancel",                                MathErrorKind::characterNotFound},
        {"\\genfrac{\\langle}{.}{0.5pt}{2}{a}{b}",    std::nullopt},
        {"\\genfrac{}{}{}{}{a}{b}",                   std::nullopt},
        {"\\genfrac{x}{)}{}{}{a}{b}",                 MathErrorKind::invalidDelimiter},
        {"\\genfrac{(}{)}{}{4}{a}{b}",                MathErrorKind::other},
        {"\\genfrac{(}{)}{-1pt}{}{a}{b}",             MathErrorKind::other},
        {"\\genfrac{(}{)}{}{}{a}",                    MathErrorKind::characterNotFound},
        {"{\\large x} \\Huge y \\notag",            std::nullopt},
    };
    // clang-format on
    for (const auto& [source, kind] : cases) {
        // Reports the failing source, as above.
        SCOPED_TRACE(source.toStdString());
        EXPECT_EQ(MathParser::parse(source).error, kind);
    }
}

TEST(MathParserTest, TagGoesLastWhereverItIsWritten) {
    // The tag is written first but must be parsed last.
    MathParseResult parsed = MathParser::parse(QStringLiteral("\\tag{3} x = y"));
    ASSERT_TRUE(parsed.list.has_value());
    // Four nodes: x, =, y and the tag.
    ASSERT_EQ(parsed.list->size(), 4u);
    EXPECT_EQ(parsed.list->back().kind, MathNode::Kind::tag);
    // \tag wraps its label in parentheses.
    EXPECT_EQ(parsed.list->back().text, QStringLiteral("(3)"));
    // \tag* keeps its label as written.
    EXPECT_EQ(MathParser::parse(QStringLiteral("x \\tag*{A}")).list->back().text, QStringLiteral("A"));
}

// Every construct that holds a list counts as a level, with or without braces; 64 levels fit.
TEST(MathParserTest, RefusesConstructsNestedTooDeeply) {
    // Each case is an opening, an innermost body and a closing, repeated to build a deep nest.
    struct Case {
        const char *open, *inner, *close;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"{",                  "x", "}"},
        {"\\sqrt ",            "x", ""},
        {"\\frac1",            "x", ""},
        {"\\left(",            "x", "\\right)"},
        {"\\begin{matrix}",    "x", "\\end{matrix}"},
        {"^{",                 "x", "}"},
        {"\\sqrt[",            "x", "]x"},
        {"\\not",              "=", ""},
        {"\\substack{",        "x", "}"},
        {"\\overline ",        "x", ""},
        {"\\hat ",             "x", ""},
        {"x_{",                "x", "}"},
        {"\\text{",            "x", "}"},  // braces inside a text run count as well
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        // Repeats the opening levels times, then the body, then the closing levels times. For "{"
        // with two levels this gives "{{x}}".
        auto nested = [&](int levels) {
            return QString::fromUtf8(c.open).repeated(levels) + QString::fromUtf8(c.inner) +
                   QString::fromUtf8(c.close).repeated(levels);
        };
        // 64 levels are accepted.
        EXPECT_EQ(MathParser::parse(nested(64)).error, std::nullopt);
        // One more level is refused with tooDeeplyNested.
        EXPECT_EQ(MathParser::parse(nested(65)).error, MathErrorKind::tooDeeplyNested);
    }
}

} // namespace

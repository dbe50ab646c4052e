#include "math/MathParser.h"

#include <gtest/gtest.h>

namespace {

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
        SCOPED_TRACE(source.toStdString());
        EXPECT_EQ(MathParser::parse(source).error, kind);
    }
}

TEST(MathParserTest, RulesOfAnArraySitAtTheirRowBoundaries) {
    MathParseResult parsed = MathParser::parse(
        QStringLiteral("\\begin{array}{|c|c} \\hline a & b \\\\ c & d \\\\ \\hline e & f \\\\ \\hline \\end{array}"));
    ASSERT_TRUE(parsed.list.has_value());
    ASSERT_EQ(parsed.list->size(), 1u);
    const MathTable& table = parsed.list->front().table.value();
    EXPECT_EQ(table.rows.size(), 3u);                                    // the final row break adds no row
    EXPECT_EQ(table.horizontalRulesBefore, (std::vector<int>{0, 2, 3})); // above rows 0 and 2, below the last
    EXPECT_EQ(table.verticalRulesBefore, (std::vector<int>{0, 1}));
    EXPECT_EQ(table.columnAlignment, QStringLiteral("cc"));
}

// Every construct that holds a list counts as a level, with or without braces; 64 levels fit.
TEST(MathParserTest, RefusesConstructsNestedTooDeeply) {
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
        auto nested = [&](int levels) {
            return QString::fromUtf8(c.open).repeated(levels) + QString::fromUtf8(c.inner) +
                   QString::fromUtf8(c.close).repeated(levels);
        };
        EXPECT_EQ(MathParser::parse(nested(64)).error, std::nullopt);
        EXPECT_EQ(MathParser::parse(nested(65)).error, MathErrorKind::tooDeeplyNested);
    }
}

} // namespace

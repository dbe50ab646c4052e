/*
 * Compares the layout engine's boxes with TeX's boxes recorded in a tab-separated fixture, and
 * checks that the fixture has exactly the valid lines of the formula corpus. Each reference is
 * parsed and laid out at size 24, then its width and its height plus depth are divided by TeX's.
 * At least 96 % of references must fall within tight tolerances. Any reference off by more than 10
 * % must carry a reason in the fixture.
 */
#include "math/MathFont.h"
#include "math/MathLayoutEngine.h"
#include "math/MathParser.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

// Our boxes against TeX's for every valid formula of the public corpus (tests/fixtures/tex-boxes.tsv, written
// by tools/tex-reference). A formula whose difference is deliberate carries the reason in the fixture.
namespace {

// One fixture row: the corpus line number, TeX's width, height and depth, the reason for a known
// difference (empty if none), and the source.
struct Reference {
    int line = 0;
    double width = 0, height = 0, depth = 0;
    QString reason, source;
};

// Lines starting with '#' are skipped. Every other line must have six tab-separated fields, and a
// malformed line is reported and left out.
std::vector<Reference> readReferences() {
    QFile file(QStringLiteral(QUENDA_SOURCE_DIR "/tests/fixtures/tex-boxes.tsv"));
    // EXPECT, so a missing file is reported and then yields an empty list.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    std::vector<Reference> references;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        EXPECT_EQ(fields.size(), 6) << line.toStdString();
        if (fields.size() != 6)
            continue;
        references.push_back({fields[0].toInt(), fields[1].toDouble(), fields[2].toDouble(), fields[3].toDouble(),
                              fields[4], fields[5]});
    }
    return references;
}

// The valid sources of the corpus by line number.
std::map<int, QString> validCorpusLines() {
    // Line numbers count from 1 and include every line of the file, so they match the fixture's
    // numbers.
    QFile file(QStringLiteral(QUENDA_SOURCE_DIR "/tests/fixtures/formulas.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    std::map<int, QString> lines;
    for (int number = 1; !in.atEnd(); ++number) {
        const QString line = in.readLine();
        // Only lines marked "OK\t" are valid. mid(3) drops that three-character prefix.
        if (line.startsWith(QLatin1String("OK\t")))
            lines[number] = line.mid(3);
    }
    return lines;
}

struct Comparison {
    double widthRatio = 0, totalRatio = 0; // ours / TeX's; total is height plus depth
};

Comparison compare(const Reference& reference) {
    const MathParseResult parsed = MathParser::parse(reference.source);
    EXPECT_TRUE(parsed.list.has_value()) << reference.source.toStdString();
    MathLayoutEngine::Formula ours;
    // Laid out at 24, while the references are compared only as ratios.
    EXPECT_TRUE(MathLayoutEngine::layout(parsed.list.value_or(MathList{}), 24, ours));
    // A ratio of 1 means the layout matches TeX exactly.
    return {ours.width / reference.width, (ours.height + ours.depth) / (reference.height + reference.depth)};
}

std::string describe(const Reference& reference, const Comparison& c) {
    return QStringLiteral("  line %1: width %2, height+depth %3  %4\n")
        .arg(reference.line)
        .arg(c.widthRatio, 0, 'f', 3)
        .arg(c.totalRatio, 0, 'f', 3)
        .arg(reference.source)
        .toStdString();
}

TEST(TexReferenceTest, FixtureCoversEveryValidFormulaOfTheCorpus) {
    // Keyed by line, so comparing the maps checks both the line numbers and the source text. A
    // duplicate line in the fixture keeps its last source.
    std::map<int, QString> expected = validCorpusLines();
    std::map<int, QString> covered;
    for (const Reference& reference : readReferences())
        covered[reference.line] = reference.source;
    EXPECT_EQ(covered, expected);
}

TEST(TexReferenceTest, BoxesMatchTexWithinTolerance) {
    ASSERT_NE(MathFont::instance(), nullptr) << "Latin Modern Math is not installed";
    const std::vector<Reference> references = readReferences();
    ASSERT_FALSE(references.empty());
    // outside lists every reference outside the tolerances. farOff lists only those more than 10 %
    // off with no reason given.
    size_t close = 0;
    std::string outside, farOff;
    for (const Reference& reference : references) {
        const Comparison c = compare(reference);
        // Close means the width is within 3 % and the height plus depth within 5 %.
        if (std::abs(c.widthRatio - 1) <= 0.03 && std::abs(c.totalRatio - 1) <= 0.05) {
            ++close;
            continue;
        }
        outside += describe(reference, c);
        // The 10 % check applies only to references whose reason field is empty.
        if (reference.reason.isEmpty() && (std::abs(c.widthRatio - 1) > 0.10 || std::abs(c.totalRatio - 1) > 0.10))
            farOff += describe(reference, c);
    }
    // Fonts differ from TeX's in places, so a few formulas may stay outside; no more than one in twenty-five.
    EXPECT_GE(double(close), 0.96 * double(references.size()))
        << close << " of " << references.size() << " within 3 % (width) and 5 % (height+depth); outside:\n"
        << outside;
    EXPECT_TRUE(farOff.empty()) << "more than 10 % off TeX, with no reason given:\n" << farOff;
}

} // namespace

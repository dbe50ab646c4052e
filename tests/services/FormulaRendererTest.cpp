/*
 * Tests FormulaRenderer: the order of its checks and the messages they give, the normalization of
 * delimiters, the scaling and size limits of pictures, and its picture cache. One test runs the
 * real typesetter over a corpus file whose lines pair a label with a formula and compares the
 * result with MathParser's error kinds. Most other tests install a FakeMathTypesetter through
 * setTypesetter to control layout sizes and count layouts. The typesetter is static state of the
 * renderer, so the fixture resets it around every test.
 */
#include "app/services/FormulaRenderer.h"
#include "math/MathParser.h"

#include "support/FakeMathTypesetter.h"
#include "support/TestApplication.h"

#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <map>

namespace {

// The messages users see, one for each kind of failure; several parser error kinds share one
// message.
const QString emptyMessage = QStringLiteral("Scrivi una formula per vedere l’anteprima.");
const QString tooLongMessage = QStringLiteral("La formula è troppo lunga: usa al massimo 8 KiB di testo.");
const QString tooDeepMessage = QStringLiteral("La formula contiene troppe parentesi annidate.");
const QString bracesMessage = QStringLiteral("Controlla le parentesi della formula: una coppia è incompleta.");
const QString unknownMessage = QStringLiteral("La formula contiene un comando LaTeX non supportato.");
const QString delimitersMessage = QStringLiteral("Controlla i delimitatori e le coppie \\left e \\right.");
const QString environmentMessage = QStringLiteral("Controlla l’ambiente matematico, le righe e le colonne.");
const QString otherMessage = QStringLiteral("Non riesco a leggere questa formula. Controlla la sintassi LaTeX.");

// One labelled corpus line; number is its line in the file, used in trace messages.
struct CorpusLine {
    int number;
    QString label;
    QString source;
};

// Each line is a label, a tab and a formula. Lines without a tab are skipped but still counted, so
// number stays the real line in the file. Only the first tab splits the line, so a formula may
// hold more tabs. A failed open is only an EXPECT, so the size check in the test catches an empty
// corpus.
std::vector<CorpusLine> readCorpus() {
    QFile file(QStringLiteral(QUENDA_SOURCE_DIR "/tests/fixtures/formulas.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<CorpusLine> lines;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    int number = 0;
    while (!in.atEnd()) {
        QString line = in.readLine();
        ++number;
        qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            continue;
        lines.push_back({number, line.left(tab), line.mid(tab + 1)});
    }
    return lines;
}

// Maps the label after "ERR:" to the parser's error kind and the message the renderer must show.
// CharacterNotFound reports the braces message, and the delimiter kinds and the environment kinds
// each share one message.
const std::map<QString, std::pair<MathErrorKind, QString>>& kinds() {
    static const std::map<QString, std::pair<MathErrorKind, QString>> table = {
        {"MismatchedBraces", {MathErrorKind::mismatchedBraces, bracesMessage}},
        {"UnknownCommand", {MathErrorKind::unknownCommand, unknownMessage}},
        {"CharacterNotFound", {MathErrorKind::characterNotFound, bracesMessage}},
        {"MissingDelimiter", {MathErrorKind::missingDelimiter, delimitersMessage}},
        {"InvalidDelimiter", {MathErrorKind::invalidDelimiter, delimitersMessage}},
        {"MissingRight", {MathErrorKind::missingRight, delimitersMessage}},
        {"MissingLeft", {MathErrorKind::missingLeft, delimitersMessage}},
        {"InvalidEnvironment", {MathErrorKind::invalidEnvironment, environmentMessage}},
        {"MissingEnvironment", {MathErrorKind::missingEnvironment, environmentMessage}},
        {"MissingBegin", {MathErrorKind::missingBegin, environmentMessage}},
        {"MissingEnd", {MathErrorKind::missingEnd, environmentMessage}},
        {"InvalidNumberOfColumns", {MathErrorKind::invalidNumberOfColumns, environmentMessage}},
        {"Other", {MathErrorKind::other, otherMessage}},
    };
    return table;
}

class FormulaRendererTest : public ::testing::Test {
protected:
    // Clearing the typesetter before and after each test keeps a fake installed by one test from
    // reaching another.
    void SetUp() override {
        ensureApplication();
        FormulaRenderer::setTypesetter(nullptr);
    }
    void TearDown() override { FormulaRenderer::setTypesetter(nullptr); }
};

TEST_F(FormulaRendererTest, CorpusFormulasTypesetOrFailWithTheirKind) {
    auto corpus = readCorpus();
    // Guards against a missing or truncated corpus letting the loop pass with nothing checked.
    ASSERT_GT(corpus.size(), 100u);
    for (const auto& line : corpus) {
        SCOPED_TRACE(QStringLiteral("line %1: %2").arg(line.number).arg(line.source).toStdString());
        MathParseResult parsed = MathParser::parse(line.source);
        // The parser's error and the renderer's message are checked side by side, so every line
        // must agree on both.
        auto message = FormulaRenderer::error(line.source);
        if (line.label == QLatin1String("OK")) {
            EXPECT_FALSE(parsed.error.has_value());
            EXPECT_EQ(message, std::nullopt);
            auto picture = FormulaRenderer::image(line.source, 24, Qt::black, 410);
            ASSERT_TRUE(picture.has_value());
            EXPECT_GT(picture->width(), 0);
            EXPECT_GT(picture->height(), 0);
            // Something was drawn: at least one pixel is not transparent.
            bool inked = false;
            for (int y = 0; y < picture->height() && !inked; ++y)
                for (int x = 0; x < picture->width() && !inked; ++x)
                    inked = qAlpha(picture->pixel(x, y)) > 0;
            EXPECT_TRUE(inked);
        } else {
            ASSERT_TRUE(line.label.startsWith(QLatin1String("ERR:")));
            auto it = kinds().find(line.label.mid(4));
            ASSERT_NE(it, kinds().end());
            EXPECT_EQ(parsed.error, it->second.first);
            EXPECT_EQ(message, it->second.second);
        }
    }
}

TEST_F(FormulaRendererTest, AcceptsCommonConstructsBeyondTheCorpus) {
    const QStringList sources = {
        "\\begin{Vmatrix} a \\\\ b \\end{Vmatrix}",
        "\\begin{rcases} a & b \\\\ c & d \\end{rcases}",
        "\\begin{array}{|l|r|} \\hline a & b \\\\ \\hline \\end{array}",
        "\\bigl( x \\bigr) \\Biggl\\{ y \\Biggr\\}",
        "\\left\\lfloor \\frac{a}{b} \\right\\rfloor \\left\\| v \\right\\|",
        "\\xrightarrow[below]{above} \\overleftarrow{AB} \\overleftrightarrow{CD}",
        "\\vphantom{x} \\hphantom{y} \\mathstrut \\kern2pt \\mkern 3mu",
        "\\operatorname*{argmax}_{x} f \\argmin_y g",
        "x \\pmod{2} \\pod{3} \\mod 4",
        "\\mathbf{A}\\mathcal{B}\\mathbb{1}\\mathfrak{z}\\mathsf{s}\\mathtt{t}\\mathit{u}\\mathrm{v}",
        "{\\rm abc} {\\bf x}",
        "\\displaystyle x \\scriptstyle y \\scriptscriptstyle z",
        "% comment only after\nx",
        "\\text{a \\% b \\{ c \\}}",
        "⟨x⟩ ≤ ∞",
    };
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        // Each construct must pass every check and still give a picture from the real typesetter.
        EXPECT_EQ(FormulaRenderer::error(source), std::nullopt);
        EXPECT_TRUE(FormulaRenderer::image(source, 24, Qt::black, 410).has_value());
    }
}

TEST_F(FormulaRendererTest, NormalizesDelimitersAndWhiteSpace) {
    // clang-format off
    const std::vector<std::pair<QString, QString>> cases = {
        {"  x  ",           "x"},
        {"\\[ x \\]",       "x"},
        {"\\( x \\)",       "x"},
        {"$$ x $$",         "x"},
        {"$x$",             "x"},
        {"\n$$\n",          ""},
        {"$",               "$"},
        {"\\[x",            "\\[x"},
        {"\\[ $x$ \\]",     "$x$"},  // one pair only
        {"$$x$",            "$x"},   // "$$" does not close: the single dollars do
    };
    // clang-format on
    for (const auto& [source, expected] : cases) {
        SCOPED_TRACE(source.toStdString());
        // Only one surrounding pair is removed, after trimming. A delimiter without its partner
        // stays in place, so a lone $ or an unclosed \[ survives.
        EXPECT_EQ(FormulaRenderer::normalized(source), expected);
    }
}

TEST_F(FormulaRendererTest, ChecksRunInOrderBeforeTheTypesetter) {
    // 64 levels are allowed and 65 are too deep. Escaped braces add no depth, so 65 of them pass
    // where 65 plain braces fail.
    const QString nested64 = QString(64, QLatin1Char('{')) + QLatin1Char('x') + QString(64, QLatin1Char('}'));
    const QString nested65 = QString(65, QLatin1Char('{')) + QLatin1Char('x') + QString(65, QLatin1Char('}'));
    QString escaped65;
    for (int i = 0; i < 65; ++i)
        escaped65 += QStringLiteral("\\{");
    escaped65 += QLatin1Char('x');
    for (int i = 0; i < 65; ++i)
        escaped65 += QStringLiteral("\\}");
    // 8,192 bytes of UTF-8, with a two-byte character so bytes and not characters are counted.
    const QString limit = QStringLiteral("é") + QString(8190, QLatin1Char('x'));
    const QString overLimit = limit + QLatin1Char('x');

    // clang-format off
    const std::vector<std::pair<QString, std::optional<QString>>> cases = {
        {"",                                   emptyMessage},
        {" \n\t ",                             emptyMessage},
        {"$$",                                 emptyMessage},
        {"\\[ \\]",                            emptyMessage},
        {limit,                                std::nullopt},
        {"  $$ " + limit + " $$  ",            std::nullopt},
        {overLimit,                            tooLongMessage},
        {nested64,                             std::nullopt},
        {nested65,                             tooDeepMessage},
        {nested65 + "\\alpah",                 tooDeepMessage},  // the depth check comes first
        {escaped65,                            std::nullopt},
        {"}}}}{x}",                            bracesMessage},   // negative depth is the typesetter's call
        {"\\frac{a+b}{c",                      bracesMessage},
        {"\\left( x",                          delimitersMessage},
        {"\\unknown",                          unknownMessage},
        {"\\begin{matrx}a\\end{matrx}",        environmentMessage},
        {"x^2^3",                              otherMessage},
    };
    // clang-format on
    for (const auto& [source, expected] : cases) {
        SCOPED_TRACE(source.left(80).toStdString());
        // The length limit is measured after normalization, since the limit text wrapped in $$ and
        // spaces still passes.
        EXPECT_EQ(FormulaRenderer::error(source), expected);
    }
}

TEST_F(FormulaRendererTest, DeepNestingWithoutBracesIsTooDeepAsWell) {
    const QString nested =
        QStringLiteral("\\left(").repeated(200) + QLatin1Char('x') + QStringLiteral("\\right)").repeated(200);
    // \left( adds depth just as a brace does, and a formula refused as too deep gives no picture.
    EXPECT_EQ(FormulaRenderer::error(nested), tooDeepMessage);
    EXPECT_EQ(FormulaRenderer::image(nested, 24, Qt::black, 410), std::nullopt);
}

// Nested \sqrt without braces once passed the checks and took most of a minute to lay out.
TEST_F(FormulaRendererTest, UnbracedNestingCountsLikeBraces) {
    // clang-format off
    const std::vector<std::pair<QString, std::optional<QString>>> cases = {
        {QStringLiteral("\\sqrt ").repeated(1350) + "x",                 tooDeepMessage},
        {QStringLiteral("\\sqrt ").repeated(64) + "x",                   std::nullopt},
        {QStringLiteral("\\sqrt ").repeated(65) + "x",                   tooDeepMessage},
        {QStringLiteral("\\sqrt{").repeated(64) + "x" + QString(64, '}'), std::nullopt},
        {QStringLiteral("\\sqrt{").repeated(65) + "x" + QString(65, '}'), tooDeepMessage},
        {QStringLiteral("\\frac1").repeated(65) + "x",                   tooDeepMessage},
    };
    // clang-format on
    for (const auto& [source, expected] : cases) {
        SCOPED_TRACE(source.left(40).toStdString());
        EXPECT_EQ(FormulaRenderer::error(source), expected);
        // A picture exists exactly when no error is reported. Bare \sqrt and \frac1 count toward
        // depth the same way braces do, with 64 allowed and 65 refused.
        EXPECT_EQ(FormulaRenderer::image(source, 24, Qt::black, 410).has_value(), !expected.has_value());
    }
}

TEST_F(FormulaRendererTest, ParseThatYieldsNothingIsAnotherFailure) {
    // A parse result with no error set and nothing in it is still a failure. It gets the generic
    // message and no picture.
    struct Silent : FakeMathTypesetter {
        MathParseResult parse(const QString&) const override { return {}; }
    } silent;
    FormulaRenderer::setTypesetter(&silent);
    EXPECT_EQ(FormulaRenderer::error(QStringLiteral("x")), otherMessage);
    EXPECT_EQ(FormulaRenderer::image(QStringLiteral("x"), 24, Qt::black, 410), std::nullopt);
}

TEST_F(FormulaRendererTest, ScalesPicturesDownToTheLimits) {
    FakeMathTypesetter fake;
    FormulaRenderer::setTypesetter(&fake);
    // Worked cases: 1000 × 50 with width 500 halves to 500 × 25. 100 × 600 halves to 50 × 300
    // although its width fits, so height is limited too. A width limit of 10 is raised to 40,
    // which scales 100 × 50 by 0.4 to 40 × 20.
    struct Case {
        QSizeF layout;
        double maximumWidth;
        QSize points;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {{1000, 50},  500, {500, 25}},
        {{100, 600},  410, {50, 300}},
        {{100, 50},   410, {100, 50}},  // never enlarged
        {{100, 50},   10,  {40, 20}},   // the width limit is at least 40
        {{100.2, 50}, 410, {101, 50}},  // sizes round up
    };
    // clang-format on
    int index = 0;
    for (const auto& c : cases) {
        fake.size = c.layout;
        // A new source each round keeps the cache from returning an earlier picture.
        auto picture = FormulaRenderer::image(QStringLiteral("x_%1").arg(index++), 24, Qt::black, c.maximumWidth);
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->deviceIndependentSize().toSize(), c.points);
        // Pictures are drawn at twice their point size, with a device pixel ratio of 2.
        EXPECT_EQ(picture->size(), c.points * 2);
        EXPECT_EQ(picture->devicePixelRatio(), 2.0);
    }
}

TEST_F(FormulaRendererTest, ClampsTheFontSizeAndRefusesUnusableLayouts) {
    FakeMathTypesetter fake;
    FormulaRenderer::setTypesetter(&fake);
    // Requested sizes are clamped into the range 10 to 96.
    for (auto [requested, used] : std::vector<std::pair<double, double>>{{200, 96}, {4, 10}, {24, 24}}) {
        ASSERT_TRUE(FormulaRenderer::image(QStringLiteral("x"), requested, Qt::black, 410).has_value());
        EXPECT_EQ(fake.lastFontSize, used);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Too wide, too tall, zero, negative, NaN and infinite layouts all give no picture, while
    // 99999 × 9999 below is still accepted.
    for (QSizeF size : {QSizeF(100000, 10), QSizeF(10, 10000), QSizeF(0, 10), QSizeF(10, -1), QSizeF(nan, 10),
                        QSizeF(10, infinity)}) {
        fake.size = size;
        EXPECT_EQ(FormulaRenderer::image(QStringLiteral("y"), 24, Qt::black, 410), std::nullopt);
    }
    fake.size = {99999, 9999};
    EXPECT_TRUE(FormulaRenderer::image(QStringLiteral("y"), 24, Qt::black, 410).has_value());
}

TEST_F(FormulaRendererTest, CacheSharesPicturesOfTheSameRequest) {
    FakeMathTypesetter fake;
    FormulaRenderer::setTypesetter(&fake);
    // Every spelling normalizes to x, so one layout serves all six requests and only one entry is
    // cached.
    for (const char* source : {"x", "\\[ x \\]", "\\(x\\)", "$$x$$", "$x$", "  x "})
        ASSERT_TRUE(FormulaRenderer::image(QString::fromUtf8(source), 24, Qt::black, 410).has_value());
    EXPECT_EQ(fake.layouts, 1);
    EXPECT_EQ(FormulaRenderer::cacheCount(), 1);

    // Light and dark ink, another size, another width: separate entries.
    FormulaRenderer::image(QStringLiteral("x"), 24, QColor(0x22, 0x26, 0x2E), 410);
    FormulaRenderer::image(QStringLiteral("x"), 24, QColor(0xF6, 0xF5, 0xF1), 410);
    FormulaRenderer::image(QStringLiteral("x"), 25, Qt::black, 410);
    FormulaRenderer::image(QStringLiteral("x"), 24, Qt::black, 400);
    EXPECT_EQ(fake.layouts, 5);
    EXPECT_EQ(FormulaRenderer::cacheCount(), 5);
    // The cost of an entry is its bitmap's bytes.
    EXPECT_EQ(FormulaRenderer::cacheCost(), 5 * 200 * 100 * 4);
}

TEST_F(FormulaRendererTest, CacheKeyJoinsItsPartsInOrder) {
    // The key is the normalized source, then size, width and colour as red, green and blue
    // fractions: 255, 0 and 51 give 1, 0 and 0.2. An invalid QColor gives 0,0,0.
    EXPECT_EQ(FormulaRenderer::cacheKey(QStringLiteral("$ a|b $"), 24, QColor(255, 0, 51), 410.5),
              QStringLiteral("a|b|24|410.5|1,0,0.2"));
    EXPECT_EQ(FormulaRenderer::cacheKey(QStringLiteral("x"), 24, QColor(), 410), QStringLiteral("x|24|410|0,0,0"));
}

TEST_F(FormulaRendererTest, CacheHoldsAtMost80EntriesAnd24MiB) {
    FakeMathTypesetter fake;
    FormulaRenderer::setTypesetter(&fake);
    fake.size = {10, 10};
    for (int i = 0; i < 100; ++i)
        FormulaRenderer::image(QStringLiteral("x_{%1}").arg(i), 24, Qt::black, 410);
    // A hundred small entries are capped at 80.
    EXPECT_EQ(FormulaRenderer::cacheCount(), 80);

    FormulaRenderer::clearCache();
    fake.size = {400, 300}; // 800 × 600 pixels: 1,920,000 bytes each, 13 fit in 24 MiB
    for (int i = 0; i < 20; ++i)
        FormulaRenderer::image(QStringLiteral("y_{%1}").arg(i), 24, Qt::black, 410);
    EXPECT_EQ(FormulaRenderer::cacheCount(), 13);
    // 24 MiB is 25165824 bytes, and 25165824 / 1920000 is about 13.1, so the total cost stays
    // under the limit.
    EXPECT_LE(FormulaRenderer::cacheCost(), 25165824);
    // The newest entries stay.
    int before = fake.layouts;
    FormulaRenderer::image(QStringLiteral("y_{19}"), 24, Qt::black, 410);
    EXPECT_EQ(fake.layouts, before);
}

} // namespace

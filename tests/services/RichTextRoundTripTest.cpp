/*
 * Checks, over 300 seeded random documents, that RichTextCodec turns a RichTextDocument into a
 * QTextDocument and back without loss. DocumentGenerator draws from a std::mt19937 seeded with
 * kSeed, so both tests see the same sequence and a failing index can be regenerated. The first
 * test compares decoded runs with the codec's coalesced originals. The second checks that each
 * character of the source text keeps its position in the Qt document, with paragraph-breaking
 * characters read as Qt's separator.
 */
#include "app/services/RichTextCodec.h"

#include "support/QtPrinters.h"
#include "support/RichTextPrinters.h"
#include "support/TestApplication.h"

#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <random>

namespace {

// Line feed, carriage return, U+2029 and the noncharacters U+FDD0 and U+FDD1 end a paragraph, but
// U+2028 does not; "\r\n" is two breaks here, so two separators are expected.
bool breaksParagraph(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

// Seeded documents of every shape the codec must give back unchanged: plain runs of mixed scripts (surrogate
// pairs, combining marks, every kind of line break), styles, emphasis, underline, links in the form
// safeLink returns, images and formulas (some that cannot be shown). Each paragraph keeps one alignment,
// the unit Qt aligns.
class DocumentGenerator {
public:
    explicit DocumentGenerator(unsigned seed) : m_random(seed) {}

    // Alignment is drawn afresh only at a paragraph start, and later runs copy it. An attachment
    // never ends a paragraph, and an empty run leaves paragraphStart unchanged, so its neighbours
    // keep sharing one alignment.
    RichTextDocument next() {
        RichTextDocument document;
        bool paragraphStart = true;
        RichTextAlignment alignment = RichTextAlignment::leading;
        const int runs = pick(0, 24);
        for (int i = 0; i < runs; ++i) {
            if (paragraphStart)
                alignment = RichTextAlignment(pick(0, 2));
            // pick(0, 5) == 0 makes about one run in six an attachment.
            RichTextRun run = pick(0, 5) == 0 ? attachment() : plain();
            run.bold = pick(0, 1);
            run.italic = pick(0, 1);
            run.underline = pick(0, 1);
            run.style = RichTextStyle(pick(0, 2));
            run.alignment = alignment;
            if (!run.text.isEmpty())
                paragraphStart = !run.isAttachment() && breaksParagraph(run.text.back());
            document.runs.append(run);
        }
        return document;
    }

private:
    // Both bounds are inclusive, so pick(0, 1) gives 0 or 1 with equal chance.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    template <class T, size_t N> const T& any(const T (&choices)[N]) { return choices[pick(0, int(N) - 1)]; }

    // Joins 0 to 4 pieces, so a plain run may be empty, and about one in four gets a link.
    RichTextRun plain() {
        static const char16_t* const pieces[] = {u"a",      u"Ciao",   u" ",      u"\n",  u"\r",      u"\r\n",
                                                 u"\u2029", u"\u2028", u"\t",     u"é",   u"e\u0301", u"😀",
                                                 u"𝔸𝔹",     u"漢字",   u"\u00A0", u"*x*", u"[a](b)",  u"\uFDD0"};
        static const char* const links[] = {"https://example.com/a?b=c#d", "http://localhost:8080/x",
                                            "mailto:ada@example.org", "https://xn--ct-fka.example/%C3%A9"};
        RichTextRun run;
        for (int i = pick(0, 4); i > 0; --i)
            run.text += QString::fromUtf16(any(pieces));
        if (pick(0, 3) == 0)
            run.link = QString::fromLatin1(any(links));
        return run;
    }

    RichTextRun attachment() {
        static const char* const formulas[] = {"x^2", "\\frac{a}{b}", "\\sqrt{2}", "\\unknowncommand", "{"};
        static const char* const extensions[] = {"png", "jpg", "heic", "tif"};
        // Every attachment is one object replacement character holding either an image name or a
        // formula, including formulas that cannot be typeset.
        RichTextRun run{.text = QString(QChar::ObjectReplacementCharacter)};
        if (pick(0, 1)) {
            QString digits;
            for (int i = 0; i < 64; ++i)
                digits += QChar(u"0123456789abcdef"[pick(0, 15)]);
            run.imageID = digits + u'.' + QString::fromLatin1(any(extensions));
        } else {
            run.latex = QString::fromLatin1(any(formulas));
        }
        return run;
    }

    std::mt19937 m_random;
};

class RichTextRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    QTemporaryDir media;
    RichTextRendering rendering{.mediaDirectory = media.path(), .baseFontSize = 18, .maximumImageWidth = 300};
};

constexpr unsigned kSeed = 20240517;
constexpr int kDocuments = 300;

// SCOPED_TRACE adds the index to every failure.
TEST_F(RichTextRoundTripTest, EveryGeneratedDocumentComesBackAfterCoalescing) {
    DocumentGenerator generator(kSeed);
    for (int i = 0; i < kDocuments; ++i) {
        const RichTextDocument original = generator.next();
        SCOPED_TRACE(testing::Message() << "document " << i << " of seed " << kSeed);
        const std::unique_ptr<QTextDocument> styled = RichTextCodec::attributed(original, rendering);
        EXPECT_EQ(RichTextCodec::document(*styled).runs, RichTextCodec::coalesced(original.runs));
    }
}

TEST_F(RichTextRoundTripTest, EveryCharacterSitsAtItsSourceTextPosition) {
    DocumentGenerator generator(kSeed);
    for (int i = 0; i < kDocuments; ++i) {
        const RichTextDocument document = generator.next();
        SCOPED_TRACE(testing::Message() << "document " << i << " of seed " << kSeed);
        const std::unique_ptr<QTextDocument> styled = RichTextCodec::attributed(document, rendering);
        const QString text = document.sourceText();
        ASSERT_EQ(styled->characterCount(), text.size() + 1); // Qt counts the final block's separator
        // Checks UTF-16 units one by one, so a surrogate pair is two checks; ASSERT ends the whole
        // test at the first mismatch.
        for (qsizetype at = 0; at < text.size(); ++at) {
            const QChar expected = breaksParagraph(text[at]) ? QChar(QChar::ParagraphSeparator) : text[at];
            ASSERT_EQ(styled->characterAt(int(at)), expected) << "at " << at;
        }
    }
}

} // namespace

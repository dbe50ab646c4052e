/*
 * Tests RichTextCodec in both directions between RichTextRun lists and QTextDocument. attributed
 * builds a document under a RichTextRendering, document reads runs back, attributes yields the
 * character and paragraph formats for one run, safeLink filters and normalises links, and
 * coalesced merges neighbouring runs. An image or formula is a single object replacement character
 * carrying an imageID or LaTeX. Its size comes from the handler registered for
 * QuendaTextAttachment::objectType, so tests measure attachments through the layout's intrinsic
 * size and by painting. SetUp makes sure a Qt application exists before documents, fonts or images
 * are used.
 */
#include "app/services/RichTextCodec.h"

#include "app/services/QuendaTextAttachment.h"
#include "app/services/RichTextProperties.h"
#include "core/MediaIdentifier.h"
#include "support/ImageFixtures.h"
#include "support/QtPrinters.h"
#include "support/RichTextPrinters.h"
#include "support/TestApplication.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

namespace {

// Each attachment takes exactly one character, so document positions count an image or formula as
// 1.
const QString kObject = QString(QChar::ObjectReplacementCharacter);

RichTextRun text(const QString& characters, RichTextAlignment alignment = RichTextAlignment::leading) {
    return {.text = characters, .alignment = alignment};
}

RichTextRun image(const QString& identifier) {
    return {.text = kObject, .imageID = identifier};
}

RichTextRun formula(const QString& latex) {
    return {.text = kObject, .latex = latex};
}

class RichTextCodecTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    // Stores `bytes` in the media folder under their identifier.
    QString store(const QByteArray& bytes) {
        // The name always ends in ".png", whatever the bytes are, so only PNG data should be
        // stored through this helper.
        const QString identifier = MediaIdentifier::digest(bytes) + QStringLiteral(".png");
        QFile file(media.filePath(identifier));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return identifier;
    }

    std::unique_ptr<QTextDocument> styled(const QList<RichTextRun>& runs) {
        // The rendering is read at call time, so a test can change the fixture's rendering and
        // then call styled.
        return RichTextCodec::attributed({runs}, rendering);
    }

    // The format of the character at `position` (Qt reports the one before a cursor).
    static QTextCharFormat formatAt(QTextDocument& document, int position) {
        QTextCursor cursor(&document);
        // QTextCursor::charFormat reports the character before the cursor, so the cursor goes one
        // past position.
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    }

    static QSizeF attachmentSize(QTextDocument& document, int position) {
        // Asks the layout's handler for attachments for the size it would give the object at
        // position, passing that character's format.
        return document.documentLayout()
            ->handlerForObject(QuendaTextAttachment::objectType)
            ->intrinsicSize(&document, position, formatAt(document, position));
    }

    QTemporaryDir media;
    // A base size of 20 gives the point sizes expected below. Magenta secondary text can be picked
    // out from black text when painting.
    RichTextRendering rendering{.mediaDirectory = media.path(),
                                .baseFontSize = 20,
                                .maximumImageWidth = 500,
                                .textColor = Qt::black,
                                .secondaryTextColor = Qt::magenta};
};

// Styles and paragraphs

TEST_F(RichTextCodecTest, StylesScaleTheBaseSizeAndParagraphsSpaceFromIt) {
    const struct {
        RichTextStyle style;
        double pointSize;
    } cases[] = {{RichTextStyle::body, 20}, {RichTextStyle::heading, 27}, {RichTextStyle::caption, 17}};
    for (const auto& c : cases) {
        const RichTextAttributes attributes =
            RichTextCodec::attributes({.text = QStringLiteral("x"), .style = c.style}, 20, Qt::black);
        EXPECT_DOUBLE_EQ(attributes.character.fontPointSize(), c.pointSize);
        // The bottom margin and line height are the same for every style, so spacing follows the
        // base size, not the style.
        EXPECT_DOUBLE_EQ(attributes.paragraph.bottomMargin(), 7);
        EXPECT_DOUBLE_EQ(attributes.paragraph.lineHeight(), 3.6);
    }
    // With a base of 5 the line height is 2, not 5 × 3.6 / 20 = 0.9, so it does not scale down in
    // proportion.
    EXPECT_DOUBLE_EQ(RichTextCodec::attributes({}, 5, Qt::black).paragraph.lineHeight(), 2);
}

TEST_F(RichTextCodecTest, AHeadingStaysAHeadingWhenTheUserResizesIt) {
    const RichTextRun heading{.text = QStringLiteral("Titolo"), .bold = true, .style = RichTextStyle::heading};
    const auto document = styled({heading});
    QTextCursor all(document.get());
    all.select(QTextCursor::Document);
    QTextCharFormat larger;
    larger.setFontPointSize(60);
    all.mergeCharFormat(larger);
    // Resizing to 60 points still reads back as the original heading, so the style is not taken
    // from the point size alone.
    EXPECT_EQ(RichTextCodec::document(*document).runs, QList<RichTextRun>{heading});
}

TEST_F(RichTextCodecTest, ParagraphsTakeTheAlignmentOfTheirFirstRun) {
    const auto document = styled({text(QStringLiteral("a"), RichTextAlignment::center),
                                  text(QStringLiteral("b\nc"), RichTextAlignment::trailing)});
    // "a" and "b" share the first paragraph, which takes a's centre alignment and keeps the "\n".
    // "c" starts a new paragraph and keeps its own trailing alignment.
    EXPECT_EQ(RichTextCodec::document(*document).runs,
              (QList<RichTextRun>{text(QStringLiteral("ab\n"), RichTextAlignment::center),
                                  text(QStringLiteral("c"), RichTextAlignment::trailing)}));
}

TEST_F(RichTextCodecTest, PastedStyledTextKeepsWhatADocumentCanHold) {
    QTextDocument pasted;
    pasted.setHtml(QStringLiteral("<p align=center>centro</p><p align=justify>giustificato</p>"
                                  "<p align=right><b>gr</b><i>it</i><u>sott</u></p>"
                                  "<p>pa<img src=\"foto.png\">rola</p>"));
    const QList<RichTextRun> expected = {
        text(QStringLiteral("centro\n"), RichTextAlignment::center),
        text(QStringLiteral("giustificato\n")),
        {.text = QStringLiteral("gr"), .bold = true, .alignment = RichTextAlignment::trailing},
        {.text = QStringLiteral("it"), .italic = true, .alignment = RichTextAlignment::trailing},
        {.text = QStringLiteral("sott"), .underline = true, .alignment = RichTextAlignment::trailing},
        text(QStringLiteral("\n"), RichTextAlignment::trailing), // a line break belongs to the paragraph it ends
        text(QStringLiteral("pa[Immagine non importata]rola")),
    };
    // Justified text becomes leading, since the expected run uses the default. Right becomes
    // trailing. Bold, italic and underline survive. An image from pasted HTML becomes the literal
    // placeholder text.
    EXPECT_EQ(RichTextCodec::document(pasted).runs, expected);
}

// Links

TEST_F(RichTextCodecTest, OnlySafeLinksSurviveEitherDirection) {
    const struct {
        const char* link;
        std::optional<QString> kept;
    } cases[] = {
        {"https://example.com/a", QStringLiteral("https://example.com/a")},
        {"mailto:ada@example.org", QStringLiteral("mailto:ada@example.org")},
        {"ftp://example.com/file", std::nullopt},
        {"https:///senza-host", std::nullopt},
        {"pagina.html", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const QString link = QString::fromLatin1(c.link);
        const RichTextRun run{.text = QStringLiteral("qui"), .link = link};
        const QTextCharFormat written = RichTextCodec::attributes(run, 20, Qt::black).character;
        // On writing, a run gets an anchor only when its link is safe.
        EXPECT_EQ(written.isAnchor(), c.kept.has_value());

        QTextDocument pasted;
        QTextCursor cursor(&pasted);
        QTextCharFormat anchor;
        anchor.setAnchor(true);
        anchor.setAnchorHref(link);
        cursor.insertText(QStringLiteral("qui"), anchor);
        const QList<RichTextRun> expected = {{.text = QStringLiteral("qui"), .link = c.kept}};
        // On reading, a pasted anchor keeps its href only when it is safe. Otherwise the text
        // stays but the link is nullopt.
        EXPECT_EQ(RichTextCodec::document(pasted).runs, expected);
    }
}

TEST(RichTextSafeLinkTest, AcceptsWebAndMailAddressesInTheirNormalForm) {
    const struct {
        const char* text;
        const char* accepted; // nullptr: refused
    } cases[] = {
        {"https://example.com/a?b=c#d", "https://example.com/a?b=c#d"},
        {"HTTPS://Example.COM/%7e", "https://example.com/~"},
        {"http://localhost", "http://localhost"},
        {"http://[::1]:8080/", "http://[::1]:8080/"},
        {"mailto:ada@example.org", "mailto:ada@example.org"},
        {"mailto:", "mailto:"},
        {"https://", nullptr},
        {"http:/solo-percorso", nullptr},
        {"ftp://example.com", nullptr},
        {"javascript:alert(1)", nullptr},
        {"example.com", nullptr},
        {"https://exa mple.com", nullptr},
        {"https://example.com/città", nullptr},
        {"http://example.com:99999/", nullptr},
        {"", nullptr},
    };
    // Normalisation lowercases the scheme and host and decodes %7e to ~. Non-ASCII paths, spaces
    // in the host, a port above 65535, a missing host and relative addresses are all refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QUrl> url = RichTextCodec::safeLink(QString::fromUtf8(c.text));
        ASSERT_EQ(url.has_value(), c.accepted != nullptr);
        if (!url)
            continue;
        const QString form = url->toString(QUrl::FullyEncoded);
        EXPECT_EQ(form, QString::fromLatin1(c.accepted));
        // Feeding the normalised form back must return it unchanged, so saving and reloading a
        // link cannot drift.
        EXPECT_EQ(RichTextCodec::safeLink(form)->toString(QUrl::FullyEncoded), form) << "not a fixed point";
    }
}

// Attachments

TEST_F(RichTextCodecTest, ImagesShrinkToTheWidthAndHeightLimitsButNeverGrow) {
    // The sizes are traced as follows. 2000 × 1000 at a width of 500 becomes 500 × 250. 100 × 1000
    // is capped at a height of 320, so its width becomes 100 × 320 / 1000 = 32. A maximum width of
    // 10 still shows 40 × 20. 120 × 60 fits, so it is not enlarged.
    const struct {
        int width;
        int height;
        double maximumWidth;
        QSizeF shown;
    } cases[] = {
        {2000, 1000, 500, {500, 250}},
        {100, 1000, 500, {32, 320}},
        {2000, 1000, 10, {40, 20}},
        {120, 60, 500, {120, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.maximumWidth);
        rendering.maximumImageWidth = c.maximumWidth;
        const auto document = styled({image(store(ImageFixtures::largePng(c.width, c.height)))});
        const QSizeF size = attachmentSize(*document, 0);
        EXPECT_NEAR(size.width(), c.shown.width(), 0.01);
        EXPECT_NEAR(size.height(), c.shown.height(), 0.01);
    }
}

TEST_F(RichTextCodecTest, WhatCannotBeShownGetsAPlaceholder) {
    // This is an identifier with no file behind it in the media folder.
    const QString missing = QString(64, u'a') + QStringLiteral(".png");
    const auto document =
        styled({image(missing), formula(QStringLiteral("\\frac{1}{")), formula(QStringLiteral("x^2"))});
    // A missing image and an unparsable formula both take a 210 × 40 placeholder, with a label
    // stored in the format's attachmentPlaceholder property.
    EXPECT_EQ(attachmentSize(*document, 0), QSizeF(210, 40));
    EXPECT_EQ(formatAt(*document, 0).stringProperty(RichTextProperty::attachmentPlaceholder),
              QStringLiteral("Immagine non disponibile"));
    EXPECT_EQ(attachmentSize(*document, 1), QSizeF(210, 40));
    EXPECT_EQ(formatAt(*document, 1).stringProperty(RichTextProperty::attachmentPlaceholder),
              QStringLiteral("Formula non disponibile"));

    const QSizeF typeset = attachmentSize(*document, 2);
    EXPECT_NE(typeset, QSizeF(210, 40));
    EXPECT_GT(typeset.width(), 0);
    // A formula that parses is typeset at its own size, which stays within the 320 height cap.
    EXPECT_LE(typeset.height(), 320);
}

// Paints `document` at a device pixel ratio of 2 and returns the device pixels that have `color`.
QRect paintedArea(QTextDocument& document, QColor color) {
    // 1400 × 1000 device pixels is 700 × 500 points at ratio 2. The returned rectangle is in
    // device pixels.
    QImage canvas(1400, 1000, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(2);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        document.drawContents(&painter);
    }
    QRect area;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const QColor pixel = canvas.pixelColor(x, y);
            // Alpha above 200 and a tolerance of 40 per channel let antialiased pixels near the
            // colour count as well. The result is the bounding box of every match.
            if (pixel.alpha() > 200 && std::abs(pixel.red() - color.red()) < 40 &&
                std::abs(pixel.green() - color.green()) < 40 && std::abs(pixel.blue() - color.blue()) < 40)
                area |= QRect(x, y, 1, 1);
        }
    return area;
}

TEST_F(RichTextCodecTest, AttachmentsAreDrawnAtTheirSizeAndTheScreensPixelRatio) {
    QImage red(2000, 1000, QImage::Format_RGB32);
    red.fill(Qt::red);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    red.save(&png, "PNG");
    const auto picture = styled({image(store(png.data()))});
    picture->setDocumentMargin(0);
    const QRect drawn = paintedArea(*picture, Qt::red);
    // The 2000 × 1000 image shrinks to 500 × 250 points, which at ratio 2 is 1000 × 500 device
    // pixels.
    EXPECT_NEAR(drawn.width(), 1000, 2);
    EXPECT_NEAR(drawn.height(), 500, 2);

    const auto placeholder = styled({image(QString(64, u'b') + QStringLiteral(".png"))});
    placeholder->setDocumentMargin(0);
    const QRect text = paintedArea(*placeholder, Qt::magenta);
    ASSERT_FALSE(text.isEmpty()) << "the placeholder's text is drawn in the secondary colour";
    // 16 device pixels is 8 points. The 420 bound is the 210-point placeholder width at ratio 2.
    EXPECT_GE(text.left(), 16); // inset by 8 points
    EXPECT_LE(text.right(), 420);
}

TEST_F(RichTextCodecTest, AttachmentsSurviveCopyingAndUndo) {
    const QList<RichTextRun> runs = {text(QStringLiteral("prima ")), image(QString(64, u'c') + QStringLiteral(".jpg")),
                                     formula(QStringLiteral("x^2")), text(QStringLiteral(" dopo"))};
    const auto source = styled(runs);
    QTextCursor all(source.get());
    all.select(QTextCursor::Document);

    QTextDocument copy;
    registerAttachments(copy);
    // The copy must register the attachment handler before inserting, or the pasted objects would
    // have no size.
    QTextCursor(&copy).insertFragment(QTextDocumentFragment(all));
    EXPECT_EQ(RichTextCodec::document(copy).runs, runs);
    // "prima " fills positions 0 to 5, so the image is at 6 and the formula at 7.
    EXPECT_GT(attachmentSize(copy, 7).width(), 0);

    QTextCursor attachments(source.get());
    attachments.setPosition(6);
    attachments.setPosition(8, QTextCursor::KeepAnchor);
    // Removing positions 6 and 7 deletes both attachments and leaves "prima  dopo" as a single
    // run.
    attachments.removeSelectedText();
    EXPECT_EQ(RichTextCodec::document(*source).runs.size(), 1);
    source->undo();
    EXPECT_EQ(RichTextCodec::document(*source).runs, runs);
}

TEST_F(RichTextCodecTest, CoalescingDropsEmptyRunsAndMergesOnlyEqualPlainRuns) {
    const RichTextRun bold{.text = QStringLiteral("b"), .bold = true};
    const RichTextRun linked{.text = QStringLiteral("l"), .link = QStringLiteral("https://example.com")};
    const RichTextRun picture = image(QString(64, u'd') + QStringLiteral(".png"));
    const QList<RichTextRun> runs = {text(QStringLiteral("a")),
                                     text({}),
                                     text(QStringLiteral("a")),
                                     bold,
                                     bold,
                                     linked,
                                     linked,
                                     picture,
                                     picture,
                                     text(QStringLiteral("c"), RichTextAlignment::center)};
    const QList<RichTextRun> expected = {text(QStringLiteral("aa")),
                                         {.text = QStringLiteral("bb"), .bold = true},
                                         {.text = QStringLiteral("ll"), .link = QStringLiteral("https://example.com")},
                                         picture,
                                         picture,
                                         text(QStringLiteral("c"), RichTextAlignment::center)};
    // The empty run is dropped. Neighbouring runs with equal attributes merge: "aa", "bb", and
    // "ll" with the same link. The two identical images stay separate runs. The centred "c" does
    // not join the leading text.
    EXPECT_EQ(RichTextCodec::coalesced(runs), expected);
}

} // namespace

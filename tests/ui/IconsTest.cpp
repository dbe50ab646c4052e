/*
 * Checks the icon set, the compiled-in brand pictures and the display font through their public
 * calls, mostly by rendering a symbol to a pixmap and counting its pixels. The coverage helper
 * converts each pixmap to ARGB32, counts the pixels that are nearly opaque, and records whether
 * every one of them matches a given colour within a small tolerance. The drawing tests compare
 * those counts against fixed floors or against each other. Each test first makes sure an
 * application object exists, because pixmaps and fonts need one.
 */
#include "app/ui/Icons.h"
#include "app/ui/BrandImage.h"
#include "app/ui/Fonts.h"

#include "support/TestApplication.h"

#include <QFontInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Result of scanning a pixmap: how many pixels count as drawn, and whether all of them stayed
// within 2 per channel of the expected colour. A scan that finds nothing drawn leaves oneColour
// true.
struct Coverage {
    int drawn = 0;
    bool oneColour = true;
};

Coverage coverage(const QPixmap& pixmap, const QColor& colour) {
    // Converting to one fixed 32-bit format lets pixelColor read every source pixmap the same way.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    Coverage result;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Pixels with alpha below 200 are treated as antialiased edges or background and
            // skipped, so soft edges blending into transparency cannot break the one-colour check.
            if (pixel.alpha() < 200)
                continue;
            ++result.drawn;
            // A tolerance of 2 per channel absorbs rendering rounding. For example,
            // (0x50,0x5F,0xE6) against (0x4F,0x5F,0xE7) passes, but one pixel 3 away in any
            // channel clears the flag for the rest of the scan. Alpha is not compared.
            result.oneColour = result.oneColour && qAbs(pixel.red() - colour.red()) <= 2 &&
                               qAbs(pixel.green() - colour.green()) <= 2 && qAbs(pixel.blue() - colour.blue()) <= 2;
        }
    return result;
}

class IconsTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }
};

TEST_F(IconsTest, TheNamesOfTheScreensAndTheDeckSymbolsHavePictures) {
    // Every name used by the deck editor, the sample deck or the screens must resolve. The
    // streamed name tells which one failed.
    const QStringList names = {
        // deck symbols offered by the deck editor, and the sample deck's
        "square.stack.3d.up", "book.closed", "globe.europe.africa", "leaf", "atom", "character.book.closed",
        "music.note", "laptopcomputer", "sparkle",
        // icons the screens name
        "sun.max", "square.stack", "chart.bar", "plus", "minus", "questionmark.circle", "gearshape",
        "tray.and.arrow.down", "ellipsis", "arrow.up.right", "arrow.right", "play.fill", "checkmark.circle",
        "checkmark", "clock", "sparkles", "externaldrive", "arrow.left", "arrow.uturn.backward", "magnifyingglass",
        "chevron.down", "moon", "desktopcomputer", "circle.lefthalf.filled", "rectangle.on.rectangle", "xmark", "eye",
        "pencil", "photo", "link", "bold", "italic", "underline", "list.bullet", "text.alignleft", "text.aligncenter",
        "text.alignright", "sum", "number", "arrow.left.arrow.right", "text.word.spacing", "rectangle"};
    for (const QString& name : names)
        EXPECT_TRUE(Icons::isKnown(name)) << name.toStdString();
}

TEST_F(IconsTest, EverySymbolIsDrawnInTheRequestedColourAtTheScreensResolution) {
    const QColor colour(0x4F, 0x5F, 0xE7);
    for (const QString& name : Icons::symbols()) {
        SCOPED_TRACE(name.toStdString());
        // Size 16 at ratio 2 is expected to give 32 by 32 device pixels that still report ratio 2,
        // so the icon lays out at 16 logical pixels.
        const QPixmap pixmap = Icons::pixmap(name, colour, 16, 2);
        EXPECT_EQ(pixmap.size(), QSize(32, 32));
        EXPECT_EQ(pixmap.devicePixelRatio(), 2);
        const Coverage drawn = coverage(pixmap, colour);
        // More than 12 solid pixels is a floor that rejects blank or near-blank drawings without
        // tying the test to any one shape.
        EXPECT_GT(drawn.drawn, 12);
        EXPECT_TRUE(drawn.oneColour);
    }
}

TEST_F(IconsTest, AnUnknownNameDrawsTheFallbackAndFilledSymbolsAreSolid) {
    EXPECT_FALSE(Icons::isKnown("no.such.symbol"));
    const QPixmap fallback = Icons::pixmap("no.such.symbol", Qt::black, 24, 1);
    // The fallback for an unknown name must still draw something: over 20 solid pixels at size 24.
    EXPECT_GT(coverage(fallback, Qt::black).drawn, 20);

    // The filled play symbol covers far more than its outline would.
    const int filled = coverage(Icons::pixmap("play.fill", Qt::black, 24, 1), Qt::black).drawn;
    const int outline = coverage(Icons::pixmap("arrow.right", Qt::black, 24, 1), Qt::black).drawn;
    // An outlined arrow at the same size and colour is the yardstick that tells a filled shape
    // from a stroked one.
    EXPECT_GT(filled, 2 * outline);
}

TEST_F(IconsTest, HeavierWeightsDrawThickerLines) {
    // Each weight draws the same symbol at the same size, so only stroke thickness moves the
    // count. The strict comparisons require it to rise at every step from light to bold.
    auto drawn = [](Icons::Weight weight) {
        return coverage(Icons::pixmap("leaf", Qt::black, 24, 1, weight), Qt::black).drawn;
    };
    EXPECT_LT(drawn(Icons::Weight::light), drawn(Icons::Weight::regular));
    EXPECT_LT(drawn(Icons::Weight::regular), drawn(Icons::Weight::semibold));
    EXPECT_LT(drawn(Icons::Weight::semibold), drawn(Icons::Weight::bold));
}

TEST_F(IconsTest, BrandPicturesAreCompiledIn) {
    // Each named picture must load with a non-empty size hint. A name with no picture, as checked
    // below, loads nothing.
    for (const char* name : {"symbol", "wordmark", "app-icon-preview", "symbol-white", "wordmark-white", "app-icon"}) {
        BrandImage image(name);
        EXPECT_TRUE(image.isLoaded()) << name;
        EXPECT_FALSE(image.sizeHint().isEmpty()) << name;
    }
    BrandImage appIcon("app-icon");
    // The app icon's size hint is expected to be square.
    EXPECT_EQ(appIcon.sizeHint().width(), appIcon.sizeHint().height());
    EXPECT_FALSE(BrandImage("missing").isLoaded());
}

TEST_F(IconsTest, TitlesUseTheDisplayFace) {
    // The face is registered before the font is requested, so QFontInfo resolves to that family
    // and weight rather than a substitute.
    Fonts::registerDisplayFace();
    const QFontInfo display(Fonts::display(30));
    EXPECT_EQ(display.family(), "Manrope");
    EXPECT_EQ(display.weight(), QFont::DemiBold);
}

} // namespace

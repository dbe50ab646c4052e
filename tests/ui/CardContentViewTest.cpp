/*
 * Tests CardContentView, which converts a RichTextDocument into a QTextDocument for display.
 * Whether a conversion happened is read from the document pointer. A width change of a point, a
 * new size or a new application palette gives a new document; a width within half a point or the
 * same content keeps it. The tests also cover the height for a width, the Markdown reading of
 * plain text, which links reach the recording desktop services, and link colours in each scheme.
 */
#include "app/ui/CardContentView.h"
#include "app/ui/QuendaTheme.h"

#include "support/RecordingDesktopServices.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Builds a one-run document with every format field at its default.
RichTextDocument plain(const QString& text) {
    return {{RichTextRun{.text = text}}};
}

// Widgets need the application first.
bool withApplication() {
    ensureApplication();
    // Setting the light palette before any view exists makes each test start from the light
    // scheme, whatever an earlier test left.
    QApplication::setPalette(QuendaTheme::palette(QuendaTheme::Scheme::light));
    return true;
}

class CardContentViewTest : public ::testing::Test {
protected:
    ~CardContentViewTest() override { QApplication::setPalette(QuendaTheme::palette(QuendaTheme::Scheme::light)); }

    // Members are built in declaration order, so withApplication runs before the view widget is
    // constructed. Because desktop comes before view, it is also built before the view that
    // receives it and destroyed after it.
    bool ready = withApplication();
    RecordingDesktopServices desktop;
    CardContentView view{nullptr, desktop};

    void show(const RichTextDocument& document, double size = 27) {
        view.setContent(document, {}, QStringLiteral("/nonexistent"), size);
    }

    // The centre of the first character of `text` in the view, for clicking.
    QPoint pointOf(const QString& text) {
        const int position = int(view.document()->toPlainText().indexOf(text));
        QTextCursor cursor(view.document());
        // The cursor sits just after the first character, and its caret rectangle marks that
        // boundary. Moving 2 pixels left lands inside the character: for "sito" at position p, the
        // caret between 's' and 'i' becomes a point on 's'. If the text is missing, indexOf gives
        // -1 and the cursor goes to position 0.
        cursor.setPosition(position + 1);
        return view.cursorRect(cursor).center() - QPoint(2, 0);
    }
};

TEST_F(CardContentViewTest, ConvertsOncePerWidthWithinHalfAPoint) {
    show(plain(QStringLiteral("Capitale del Giappone")));
    view.fittingHeight(300);
    const QTextDocument* converted = view.document();
    // 300.4 is within half a point of 300, so the same document must remain; 301 differs by a full
    // point and converts again.
    view.fittingHeight(300.4);
    EXPECT_EQ(view.document(), converted);
    show(plain(QStringLiteral("Capitale del Giappone")));
    EXPECT_EQ(view.document(), converted) << "the same content is not converted again";

    view.fittingHeight(301);
    EXPECT_NE(view.document(), converted);
    converted = view.document();
    show(plain(QStringLiteral("Capitale del Giappone")), 20);
    EXPECT_NE(view.document(), converted) << "a new size converts again";
}

TEST_F(CardContentViewTest, FitsItsHeightToTheTextAtAWidth) {
    show(plain({}));
    // An empty card still gets one line: 1.4 × 27 = 37.8, rounded up to 38.
    EXPECT_EQ(view.heightForWidth(400), qCeil(1.4 * 27)) << "an empty card is still one line high";

    show(plain(QStringLiteral("Tokyo")));
    const qreal oneLine = view.fittingHeight(400);
    const QString longText =
        QStringLiteral("Una frase abbastanza lunga da andare a capo più di una volta. ").repeated(4);
    show(plain(longText));
    const qreal wide = view.fittingHeight(400);
    const qreal narrow = view.fittingHeight(200);
    EXPECT_GT(wide, 2 * oneLine);
    EXPECT_GT(narrow, wide);
    // The test expects an infinite width to give the same height as 420.
    EXPECT_EQ(view.fittingHeight(std::numeric_limits<qreal>::infinity()), view.fittingHeight(420));
    EXPECT_EQ(view.sizeHint().height(), view.heightForWidth(view.width()));
}

TEST_F(CardContentViewTest, ShowsThePlainTextOfOlderNotesAsMarkdown) {
    // With no rich document, the second argument is read as Markdown. The ** marks make "Roma"
    // bold and the * marks make "capitale" italic, which leaves three runs with " è la " between
    // them.
    view.setContent(std::nullopt, QStringLiteral("**Roma** è la *capitale*"), {}, 27);
    ASSERT_EQ(view.content().runs.size(), 3);
    EXPECT_TRUE(view.content().runs[0].bold);
    EXPECT_TRUE(view.content().runs[2].italic);
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Contenuto della carta"));
    EXPECT_EQ(view.accessibleDescription(), QStringLiteral("Roma è la capitale"));
}

TEST_F(CardContentViewTest, OpensOnlySafeLinksThroughTheDesktop) {
    show({{RichTextRun{.text = QStringLiteral("sito"), .link = QStringLiteral("https://example.org/a")},
           RichTextRun{.text = QStringLiteral(" e ")},
           RichTextRun{.text = QStringLiteral("script"), .link = QStringLiteral("javascript:alert(1)")}}});
    // The view needs a real size and must be shown so that cursor rectangles, and so the click
    // points, fall on laid-out text.
    view.resize(500, view.heightForWidth(500));
    view.show();

    // The second link is clicked first. Only the https link may be recorded, so exactly one URL is
    // expected.
    for (const QString& text : {QStringLiteral("script"), QStringLiteral("sito")})
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointOf(text));
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], QUrl(QStringLiteral("https://example.org/a")));
}

TEST_F(CardContentViewTest, DrawsLinksInTheAccentOfItsAppearance) {
    show({{RichTextRun{.text = QStringLiteral("sito"), .link = QStringLiteral("https://example.org")},
           RichTextRun{.text = QStringLiteral(" testo")}}});
    const auto formatAt = [this](int position) {
        QTextCursor cursor(view.document());
        cursor.setPosition(position);
        return cursor.charFormat();
    };
    // Position 2 is inside the linked "sito"; position 7 is the 's' of " testo", which has no
    // link.
    EXPECT_EQ(formatAt(2).foreground().color(), QuendaTheme::accent(QuendaTheme::Scheme::light));
    EXPECT_EQ(formatAt(2).underlineStyle(), QTextCharFormat::SingleUnderline);
    EXPECT_EQ(formatAt(7).foreground().color(), QuendaTheme::ink(QuendaTheme::Scheme::light));

    const QTextDocument* light = view.document();
    QApplication::setPalette(QuendaTheme::palette(QuendaTheme::Scheme::dark));
    QCoreApplication::processEvents(); // the application posts the change to its widgets
    // Switching the application palette must replace the converted document, so link and text
    // colours follow the dark scheme.
    EXPECT_NE(view.document(), light) << "a new appearance converts again";
    EXPECT_EQ(formatAt(2).foreground().color(), QuendaTheme::accent(QuendaTheme::Scheme::dark));
    EXPECT_EQ(formatAt(7).foreground().color(), QuendaTheme::ink(QuendaTheme::Scheme::dark));
}

} // namespace

/*
 * Exercises the editor toolbar through the fixture's session. It covers the order, tooltips,
 * native shortcut texts and focus policy of the tools, and the paste reminder that hides when
 * space runs short. It also covers highlighting that follows the selection and the attached
 * session, and each formatting tool with its shortcut. The last two areas are the link tool
 * widening the selection before asking for a composer, and the paragraph style popup. Most tests
 * load a document, select a range, click a tool by its symbol and compare the last document or the
 * highlighted tools.
 */
#include "ToolbarFixture.h"

#include "app/ui/ParagraphStylePopover.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>

namespace {

class EditorToolbarTest : public ToolbarFixture {
protected:
    // Symbols come in toolbar order, so expected lists must follow that order too.
    QStringList highlighted() const {
        QStringList symbols;
        for (EditorToolButton* tool : toolbar->tools())
            if (tool->isHighlighted())
                symbols.append(tool->symbol());
        return symbols;
    }
    QString styleName() const { return tool("paragraph.style")->menuText(); }
};

TEST_F(EditorToolbarTest, ToolsComeInOrderWithTheirNamesAndNativeShortcuts) {
    // The platform's own text for Ctrl, so expected tooltips match on any system.
    const QString ctrl = QKeySequence(Qt::CTRL).toString(QKeySequence::NativeText);
    const std::pair<const char*, QString> expected[] = {
        {"bold", QStringLiteral("Grassetto · %1B").arg(ctrl)},
        {"italic", QStringLiteral("Corsivo · %1I").arg(ctrl)},
        {"underline", QStringLiteral("Sottolineato · %1U").arg(ctrl)},
        {"paragraph.style", QStringLiteral("Stile del paragrafo")},
        {"list.bullet", QStringLiteral("Elenco puntato")},
        {"text.alignleft", QStringLiteral("Allinea a sinistra")},
        {"text.aligncenter", QStringLiteral("Centra il testo")},
        {"text.alignright", QStringLiteral("Allinea a destra")},
        {"link", QStringLiteral("Inserisci o modifica link · %1K").arg(ctrl)},
        {"photo", QStringLiteral("Inserisci immagine · puoi anche incollarla")},
        {"sum", QStringLiteral("Inserisci o modifica formula LaTeX")},
    };
    ASSERT_EQ(toolbar->tools().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EditorToolButton* tool = toolbar->tools()[qsizetype(i)];
        EXPECT_EQ(tool->symbol(), QLatin1String(expected[i].first));
        EXPECT_EQ(tool->toolTip(), expected[i].second);
        EXPECT_FALSE(tool->accessibleName().isEmpty()) << expected[i].first;
        // Tab focus only: tools are reached by keyboard, while a click does not take focus from
        // the text.
        EXPECT_EQ(tool->focusPolicy(), Qt::TabFocus) << expected[i].first;
    }
    EXPECT_EQ(tool("paragraph.style")->accessibleName(), QStringLiteral("Stile del paragrafo: Testo"));
    const QList<QLabel*> labels = toolbar->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("%1V per incollare").arg(ctrl));

    // The reminder gives way to the tools when the toolbar is narrow, and comes back with room.
    const int tools = toolbar->layout()->minimumSize().width();
    const int note = labels[0]->fontMetrics().horizontalAdvance(labels[0]->text());
    // With tools 400 wide and a note 80 wide, the widths tried are 480, 440 and 560. The note fits
    // exactly, then does not fit, then fits with room, and is never squeezed below its text.
    const struct {
        int width;
        bool shown;
    } widths[] = {{tools + note, true}, {tools + note / 2, false}, {tools + 2 * note, true}};
    for (const auto& [width, shown] : widths) {
        toolbar->resize(width, toolbar->height());
        EXPECT_EQ(labels[0]->isVisible(), shown) << width;
        if (shown)
            EXPECT_GE(labels[0]->width(), note) << width;
    }
}

TEST_F(EditorToolbarTest, HighlightingFollowsTheSelection) {
    // Positions are "Forte" 0 to 4, " sito" 5 to 9, " " at 10, the formula at 11, the newline at
    // 12 and "Titolo" from 13.
    load({{{.text = QStringLiteral("Forte"), .bold = true, .underline = true},
           {.text = QStringLiteral(" sito"), .link = QStringLiteral("https://example.com/")},
           {.text = QStringLiteral(" "), .italic = true},
           formula(QStringLiteral("x^{2}")),
           {.text = QStringLiteral("\nTitolo"),
            .style = RichTextStyle::heading,
            .alignment = RichTextAlignment::center}}});
    const struct {
        int location;
        int length;
        QStringList highlighted;
        const char* style;
    } cases[] = {
        {0, 3, {"bold", "underline", "text.alignleft"}, "Testo"},
        {7, 0, {"text.alignleft", "link"}, "Testo"},
        {10, 1, {"italic", "text.alignleft"}, "Testo"},
        {11, 1, {"text.alignleft", "sum"}, "Testo"},
        {14, 2, {"text.aligncenter"}, "Titolo"},
    };
    // Left alignment lights up for every leading paragraph, so it appears in all cases but the
    // centered heading; bold's checked state must match its highlight.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "selection at " << c.location << " for " << c.length);
        select(c.location, c.length);
        EXPECT_EQ(highlighted(), c.highlighted);
        EXPECT_EQ(styleName(), QLatin1String(c.style));
        EXPECT_EQ(tool("paragraph.style")->accessibleName(), QStringLiteral("Stile del paragrafo: ") + c.style);
        EXPECT_EQ(tool("bold")->isChecked(), c.highlighted.contains(QStringLiteral("bold")));
    }

    // Another session (the other side of the note) takes over the highlighting.
    RichEditorSession other;
    // Switching sessions resets the highlighting to the new session's state, where only left
    // alignment shows.
    toolbar->setSession(&other);
    EXPECT_EQ(highlighted(), QStringList{QStringLiteral("text.alignleft")});
    // The view still reports to the first session, so selecting bold text there must not light the
    // bold tool.
    select(0, 3);
    EXPECT_FALSE(tool("bold")->isHighlighted()) << "still following the first session";
}

TEST_F(EditorToolbarTest, EachFormattingToolActsOnTheSelectionAndReportsItsUse) {
    const struct {
        const char* symbol;
        std::function<bool(const RichTextRun&)> applied;
    } cases[] = {
        {"bold", [](const RichTextRun& run) { return run.bold; }},
        {"italic", [](const RichTextRun& run) { return run.italic; }},
        {"underline", [](const RichTextRun& run) { return run.underline; }},
        {"text.aligncenter", [](const RichTextRun& run) { return run.alignment == RichTextAlignment::center; }},
        {"text.alignright", [](const RichTextRun& run) { return run.alignment == RichTextAlignment::trailing; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        // Reloaded for each case so one tool's formatting cannot satisfy the next check, and the
        // spy is made after loading so only the click is counted.
        load(plain(QStringLiteral("ciao")));
        select(0, 4);
        QSignalSpy used(toolbar, &EditorToolbar::toolUsed);
        click(c.symbol);
        // Formatting the whole text keeps it as one run rather than splitting it.
        ASSERT_EQ(session.lastDocument().runs.size(), 1);
        EXPECT_TRUE(c.applied(session.lastDocument().runs[0]));
        EXPECT_TRUE(tool(c.symbol)->isHighlighted());
        EXPECT_EQ(used.count(), 1);
    }

    load(plain(QStringLiteral("uno\ndue")));
    select(0, 7);
    // Every selected line gets its own "• " prefix.
    click("list.bullet");
    EXPECT_EQ(text(), QStringLiteral("• uno\n• due"));
    click("text.alignleft");
    EXPECT_EQ(session.lastDocument().runs[0].alignment, RichTextAlignment::leading);
}

TEST_F(EditorToolbarTest, ShortcutsWorkFromInsideTheEditorUnlessTheToolbarIsDisabled) {
    // The fixture focused the view, so these keys land in the editor and the shortcuts are caught
    // from there.
    type(QStringLiteral("ciao"));
    select(0, 4);
    const struct {
        Qt::Key key;
        bool RichTextRun::*trait;
    } cases[] = {
        {Qt::Key_B, &RichTextRun::bold}, {Qt::Key_I, &RichTextRun::italic}, {Qt::Key_U, &RichTextRun::underline}};
    for (const auto& c : cases) {
        press(c.key, Qt::ControlModifier);
        EXPECT_TRUE(session.lastDocument().runs[0].*c.trait) << QKeySequence(c.key).toString().toStdString();
    }
    // A second Ctrl+B turns bold off again, because the shortcuts toggle.
    press(Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(session.lastDocument().runs[0].bold);

    // While disabled, the toolbar ignores both its shortcut and a click, so the document stays
    // equal to the copy taken before.
    toolbar->setEnabled(false);
    const RichTextDocument before = session.lastDocument();
    press(Qt::Key_B, Qt::ControlModifier);
    click("italic");
    EXPECT_EQ(session.lastDocument(), before);
}

TEST_F(EditorToolbarTest, TheLinkToolSelectsTheWholeLinkBeforeAskingForTheComposer) {
    load({{{.text = QStringLiteral("vedi ")},
           {.text = QStringLiteral("il sito"), .link = QStringLiteral("https://example.com/")}}});
    QStringList selectedWhenAsked;
    // The handler records the selection at the moment the signal fires, which shows the link was
    // widened first.
    QObject::connect(toolbar, &EditorToolbar::linkRequested,
                     [&] { selectedWhenAsked.append(session.state().selectedText); });
    select(8, 0);
    click("link");
    // Ctrl+K is also the editor's "delete to the end of the line": the toolbar's shortcut wins.
    select(12, 0);
    view()->setFocus();
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(selectedWhenAsked, (QStringList{QStringLiteral("il sito"), QStringLiteral("il sito")}));
    // The unchanged text shows Ctrl+K did not delete to the end of the line.
    EXPECT_EQ(text(), QStringLiteral("vedi il sito"));

    QSignalSpy images(toolbar, &EditorToolbar::imageRequested);
    QSignalSpy formulas(toolbar, &EditorToolbar::formulaRequested);
    // Made after the link clicks, so the count of 2 covers only the photo and sum clicks.
    QSignalSpy used(toolbar, &EditorToolbar::toolUsed);
    click("photo");
    click("sum");
    EXPECT_EQ(images.count(), 1);
    EXPECT_EQ(formulas.count(), 1);
    EXPECT_EQ(used.count(), 2);
}

TEST_F(EditorToolbarTest, TheParagraphStylePopupMarksTheCurrentStyleAndAppliesTheChosenOne) {
    load(plain(QStringLiteral("uno\ndue")));
    // The caret at 5 is in the second paragraph, "due" from 4, so only that paragraph's style
    // changes.
    select(5, 0);
    QSignalSpy used(toolbar, &EditorToolbar::toolUsed);
    click("paragraph.style");
    auto* popover = qobject_cast<ParagraphStylePopover*>(QApplication::activePopupWidget());
    ASSERT_NE(popover, nullptr);
    QStringList names, checked;
    for (QAbstractButton* row : popover->rows()) {
        names.append(row->accessibleName());
        if (row->isChecked())
            checked.append(row->text());
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Testo"), QStringLiteral("Titolo"), QStringLiteral("Nota")}));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Testo")});
    ASSERT_TRUE(popover->rows()[0]->hasFocus());

    // Focus starts on the first row; Down moves to Titolo, and Return applies it and closes the
    // popup.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The last run must be exactly "due" as a heading, with no other attribute set.
    EXPECT_EQ(session.lastDocument().runs.back(),
              (RichTextRun{.text = QStringLiteral("due"), .style = RichTextStyle::heading}));
    EXPECT_EQ(styleName(), QStringLiteral("Titolo"));
    EXPECT_EQ(used.count(), 1);

    // Reopened, it marks the new style; a click on "Nota" applies it, Escape would change nothing.
    click("paragraph.style");
    popover = qobject_cast<ParagraphStylePopover*>(QApplication::activePopupWidget());
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->rows()[1]->isChecked());
    QTest::mouseClick(popover->rows()[2], Qt::LeftButton);
    EXPECT_EQ(session.lastDocument().runs.back().style, RichTextStyle::caption);
    // Opened a third time only to check that Escape closes it without touching the style.
    click("paragraph.style");
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(session.lastDocument().runs.back().style, RichTextStyle::caption);
}

} // namespace

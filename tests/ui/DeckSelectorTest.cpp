/*
 * Tests QuendaDeckSelector and its DeckSelectionPopover with four decks whose names carry accents
 * and a typographic apostrophe. openPopover makes a popover that popover() hands out; after a
 * choice or Escape it returns nullptr. The tests cover search that ignores case, accents and
 * surrounding spaces, and highlight movement with the arrows from the search field or from rows.
 * They also cover choosing by Return or by click, and the combo-box accessibility of the field.
 */
#include "app/ui/ControlAccessibility.h"
#include "app/ui/DeckSelectionPopover.h"
#include "app/ui/QuendaDeckSelector.h"

#include "support/TestApplication.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

Deck deck(const char* name, const char* symbol = "leaf") {
    Deck result;
    result.id = Uuid::createRandom();
    result.name = QString::fromUtf8(name);
    result.symbol = symbol;
    result.colorHex = "4F5FE7";
    return result;
}

class DeckSelectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        // The tests expect the popover to list decks in this order, so indexes 0 to 3 below refer
        // to it; only the fourth has a different symbol.
        decks = {deck("Storia dell’arte"), deck("Perché la fisica"), deck("Città europee"), deck("Chimica", "atom")};
        selector = std::make_unique<QuendaDeckSelector>();
        selector->setDecks(decks);
        selector->resize(360, 90);
        selector->show();
    }
    void TearDown() override {
        if (selector->popover())
            selector->popover()->close();
        selector.reset();
        // Sending the posted DeferredDelete events runs pending deleteLater calls now, before the
        // next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    DeckSelectionPopover* open() {
        selector->openPopover();
        DeckSelectionPopover* popover = selector->popover();
        // A value-returning function cannot use ASSERT, so a missing popover is recorded and
        // callers receive nullptr.
        EXPECT_NE(popover, nullptr);
        return popover;
    }

    QList<Deck> decks;
    std::unique_ptr<QuendaDeckSelector> selector; // made once the application exists
};

QStringList names(const QList<Deck>& decks) {
    QStringList result;
    for (const Deck& deck : decks)
        result.append(deck.name);
    return result;
}

TEST_F(DeckSelectorTest, AQueryWithoutMatchesShowsTheMessageAndReturnDoesNothing) {
    DeckSelectionPopover* popover = open();
    EXPECT_TRUE(popover->searchField()->hasFocus());
    QTest::keyClicks(popover->searchField(), "zzz");
    EXPECT_TRUE(popover->isShowingNoMatch());
    EXPECT_EQ(popover->highlightedID(), std::nullopt);
    // With no match, Down highlights nothing, and Return neither chooses a deck nor closes the
    // popover.
    QTest::keyClick(popover->searchField(), Qt::Key_Down);
    QTest::keyClick(popover->searchField(), Qt::Key_Return);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_TRUE(selector->selection().isNull());
}

TEST_F(DeckSelectorTest, AMatchIsHighlightedAndReturnChoosesItAndCloses) {
    QSignalSpy chosen(selector.get(), &QuendaDeckSelector::selectionChanged);
    DeckSelectionPopover* popover = open();
    // The spaces and upper case are ignored. "  CHIM " matches only "Chimica", which is
    // highlighted at once so Return can choose it.
    QTest::keyClicks(popover->searchField(), "  CHIM ");
    EXPECT_FALSE(popover->isShowingNoMatch());
    EXPECT_EQ(names(popover->filteredDecks()), QStringList{"Chimica"});
    EXPECT_EQ(popover->highlightedID(), decks[3].id);
    QTest::keyClick(popover->searchField(), Qt::Key_Return);
    EXPECT_EQ(selector->selection(), decks[3].id);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_FALSE(popover->isVisible());
    EXPECT_EQ(selector->popover(), nullptr);
    // The field's accessible value becomes the chosen deck's name.
    EXPECT_EQ(ControlAccessibility::value(selector->field()), "Chimica");
}

TEST_F(DeckSelectorTest, SearchIgnoresAccentsBothWays) {
    DeckSelectionPopover* popover = open();
    // clang-format off
    const std::vector<std::pair<const char*, QStringList>> cases = {
        {"perche",  {"Perché la fisica"}},
        {"PERCHÉ",  {"Perché la fisica"}},
        {"citta",   {"Città europee"}},
        {"chìmica", {"Chimica"}},
        {"arte",    {"Storia dell’arte"}},
        {"",        {"Storia dell’arte", "Perché la fisica", "Città europee", "Chimica"}},
    };
    // clang-format on
    for (const auto& [query, expected] : cases) {
        SCOPED_TRACE(query);
        // setText replaces the whole query, so each case starts from a fresh search. The empty
        // query lists every deck in its original order.
        popover->searchField()->setText(QString::fromUtf8(query));
        EXPECT_EQ(names(popover->filteredDecks()), expected);
    }
}

TEST_F(DeckSelectorTest, ArrowsInTheSearchFieldStartFromTheEndsWhenNothingIsHighlighted) {
    DeckSelectionPopover* popover = open();
    EXPECT_EQ(popover->highlightedID(), std::nullopt);
    // With nothing highlighted, Down starts at the first row. Extra Up presses at the first row
    // keep the highlight there.
    QTest::keyClick(popover->searchField(), Qt::Key_Down);
    EXPECT_EQ(popover->highlightedID(), decks[0].id);
    QTest::keyClick(popover->searchField(), Qt::Key_Down);
    QTest::keyClick(popover->searchField(), Qt::Key_Up);
    QTest::keyClick(popover->searchField(), Qt::Key_Up);
    QTest::keyClick(popover->searchField(), Qt::Key_Up);
    EXPECT_EQ(popover->highlightedID(), decks[0].id) << "the highlight stops at the first row";
    popover->close();

    // A reopened popover starts with no highlight, so Up goes to the last deck.
    popover = open();
    QTest::keyClick(popover->searchField(), Qt::Key_Up);
    EXPECT_EQ(popover->highlightedID(), decks[3].id);
    EXPECT_TRUE(popover->searchField()->hasFocus()) << "the search field keeps the focus";
}

TEST_F(DeckSelectorTest, RowsTakeTheFocusWithTheHighlightAndAClickChooses) {
    selector->setSelection(decks[1].id);
    DeckSelectionPopover* popover = open();
    EXPECT_EQ(popover->highlightedID(), decks[1].id) << "the popover opens on the selection";

    // With true as the second argument, focus moves into the rows with the highlight. No row had
    // focus yet, so the move starts at the first row even though the second deck was highlighted.
    popover->moveHighlight(1, true); // from no focused row: the first
    QWidget* focused = popover->focusWidget();
    EXPECT_EQ(popover->highlightedID(), decks[0].id);
    EXPECT_EQ(focused->accessibleName(), "Storia dell’arte");
    QTest::keyClick(focused, Qt::Key_Down);
    EXPECT_EQ(popover->highlightedID(), decks[1].id);
    QWidget* selectedRow = popover->focusWidget();
    EXPECT_EQ(selectedRow->accessibleName(), "Perché la fisica");
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(selectedRow);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    // The highlighted row reports itself selected to accessibility.
    EXPECT_TRUE(row->state().selected);

    QTest::keyClick(selectedRow, Qt::Key_Down);
    // Down from the second row focuses the third, and clicking it chooses that deck and closes the
    // popover.
    QTest::mouseClick(popover->focusWidget(), Qt::LeftButton);
    EXPECT_EQ(selector->selection(), decks[2].id);
    EXPECT_FALSE(popover->isVisible());
}

TEST_F(DeckSelectorTest, TheFieldOpensWithTheDownArrowAndEscapeCloses) {
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(selector->field());
    EXPECT_EQ(field->role(), QAccessible::ComboBox);
    EXPECT_EQ(field->text(QAccessible::Name), "Mazzo");
    EXPECT_EQ(field->text(QAccessible::Value), "Nessun mazzo selezionato");
    EXPECT_EQ(field->text(QAccessible::Description), "Apre l’elenco dei mazzi. Puoi cercare per nome.");

    // Down on the field opens the popover; Escape in its search field closes it, and popover() is
    // null again.
    QTest::keyClick(selector->field(), Qt::Key_Down);
    ASSERT_NE(selector->popover(), nullptr);
    QTest::keyClick(selector->popover()->searchField(), Qt::Key_Escape);
    EXPECT_EQ(selector->popover(), nullptr);

    // A disabled selector opens no popover.
    selector->setEnabled(false);
    selector->openPopover();
    EXPECT_EQ(selector->popover(), nullptr);
}

} // namespace

#include "app/ui/Appearance.h"
#include "app/ui/DeckEditor.h"
#include "app/ui/SettingsView.h"
#include "window/WindowFixture.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTest>

namespace {

/// The widgets that Tab reaches from `start`, in order, until the focus comes back round to it.
QList<QWidget*> tabChain(QWidget* window, QWidget* start) {
    QList<QWidget*> chain;
    QWidget* current = start;
    while (current && !chain.contains(current) && chain.size() < 100) {
        chain.append(current);
        QTest::keyClick(current, Qt::Key_Tab);
        current = window->focusWidget();
    }
    return chain;
}

/// Every visible, enabled widget of `window` that takes the focus from Tab.
QList<QWidget*> tabControls(QWidget* window) {
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(window) && widget->isEnabled())
            controls.append(widget);
    return controls;
}

QString accessibleName(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

/// Tab reaches every control of `window`, starting from its focus (or the first control), and each one
/// tells its name.
void expectEveryControlReachedAndNamed(QWidget* window, qsizetype expectedControls) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    if (!window->focusWidget() || window->focusWidget() == window)
        QTest::keyClick(window, Qt::Key_Tab);
    QWidget* start = window->focusWidget();
    ASSERT_NE(start, nullptr);
    const QList<QWidget*> chain = tabChain(window, start);
    const QList<QWidget*> controls = tabControls(window);
    EXPECT_EQ(controls.size(), expectedControls);
    for (QWidget* control : controls) {
        const std::string name = accessibleName(control).toStdString();
        EXPECT_TRUE(chain.contains(control)) << control->metaObject()->className() << " " << name;
        EXPECT_FALSE(name.empty()) << control->metaObject()->className();
    }
    EXPECT_EQ(chain.size(), controls.size());
}

class FocusChainTest : public WindowTest {};

TEST_F(FocusChainTest, TabReachesEveryControlOfTheDeckEditorAndEachHasAName) {
    auto view = openView();
    view->newDeck();
    DeckEditor* editor = view->deckEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor->nameField(), "Arte"); // the primary button is enabled, so reachable
    // Two fields, eight symbols, six colours and the two buttons of the footer.
    expectEveryControlReachedAndNamed(editor, 18);
}

TEST_F(FocusChainTest, TabReachesEveryControlOfTheSettingsWindowAndEachHasAName) {
    IsolatedSettings isolated;
    EXPECT_TRUE(waitFor(model.start()).isFinished());
    AppearanceController appearance;
    SettingsView settings(model, appearance, desktop);
    settings.present();
    // The chosen appearance option (the arrows move between the options, as in any radio group), the
    // stepper and its two buttons, the slider, the save button, the two backup buttons and the link to
    // the backup folder.
    expectEveryControlReachedAndNamed(&settings, 9);
}

} // namespace

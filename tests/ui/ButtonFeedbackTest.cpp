/*
 * Tests the look a QuendaButton gets from its ButtonFeedback. Hover, press and disabling each set
 * a target Look, and the current look eases toward it. With reduce motion, the look jumps to the
 * target at once and the first and third fields stay at 1 and 0. Other tests check that a hovered
 * card paints its children brighter, and that keys and accessibility work as for a standard
 * button. The tests compare Look values field by field in brace order.
 */
#include "app/ui/ButtonFeedback.h"
#include "app/ui/QuendaButton.h"

#include "support/ReducedMotion.h"
#include "support/TestApplication.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Look = ButtonFeedback::Look;

class ButtonFeedbackTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    // Synthetic enter and leave events sent straight to the widget change its hover state without
    // a real cursor or a shown window.
    static void hover(QWidget* button, bool inside) {
        if (inside) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(button, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(button, &leave);
        }
    }

    // Waits until the animation has reached the look the state asks for.
    static Look settled(const QuendaButton& button) {
        const ButtonFeedback* feedback = button.feedback();
        // qWaitFor spins the event loop for up to one second. If it times out, a failure is
        // recorded but the current look is still returned, so the caller's comparison shows the
        // actual value.
        EXPECT_TRUE(QTest::qWaitFor([&] { return feedback->look() == feedback->target(); }, 1000));
        return feedback->look();
    }
};

TEST_F(ButtonFeedbackTest, PressHoverAndDisabledLooksEaseIn) {
    QuendaButton button(QuendaButton::Style::card);
    button.setLiftOnHover(true);
    button.resize(120, 60);
    EXPECT_EQ(button.feedback()->look(), Look{});

    hover(&button, true);
    EXPECT_EQ(button.feedback()->target(), (Look{1, 0.025, 2, 1}));
    // Right after the enter event the look must still differ from the target, which shows that the
    // change is animated.
    EXPECT_NE(button.feedback()->look(), button.feedback()->target()) << "the change animates";
    EXPECT_EQ(settled(button), (Look{1, 0.025, 2, 1}));

    button.setDown(true);
    // setDown emits no signal, so the test emits pressed itself for the feedback to react.
    emit button.pressed();
    EXPECT_EQ(settled(button), (Look{0.98, 0, 0, 1}));

    button.setDown(false);
    emit button.released();
    hover(&button, false);
    button.setEnabled(false);
    // With hover gone, the button up and disabled, only the last field differs from the default,
    // at 0.5.
    EXPECT_EQ(settled(button), (Look{1, 0, 0, 0.5}));
}

TEST_F(ButtonFeedbackTest, OnlyCardButtonsLift) {
    for (auto style : {QuendaButton::Style::primary, QuendaButton::Style::quiet}) {
        QuendaButton button(style, "Salva");
        button.setLiftOnHover(true);
        hover(&button, true);
        // Primary and quiet styles get the same second field as a hovered card, but the third
        // stays 0 even with lift turned on.
        EXPECT_EQ(button.feedback()->target(), (Look{1, 0.025, 0, 1}));
    }
}

TEST_F(ButtonFeedbackTest, ReduceMotionDropsScaleAndLiftAndChangesAtOnce) {
    ReducedMotion reduced;
    QuendaButton button(QuendaButton::Style::card);
    button.setLiftOnHover(true);
    hover(&button, true);
    EXPECT_EQ(button.feedback()->look(), (Look{1, 0.025, 0, 1}));
    button.setDown(true);
    emit button.pressed();
    // Under reduce motion a press gives the default Look, so the 0.98 seen with animation is
    // dropped as well.
    EXPECT_EQ(button.feedback()->look(), Look{});
    button.setDown(false);
    button.setEnabled(false);
    EXPECT_EQ(button.feedback()->look(), (Look{1, 0, 0, 0.5}));
}

TEST_F(ButtonFeedbackTest, HoveredCardDrawsItsChildrenBrightened) {
    ReducedMotion reduced; // no lift, so compare brightening alone, at once
    QWidget window;
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(QColor(40, 40, 40)));
    auto* button = new QuendaButton(QuendaButton::Style::card, {}, &window);
    button->setGeometry(10, 10, 80, 40);
    auto* content = new QLabel(button);
    content->setAutoFillBackground(true);
    content->setPalette(QPalette(QColor(100, 100, 100)));
    content->setGeometry(0, 0, 80, 40);
    window.resize(100, 60);
    // Point (50, 30) lies inside the button at (10, 10, 80, 40), and so inside the label that
    // fills it. Before hovering, the point shows the label's grey exactly.
    const QColor before = window.grab().toImage().pixelColor(50, 30);
    hover(button, true);
    const QColor after = window.grab().toImage().pixelColor(50, 30);
    EXPECT_EQ(before, QColor(100, 100, 100));
    EXPECT_GT(after.red(), before.red());
}

TEST_F(ButtonFeedbackTest, SpaceAndReturnActivateAndTheLabelNamesTheButton) {
    QuendaButton button(QuendaButton::Style::primary, "Inizia il ripasso");
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QTest::keyClick(&button, Qt::Key_Space);
    QTest::keyClick(&button, Qt::Key_Return);
    // The keypad Enter carries KeypadModifier, as a real keypad key would, and still counts as a
    // third click.
    QTest::keyClick(&button, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks.count(), 3);
    EXPECT_EQ(button.accessibleName(), "Inizia il ripasso");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&button)->role(), QAccessible::Button);
}

} // namespace

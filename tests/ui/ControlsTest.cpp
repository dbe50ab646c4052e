/*
 * Tests four custom controls: a segmented control of options, a stepper, a percentage slider and a
 * toggle. Keys are sent directly, and the event's accepted flag is read back, so a test can tell a
 * key the control took from one left to the window. The tests cover arrow movement and its ends,
 * disabled controls, steps that lead back into a range, values rounded to whole percentages, and
 * accessible roles, names and values. They also check that reduce motion makes changes appear at
 * once.
 */
#include "app/ui/ControlAccessibility.h"
#include "app/ui/QuendaPercentageSlider.h"
#include "app/ui/QuendaSegmentedControl.h"
#include "app/ui/QuendaStepper.h"
#include "app/ui/QuendaToggle.h"

#include "support/ReducedMotion.h"
#include "support/TestApplication.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    // Sends `key` to `widget` and tells whether someone handled it.
    static bool press(QWidget* widget, Qt::Key key) {
        // A key event starts accepted, and QWidget's default key handler ignores it. The flag
        // returned is therefore true only if some handler took the key.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
        return event.isAccepted();
    }
};

// Each option is a key, a label, a symbol name and a description; only the third has a
// description, which the accessibility test reads.
QList<QuendaSelectionOption> appearanceOptions() {
    return {{"system", "Come il Mac", "desktopcomputer", {}},
            {"light", "Chiaro", "sun.max", {}},
            {"dark", "Scuro", "moon", "Per la sera"}};
}

TEST_F(ControlsTest, SegmentedArrowsMoveTheSelectionAndStopAtTheEnds) {
    QuendaSegmentedControl control("Tema", appearanceOptions());
    control.setSelection("light");
    QSignalSpy changes(&control, &QuendaSegmentedControl::selectionChanged);

    // Starting from index 1, "light", Right moves to "dark". On the last option Right is still
    // accepted but changes nothing, so the key never reaches the window.
    EXPECT_TRUE(press(control.optionButton(1), Qt::Key_Right));
    EXPECT_EQ(control.selection(), "dark");
    EXPECT_TRUE(press(control.optionButton(2), Qt::Key_Right)) << "handled on the last option too";
    EXPECT_EQ(control.selection(), "dark");
    EXPECT_TRUE(press(control.optionButton(2), Qt::Key_Left));
    EXPECT_TRUE(press(control.optionButton(1), Qt::Key_Left));
    EXPECT_TRUE(press(control.optionButton(0), Qt::Key_Left));
    EXPECT_EQ(control.selection(), "system");
    // Three changes are expected: light to dark, dark to light and light to system. The Right at
    // the last option and the Left at the first emit nothing.
    EXPECT_EQ(changes.count(), 3);

    // A key that no option has cannot be moved from, and the call reports false.
    EXPECT_FALSE(control.moveSelection("sepia", 1));
    QTest::mouseClick(control.optionButton(2), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(control.selection(), "dark");
}

TEST_F(ControlsTest, AColumnOfOptionsAlsoAnswersTheUpAndDownArrows) {
    QuendaSegmentedControl control("Tipo", appearanceOptions());
    control.setSelection("light");
    // In a row, Down is left unaccepted so the window can use it. After switching to a column, Up
    // and Down move like Left and Right, and Left still works.
    EXPECT_FALSE(press(control.optionButton(1), Qt::Key_Down)) << "a row leaves them to the window";
    EXPECT_EQ(control.selection(), "light");

    control.setOrientation(Qt::Vertical);
    // adjustSize lays the buttons out again, so their vertical order can be checked by y position.
    control.adjustSize();
    EXPECT_GT(control.optionButton(1)->y(), control.optionButton(0)->y());
    EXPECT_TRUE(press(control.optionButton(1), Qt::Key_Down));
    EXPECT_EQ(control.selection(), "dark");
    EXPECT_TRUE(press(control.optionButton(2), Qt::Key_Up));
    EXPECT_TRUE(press(control.optionButton(1), Qt::Key_Left));
    EXPECT_EQ(control.selection(), "system");
}

TEST_F(ControlsTest, SegmentedControlDescribesItsOptions) {
    QuendaSegmentedControl control("Tema", appearanceOptions());
    control.setSelection("dark");
    EXPECT_EQ(control.accessibleName(), "Tema");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&control)->role(), QAccessible::Grouping);
    QAccessibleInterface* option = QAccessible::queryAccessibleInterface(control.optionButton(2));
    EXPECT_EQ(option->role(), QAccessible::RadioButton);
    EXPECT_EQ(option->text(QAccessible::Name), "Scuro");
    EXPECT_EQ(option->text(QAccessible::Description), "Per la sera");
    EXPECT_TRUE(option->state().checked);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(control.optionButton(0))->state().checked);
}

TEST_F(ControlsTest, DisabledControlsIgnoreKeysAndClicks) {
    QuendaSegmentedControl control("Tipo di carta", appearanceOptions());
    control.setSelection("system");
    QuendaStepper stepper("Nuove carte al giorno", 0, 100, 5);
    stepper.setValue(20);
    QuendaPercentageSlider slider("Ricordo desiderato", 0.80, 0.95, 0.01);
    slider.resize(300, slider.sizeHint().height());
    slider.setValue(0.90);
    QuendaToggle toggle("Ripristina l’intera libreria da questo backup");
    for (QWidget* widget : std::initializer_list<QWidget*>{&control, &stepper, &slider, &toggle})
        widget->setEnabled(false);

    // A key, the direct moveSelection call and a click all leave the selection as it was. The same
    // holds for the stepper's adjust call, so disabling blocks calls made in code as well as input
    // events.
    press(control.optionButton(0), Qt::Key_Right);
    EXPECT_FALSE(control.moveSelection("system", 1));
    QTest::mouseClick(control.optionButton(1), Qt::LeftButton);
    EXPECT_EQ(control.selection(), "system");

    press(&stepper, Qt::Key_Up);
    stepper.adjust(5);
    QTest::mouseClick(stepper.increaseButton(), Qt::LeftButton);
    EXPECT_EQ(stepper.value(), 20);

    press(&slider, Qt::Key_Right);
    // A click at x = 2 is near the low end and would lower the value if the slider were enabled.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(2, 30));
    EXPECT_EQ(slider.value(), 0.90);

    QTest::mouseClick(&toggle, Qt::LeftButton);
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle.isChecked());
}

TEST_F(ControlsTest, StepperStaysInsideItsRangeAndStepsBackIntoIt) {
    QuendaStepper stepper("Nuove carte al giorno", 0, 100, 5);
    stepper.setValue(100);
    // At the maximum only the increase button is turned off.
    EXPECT_FALSE(stepper.increaseButton()->isEnabled());
    EXPECT_TRUE(stepper.decreaseButton()->isEnabled());
    press(&stepper, Qt::Key_Up);
    EXPECT_EQ(stepper.value(), 100);

    // setValue accepts 200, above the maximum of 100. Up leaves it there, and Down steps 5 to 195,
    // so steps lead back toward the range without snapping into it.
    stepper.setValue(200);
    press(&stepper, Qt::Key_Up);
    EXPECT_EQ(stepper.value(), 200);
    press(&stepper, Qt::Key_Down);
    EXPECT_EQ(stepper.value(), 195);
    QTest::mouseClick(stepper.decreaseButton(), Qt::LeftButton);
    EXPECT_EQ(stepper.value(), 190);

    stepper.setValue(3);
    // From 3, a step of -5 stops at the minimum 0 instead of -2, and the decrease button turns
    // off.
    stepper.adjust(-5);
    EXPECT_EQ(stepper.value(), 0);
    EXPECT_FALSE(stepper.decreaseButton()->isEnabled());
    stepper.adjust(-5);
    EXPECT_EQ(stepper.value(), 0);

    stepper.setValue(98);
    // 98 + 5 stops at 100, even though the key was sent to the increase button and not to the
    // stepper.
    press(stepper.increaseButton(), Qt::Key_Up); // the arrows also work with the focus on a button
    EXPECT_EQ(stepper.value(), 100);
}

TEST_F(ControlsTest, StepperButtonsAreNamedAfterTheTitleAndAnnounceTheValue) {
    QuendaStepper stepper("Nuove carte al giorno", 0, 100, 5);
    stepper.setValue(20);
    PreferenceAdjustmentButton* plus = stepper.increaseButton();
    // Each button's name is a verb followed by the title with its first letter lowered.
    EXPECT_EQ(stepper.decreaseButton()->accessibleName(), "Diminuisci nuove carte al giorno");
    EXPECT_EQ(plus->accessibleName(), "Aumenta nuove carte al giorno");
    EXPECT_EQ(plus->toolTip(), "Aumenta nuove carte al giorno");
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(plus);
    EXPECT_EQ(button->role(), QAccessible::Button);
    // The button's accessible value is the stepper's value. Its press action steps by 5, from 20
    // to 25, and the value it reports follows.
    EXPECT_EQ(button->text(QAccessible::Value), "20");
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(stepper.value(), 25);
    EXPECT_EQ(button->text(QAccessible::Value), "25");
}

TEST_F(ControlsTest, SliderDragsOnlyToWholePercentagesInsideTheRange) {
    QuendaPercentageSlider slider("Ricordo desiderato", 0.80, 0.95, 0.01);
    slider.resize(317, slider.sizeHint().height());
    QSignalSpy changes(&slider, &QuendaPercentageSlider::valueChanged);
    const int y = slider.height() / 2;
    QStringList seen;
    // The drag runs from 40 px left of the slider to 40 px right of it in 3 px moves, so it passes
    // both ends.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(-40, y));
    for (int x = -40; x <= slider.width() + 40; x += 3) {
        QTest::mouseMove(&slider, QPoint(x, y));
        const double percent = slider.value() * 100;
        // value × 100 must lie within 1e-9 of an integer; the tolerance allows for binary
        // fractions such as 0.8 × 100.
        ASSERT_NEAR(percent, std::round(percent), 1e-9) << x;
        ASSERT_GE(slider.value(), 0.80 - 1e-12);
        ASSERT_LE(slider.value(), 0.95 + 1e-12);
        if (!seen.contains(QuendaPercentageSlider::percentText(slider.value())))
            seen.append(QuendaPercentageSlider::percentText(slider.value()));
    }
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(slider.width(), y));
    EXPECT_EQ(seen.first(), "80%");
    EXPECT_EQ(seen.last(), "95%");
    // Sixteen labels from 80% to 95% means no whole percentage was skipped.
    EXPECT_EQ(seen.size(), 16) << "every whole percentage on the way";
    // At the right end the thumb's left edge is thumbSize from the slider's right edge, so the
    // whole thumb stays inside.
    EXPECT_EQ(slider.thumbPosition(), slider.width() - QuendaPercentageSlider::thumbSize);
    // With 16 values seen and 15 changes, the first value seen raised no signal.
    EXPECT_EQ(changes.count(), 15) << "one change for each new value";
}

TEST_F(ControlsTest, SliderArrowsStepTowardsTheRangeAndReadAsPercentages) {
    QuendaPercentageSlider slider("Ricordo desiderato", 0.80, 0.95, 0.01);
    slider.setValue(0.90);
    // Right and Up each add 0.01, taking 0.90 to 0.92; then Left and two Downs take it to 0.89.
    press(&slider, Qt::Key_Right);
    press(&slider, Qt::Key_Up);
    EXPECT_EQ(QuendaPercentageSlider::percentText(slider.value()), "92%");
    press(&slider, Qt::Key_Left);
    press(&slider, Qt::Key_Down);
    press(&slider, Qt::Key_Down);
    EXPECT_EQ(QuendaPercentageSlider::percentText(slider.value()), "89%");
    // From 0.945, a step of 0.01 would pass 0.95; the value must stop exactly at the maximum.
    slider.setValue(0.945);
    press(&slider, Qt::Key_Right);
    EXPECT_EQ(slider.value(), 0.95);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&slider);
    EXPECT_EQ(accessible->role(), QAccessible::Slider);
    EXPECT_EQ(accessible->text(QAccessible::Value), "95%");

    // The test expects halves to round away from zero: 0.875 gives 88% and -0.005 gives -1%.
    EXPECT_EQ(QuendaPercentageSlider::percentText(0.875), "88%");
    EXPECT_EQ(QuendaPercentageSlider::percentText(-0.005), "-1%");
}

TEST_F(ControlsTest, ToggleIsACheckBoxFlippedFromAnywhereOnItsRow) {
    QuendaToggle toggle("Ripristina l’intera libreria da questo backup");
    toggle.resize(toggle.sizeHint());
    // The click is 3 px from the right edge, far from the start of the label, and must still flip
    // the toggle.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(toggle.width() - 3, toggle.height() / 2));
    EXPECT_TRUE(toggle.isChecked());
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle.isChecked());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&toggle);
    EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Ripristina l’intera libreria da questo backup");
}

TEST_F(ControlsTest, ToggleAndSegmentedChangeAtOnceWithReduceMotion) {
    QuendaToggle animated("Animata");
    animated.setChecked(true);
    // Without reduce motion, progress is below 1 right after setChecked and reaches 1 within a
    // second.
    EXPECT_LT(animated.onProgress(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return animated.onProgress() == 1; }, 1000));

    ReducedMotion reduced;
    QuendaToggle toggle("Subito");
    toggle.setChecked(true);
    EXPECT_EQ(toggle.onProgress(), 1);

    QuendaSegmentedControl control("Tema", appearanceOptions());
    control.resize(control.sizeHint());
    control.setSelection("system");
    const QImage first = control.grab().toImage();
    control.setSelection("dark");
    const QImage right = control.grab().toImage();
    // After 200 ms the image is unchanged. The grab taken right after setSelection already showed
    // the final state, with no animation left to run.
    QTest::qWait(200);
    EXPECT_NE(right, first);
    EXPECT_EQ(control.grab().toImage(), right);
}

} // namespace

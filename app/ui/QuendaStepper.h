#pragma once

#include <QAbstractButton>
#include <QWidget>

class QLabel;

/// A square button of a stepper: the symbol ("minus" or "plus") in the accent colour, on the soft colour
/// while hovered. Its accessible name and tooltip are its title; it announces the stepper's value.
class PreferenceAdjustmentButton : public QAbstractButton {
    Q_OBJECT

public:
    PreferenceAdjustmentButton(const QString& symbol, const QString& title, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    /// The value announced to accessibility.
    void setValue(int value);
    int value() const { return m_value; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbol;
    int m_value = 0;
};

/// A titled whole number with minus and plus buttons, shown as "N carte" (the daily new-card limit).
///
/// The buttons and, with the focus on the control, the down and up arrows adjust the value by one step
/// towards the range: a value outside the range moves only back towards it, one step at a time. The minus
/// button is disabled at or below the lower bound, the plus button at or above the upper bound.
/// Accessibility: a group named after the title.
class QuendaStepper : public QWidget {
    Q_OBJECT

public:
    QuendaStepper(const QString& title, int minimum, int maximum, int step, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int step() const { return m_step; }

    int value() const { return m_value; }
    /// Shows `value` as it is, even outside the range.
    void setValue(int value);
    /// Adds `delta` while enabled: up to the upper bound when the value is below it, down to the lower bound
    /// when it is above it; a value already beyond the bound on the side of `delta` stays.
    void adjust(int delta);

    PreferenceAdjustmentButton* decreaseButton() const { return m_decrease; }
    PreferenceAdjustmentButton* increaseButton() const { return m_increase; }

signals:
    void valueChanged(int value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QString m_title;
    int m_minimum;
    int m_maximum;
    int m_step;
    int m_value;
    PreferenceAdjustmentButton* m_decrease;
    QLabel* m_valueLabel;
    PreferenceAdjustmentButton* m_increase;
};

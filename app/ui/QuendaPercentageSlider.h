#pragma once

#include <QWidget>

/// A titled fraction shown as a whole percentage (the desired retention): the title and "87%" above a
/// track with a round thumb, the bounds written at the two ends below.
///
/// Dragging sets the value on the step grid, clamped to the range. With the focus on the slider, the left
/// and down arrows lower the value by one step and the right and up arrows raise it, towards the range
/// only. Accessibility: a slider named after the title, its value the percentage text.
class QuendaPercentageSlider : public QWidget {
    Q_OBJECT

public:
    QuendaPercentageSlider(const QString& title, double minimum, double maximum, double step,
                           QWidget* parent = nullptr);

    QString title() const { return m_title; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double step() const { return m_step; }

    double value() const { return m_value; }
    /// Shows `value` as it is, even outside the range.
    void setValue(double value);
    /// Adds `delta` while enabled, as `QuendaStepper::adjust` does.
    void adjust(double delta);

    /// The value a drag to the horizontal position `x` (in the slider's coordinates) gives.
    double valueAt(qreal x) const;
    /// The left edge of the thumb for the current value.
    qreal thumbPosition() const;

    /// `value` × 100 rounded to a whole number (halves away from zero), followed by "%".
    static QString percentText(double value);

    static constexpr qreal thumbSize = 20;

    QSize sizeHint() const override;

signals:
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    qreal usableWidth() const;
    qreal trackTop() const;

    QString m_title;
    double m_minimum;
    double m_maximum;
    double m_step;
    double m_value;
    bool m_dragging = false;
};

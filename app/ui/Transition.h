#pragma once

#include <QObject>
#include <QVariantAnimation>

class QWidget;

/// A number that eases out towards a target over a fixed time and repaints its widget on every step:
/// the animated part of a control's look. With reduce motion it jumps to the target.
class Transition : public QObject {
    Q_OBJECT

public:
    Transition(QWidget* widget, int milliseconds, qreal initial = 0);

    qreal value() const { return m_value; }
    qreal target() const { return m_target; }
    /// Moves towards `target`, from wherever the value is now.
    void run(qreal target);

private:
    QWidget* m_widget;
    int m_milliseconds;
    qreal m_value;
    qreal m_target;
    QVariantAnimation m_animation;
};

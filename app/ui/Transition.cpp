/*
 * Eases a number towards a target along an out-cubic curve, storing each animated step in m_value
 * and repainting the widget. Because run starts from the current value, reversing partway
 * continues from where it is.
 */
#include "app/ui/Transition.h"

#include "app/ui/Motion.h"

#include <QWidget>

Transition::Transition(QWidget* widget, int milliseconds, qreal initial)
    : QObject(widget), m_widget(widget), m_milliseconds(milliseconds), m_value(initial), m_target(initial) {
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_value = value.toReal();
        m_widget->update();
    });
}

void Transition::run(qreal target) {
    // A repeated target returns early, so an animation already heading there is not restarted.
    if (target == m_target)
        return;
    m_target = target;
    m_animation.stop();
    const int duration = Motion::duration(m_milliseconds);
    if (duration == 0) {
        m_value = target;
        m_widget->update();
        return;
    }
    m_animation.setStartValue(m_value);
    m_animation.setEndValue(target);
    m_animation.setDuration(duration);
    m_animation.start();
}

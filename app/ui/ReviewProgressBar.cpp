/*
 * Draws a rounded track in the line colour and a rounded accent fill whose width is m_shown times
 * the bar's width. setFraction records the target and either jumps or starts a QVariantAnimation
 * whose values update m_shown and repaint, so painting never reads the target.
 */
#include "app/ui/ReviewProgressBar.h"

#include "app/ui/Motion.h"
#include "app/ui/QuendaTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

ReviewProgressBar::ReviewProgressBar(QWidget* parent) : QWidget(parent), m_animation(new QVariantAnimation(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Avanzamento del ripasso"));
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shown = value.toReal();
        update();
    });
}

void ReviewProgressBar::setFraction(qreal fraction, bool animated) {
    // Clamping comes first: 1.4 becomes 1, and a value equal to the current target returns without
    // restarting the animation.
    fraction = std::clamp<qreal>(fraction, 0, 1);
    if (fraction == m_target)
        return;
    m_target = fraction;
    // Stopping and then starting from m_shown lets a new target continue from wherever the fill is
    // drawn mid-glide.
    m_animation->stop();
    const int duration = animated ? Motion::duration(220) : 0;
    if (duration == 0) {
        m_shown = fraction;
        update();
        return;
    }
    m_animation->setDuration(duration);
    m_animation->setStartValue(m_shown);
    m_animation->setEndValue(fraction);
    m_animation->start();
}

QSize ReviewProgressBar::sizeHint() const {
    return QSize(200, 4);
}

void ReviewProgressBar::paintEvent(QPaintEvent*) {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = rect();
    const qreal radius = track.height() / 2;
    QPainterPath background;
    background.addRoundedRect(track, radius, radius);
    painter.fillPath(background, QuendaTheme::line(scheme));
    // At 0 only the track is drawn.
    if (m_shown <= 0)
        return;
    QPainterPath filled;
    // At 0.25 on a 200-wide bar the fill is 50 wide, with the same end radius as the track.
    filled.addRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * m_shown, track.height())), radius, radius);
    painter.fillPath(filled, QuendaTheme::accent(scheme));
}

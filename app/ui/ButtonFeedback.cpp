/*
 * Redraws a button through a graphics effect to show press, hover, disabled and focus feedback.
 * target() maps the button's current state to a Look. retarget() runs on press, release, hover,
 * enabled and focus changes, and eases from the look drawn now to that target. Each animation step
 * blends the two looks and passes the result to show(), which stores it, switches the effect off
 * at the resting look and requests a repaint. draw() then applies the stored look to the button's
 * rendered pixmap.
 */
#include "app/ui/ButtonFeedback.h"

#include "app/ui/Motion.h"
#include "app/ui/QuendaTheme.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>

namespace {

constexpr qreal pressedScale = 0.98;
constexpr qreal hoverBrightness = 0.025;
constexpr qreal hoverLift = 2;
constexpr qreal disabledOpacity = 0.5;
constexpr int animationMilliseconds = 140;
// The focus ring stands this far outside the button, so that it shows on an accent fill too.
constexpr qreal ringOffset = 3;

// Linear blend. For example, mix(1, 0.98, 0.5) gives 0.99.
qreal mix(qreal from, qreal to, qreal progress) {
    return from + (to - from) * progress;
}

} // namespace

ButtonFeedback* ButtonFeedback::install(QAbstractButton* button) {
    // The effect is parented to the button, so it goes with it.
    auto* feedback = new ButtonFeedback(button);
    button->setGraphicsEffect(feedback);
    return feedback;
}

ButtonFeedback::ButtonFeedback(QAbstractButton* button)
    : QGraphicsEffect(button), m_button(button), m_disabledOpacity(disabledOpacity) {
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    // The animation runs from 0 to 1. Each value blends m_from into m_to, while the ring takes its
    // target at once.
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const qreal t = value.toReal();
        show({mix(m_from.scale, m_to.scale, t), mix(m_from.brightness, m_to.brightness, t),
              mix(m_from.lift, m_to.lift, t), mix(m_from.opacity, m_to.opacity, t), m_to.focusRing});
    });
    connect(button, &QAbstractButton::pressed, this, &ButtonFeedback::retarget);
    connect(button, &QAbstractButton::released, this, &ButtonFeedback::retarget);
    button->installEventFilter(this);
    // Reads the hover state now, because an Enter event may already have passed before
    // installation.
    m_hovered = button->underMouse();
    // At rest nothing is drawn differently, so the effect stays off and text keeps its crisp rendering.
    m_to = target();
    show(m_to);
}

void ButtonFeedback::setLiftOnHover(bool lift) {
    m_liftOnHover = lift;
    // Lift changes how far above the button the effect draws, so the bounds are recomputed.
    updateBoundingRect();
    retarget();
}

void ButtonFeedback::setFocusRingRadius(qreal radius) {
    m_ringRadius = radius;
    update();
}

void ButtonFeedback::setDisabledOpacity(qreal opacity) {
    m_disabledOpacity = opacity;
    retarget();
}

ButtonFeedback::Look ButtonFeedback::target() const {
    Look look;
    look.focusRing = m_button->hasFocus();
    const bool reduced = Motion::reduceMotion();
    // The order sets priority: disabled over pressed, and pressed over hovered. A pressed button
    // is therefore never brightened.
    if (!m_button->isEnabled()) {
        look.opacity = m_disabledOpacity;
    } else if (m_button->isDown()) {
        look.scale = reduced ? 1 : pressedScale;
    } else if (m_hovered) {
        look.brightness = hoverBrightness;
        look.lift = m_liftOnHover && !reduced ? hoverLift : 0;
    }
    return look;
}

void ButtonFeedback::retarget() {
    const Look wanted = target();
    // Leaves things alone when the target is unchanged and either an animation towards it is
    // running or it is already drawn. Otherwise repeated events would restart the easing.
    if (wanted == m_to && (m_animation.state() == QAbstractAnimation::Running || m_look == wanted))
        return;
    m_animation.stop();
    // Starting from the drawn look, not the old target, keeps an interrupted animation from
    // jumping.
    m_from = m_look;
    m_to = wanted;
    // The ring has no animation of its own.
    m_look.focusRing = wanted.focusRing;
    const int duration = Motion::duration(animationMilliseconds);
    // A zero duration shows the target at once.
    if (duration == 0) {
        show(wanted);
        return;
    }
    m_animation.setDuration(duration);
    m_animation.start();
}

void ButtonFeedback::show(const Look& look) {
    m_look = look;
    // At the resting look the effect is disabled, so the button paints itself directly.
    setEnabled(!(look == Look{}));
    update();
}

bool ButtonFeedback::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
        m_hovered = true;
        retarget();
        break;
    case QEvent::Leave:
        m_hovered = false;
        retarget();
        break;
    case QEvent::EnabledChange:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        retarget();
        break;
    default:
        break;
    }
    return QGraphicsEffect::eventFilter(watched, event);
}

QRectF ButtonFeedback::boundingRectFor(const QRectF& rect) const {
    // The ring sits 3 points out, and its 2-point pen reaches 1 point further, so the margin is 4.
    const qreal ringSpace = ringOffset + 1;
    // Extra room goes on top only, because lift moves the button up.
    return rect.adjusted(-ringSpace, -ringSpace - (m_liftOnHover ? hoverLift : 0), ringSpace, ringSpace);
}

void ButtonFeedback::draw(QPainter* painter) {
    QPoint offset;
    QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
    if (pixmap.isNull())
        return;
    if (m_look.brightness > 0) {
        // Brightens only what the button drew, not the transparent space around it.
        QPainter tint(&pixmap);
        // SourceAtop keeps the pixmap's alpha, so transparent pixels stay transparent.
        tint.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        tint.fillRect(QRectF(QPointF(), pixmap.deviceIndependentSize()),
                      QColor::fromRgbF(1, 1, 1, float(m_look.brightness)));
    }
    const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
    painter->save();
    painter->setOpacity(painter->opacity() * m_look.opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, m_look.scale != 1);
    // Scales about the centre and shifts up by the lift. For example, with scale 0.98 a
    // 100-point-wide button shrinks by 1 point on each side.
    painter->translate(centre.x(), centre.y() - m_look.lift);
    painter->scale(m_look.scale, m_look.scale);
    painter->translate(-centre);
    painter->drawPixmap(offset, pixmap);
    if (m_look.focusRing) {
        const QRectF ring =
            sourceBoundingRect(Qt::LogicalCoordinates).adjusted(-ringOffset, -ringOffset, ringOffset, ringOffset);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QuendaTheme::accent(QuendaTheme::scheme(m_button->palette())), 2));
        painter->setBrush(Qt::NoBrush);
        // The radius grows by the offset so the corners stay concentric with the button's: a
        // radius of 10 gives 13.
        painter->drawRoundedRect(ring, m_ringRadius + ringOffset, m_ringRadius + ringOffset);
    }
    painter->restore();
}

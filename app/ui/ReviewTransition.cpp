#include "app/ui/ReviewTransition.h"

#include "app/ui/Motion.h"

#include <QGraphicsEffect>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace {

constexpr qreal kRise = 6;

// Draws the widget at the progress of its entrance: transparent and a little low at 0, in place at 1.
class EntranceEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    void setProgress(qreal progress) {
        m_progress = progress;
        update();
    }

    QRectF boundingRectFor(const QRectF& rect) const override { return rect.adjusted(0, 0, 0, kRise); }

protected:
    void draw(QPainter* painter) override {
        painter->save();
        painter->setOpacity(painter->opacity() * m_progress);
        painter->translate(0, kRise * (1 - m_progress));
        drawSource(painter);
        painter->restore();
    }

private:
    qreal m_progress = 0;
};

} // namespace

void ReviewTransition::enter(QWidget* widget) {
    const int duration = Motion::duration(220);
    if (duration == 0)
        return;
    auto* effect = new EntranceEffect(widget);
    widget->setGraphicsEffect(effect); // replaces (and deletes) an entrance still running
    auto* animation = new QVariantAnimation(effect);
    animation->setDuration(duration);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QObject::connect(animation, &QVariantAnimation::valueChanged, effect,
                     [effect](const QVariant& value) { effect->setProgress(value.toReal()); });
    // Once in place the widget paints directly again; the effect (and with it the animation) goes after
    // the animation has returned.
    QObject::connect(animation, &QVariantAnimation::finished, widget, [widget, guard = QPointer(effect)] {
        QMetaObject::invokeMethod(
            widget,
            [widget, guard] {
                if (guard && widget->graphicsEffect() == guard)
                    widget->setGraphicsEffect(nullptr);
            },
            Qt::QueuedConnection);
    });
    animation->start();
}

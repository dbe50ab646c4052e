#include "app/ui/ReviewTransition.h"

#include "app/ui/Motion.h"
#include "app/ui/QuendaTheme.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

namespace {

constexpr int kRise = 6;

// A veil over the entering widget in the colour beneath it, clearing as the entrance goes on. A veil
// rather than an opacity effect: the card side holds text views, which an effect would have to draw
// into its own picture on every frame.
class Veil : public QWidget {
public:
    Veil(QWidget* target, ReviewTransition::Ground ground, bool rise)
        : QWidget(target), m_target(target), m_ground(ground), m_rise(rise), m_animation(new QVariantAnimation(this)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(target->rect());
        raise();
        show();
        target->installEventFilter(this);
        // The first frame already shows the start: the animation reports its first value a frame later.
        if (m_rise)
            target->setContentsMargins(0, kRise, 0, 0);
        m_animation->setDuration(Motion::duration(220));
        m_animation->setEasingCurve(QEasingCurve::InOutQuad);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_progress = value.toReal();
            if (m_rise)
                m_target->setContentsMargins(0, qRound(kRise * (1 - m_progress)), 0, 0);
            update();
        });
        connect(m_animation, &QVariantAnimation::finished, this, &Veil::lift);
        m_animation->start();
    }

    /// Ends the entrance at once: the widget in place, the veil gone.
    void lift() {
        m_animation->stop();
        if (m_rise)
            m_target->setContentsMargins(0, 0, 0, 0);
        hide();
        deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_target && event->type() == QEvent::Resize)
            setGeometry(m_target->rect());
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
        QColor color = m_ground == ReviewTransition::Ground::surface ? QuendaTheme::surface(scheme)
                                                                     : QuendaTheme::background(scheme);
        color.setAlphaF(float(1 - m_progress));
        QPainter(this).fillRect(rect(), color);
    }

private:
    QWidget* m_target;
    ReviewTransition::Ground m_ground;
    bool m_rise;
    QVariantAnimation* m_animation;
    qreal m_progress = 0;
};

} // namespace

void ReviewTransition::enter(QWidget* widget, Ground ground, bool rise) {
    if (Motion::duration(220) == 0)
        return;
    // A new entrance replaces one still running.
    for (QObject* child : widget->children())
        if (auto* running = dynamic_cast<Veil*>(child))
            running->lift();
    new Veil(widget, ground, rise);
}

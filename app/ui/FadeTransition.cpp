/*
 * Cross-fades an area from its old content to its new content. run grabs a picture of the area and
 * lets the caller's change swap the content. It then lays a FadingPicture child over the area,
 * which animates from opaque to transparent while sliding, and deletes itself when the animation
 * finishes.
 */
#include "app/ui/FadeTransition.h"

#include "app/ui/Motion.h"

#include <QPainter>
#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

namespace {

constexpr int milliseconds = 240;

// The old content's picture over the area while it fades out.
class FadingPicture : public QWidget {
public:
    FadingPicture(QWidget* area, QPixmap picture, int slide)
        : QWidget(area), m_picture(std::move(picture)), m_slide(slide) {
        // Mouse events pass through to the new content underneath during the fade.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(area->rect());
        auto* animation = new QVariantAnimation(this);
        animation->setDuration(Motion::duration(milliseconds));
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_progress = value.toReal();
            update();
        });
        connect(animation, &QAbstractAnimation::finished, this, &QObject::deleteLater);
        show();
        raise();
        animation->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setOpacity(1 - m_progress);
        // At progress p the picture is drawn at opacity 1 − p and shifted by slide × p. With slide
        // 12 it ends 12 pixels lower and fully transparent.
        painter.drawPixmap(QPointF(0, m_slide * m_progress), m_picture);
    }

private:
    QPixmap m_picture;
    int m_slide;
    qreal m_progress = 0;
};

} // namespace

void FadeTransition::run(QWidget* area, const std::function<void()>& change, int slide) {
    if (!area->isVisible() || Motion::reduceMotion()) {
        change();
        return;
    }
    // The grab must come before change, or it would capture the new content.
    QPixmap picture = area->grab();
    change();
    new FadingPicture(area, std::move(picture), slide);
}

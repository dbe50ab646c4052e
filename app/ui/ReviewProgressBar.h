#pragma once

#include <QWidget>

class QVariantAnimation;

/// The thin bar across the top of the review screen, filled to the share of the session done. Changes
/// glide with an ease-in-out of 0.22 seconds, or jump with reduce motion.
class ReviewProgressBar : public QWidget {
    Q_OBJECT

public:
    explicit ReviewProgressBar(QWidget* parent = nullptr);

    /// The share shown once any change has finished, from 0 to 1.
    qreal fraction() const { return m_target; }
    /// Moves to `fraction` (clamped to 0...1); `animated` false jumps there.
    void setFraction(qreal fraction, bool animated = true);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_target = 0;
    qreal m_shown = 0;
    QVariantAnimation* m_animation;
};

#pragma once

#include <QGraphicsEffect>
#include <QVariantAnimation>

class QAbstractButton;

/// The press and hover feedback shared by the three button styles, drawn over the whole rendered button
/// (child widgets included):
/// - while pressed and enabled, the button scales to 0.98;
/// - while hovered, enabled and not pressed, it is brightened by 0.025 and, with lift on hover, rises by
///   2 points;
/// - a disabled button is drawn at 50 % opacity (or its own dimming);
/// - a button with the keyboard focus has a two-point ring in the accent colour.
/// Changes ease out over 0.14 seconds. With reduce motion the button neither scales nor lifts, and every
/// change is instant.
class ButtonFeedback : public QGraphicsEffect {
    Q_OBJECT

public:
    /// What is drawn: a scale around the centre, a brightening, a rise in points, an opacity and the
    /// focus ring.
    struct Look {
        qreal scale = 1;
        qreal brightness = 0;
        qreal lift = 0;
        qreal opacity = 1;
        bool focusRing = false;
        bool operator==(const Look&) const = default;
    };

    /// Installs the feedback on `button`, which owns it.
    static ButtonFeedback* install(QAbstractButton* button);

    void setLiftOnHover(bool lift);
    bool liftOnHover() const { return m_liftOnHover; }
    /// The corner radius of the focus ring (the button's own corner radius); 10 unless set.
    void setFocusRingRadius(qreal radius);
    /// The opacity of the button while disabled; 0.5 unless set.
    void setDisabledOpacity(qreal opacity);

    /// The look drawn now; it moves towards `target()` while an animation runs.
    Look look() const { return m_look; }
    /// The look the button's state asks for.
    Look target() const;

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ButtonFeedback(QAbstractButton* button);
    void retarget();
    void show(const Look& look);

    QAbstractButton* m_button;
    bool m_liftOnHover = false;
    bool m_hovered = false;
    qreal m_ringRadius = 10;
    qreal m_disabledOpacity;
    Look m_look;
    Look m_from;
    Look m_to;
    QVariantAnimation m_animation;
};

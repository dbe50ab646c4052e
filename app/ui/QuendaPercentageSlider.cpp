/*
 * Draws and drives a slider for a fraction shown as a whole percentage, in three rows: the title
 * with the value text, a track with a round thumb, and the two bounds. Pointer presses and drags
 * turn an x position into a value through valueAt, and arrow keys go through adjust; both end in
 * setValue, which stores the value, updates the accessible value text, repaints and emits
 * valueChanged. Painting and hit mapping share usableWidth, thumbPosition and trackTop, so the
 * value picked from a point and the thumb drawn for it agree. m_dragging is set by a left press
 * and cleared by its release; it keeps moves changing the value and thickens the thumb's outline.
 */
#include "app/ui/QuendaPercentageSlider.h"

#include "app/ui/ControlAccessibility.h"
#include "app/ui/Fonts.h"
#include "app/ui/QuendaTheme.h"
#include "app/ui/RangeStep.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The track is thinner than the thumb, and trackTop centres it in the thumb-high band.
constexpr qreal trackHeight = 5;
constexpr qreal rowGap = 10;
// Vertical room between the thumb's bottom and the bounds row, counted both in sizeHint and in
// paintEvent.
constexpr qreal boundsGap = 6;

QFont titleFont() {
    return Fonts::system(13);
}

QFont boundsFont() {
    return Fonts::system(11);
}

} // namespace

QuendaPercentageSlider::QuendaPercentageSlider(const QString& title, double minimum, double maximum, double step,
                                               QWidget* parent)
    : QWidget(parent), m_title(title), m_minimum(minimum), m_maximum(maximum), m_step(step), m_value(minimum) {
    ControlAccessibility::setRole(this, QAccessible::Slider);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title);
    ControlAccessibility::setValue(this, percentText(m_value));
}

// std::llround rounds halves away from zero, so 0.875 becomes 87.5 and then "88%".
QString QuendaPercentageSlider::percentText(double value) {
    return QString::number(std::llround(value * 100)) + QLatin1Char('%');
}

void QuendaPercentageSlider::setValue(double value) {
    // An unchanged value returns early, so a drag that stays on one grid point neither repaints
    // nor emits again.
    if (value == m_value)
        return;
    m_value = value;
    ControlAccessibility::setValue(this, percentText(value));
    update();
    emit valueChanged(value);
}

// A disabled slider ignores the arrow keys.
void QuendaPercentageSlider::adjust(double delta) {
    if (isEnabled())
        setValue(steppedTowardsRange(m_value, delta, m_minimum, m_maximum));
}

// The thumb's left edge runs from 0 to width − thumbSize. The floor of 1 keeps valueAt from
// dividing by zero or by a negative width when the widget is narrower than the thumb.
qreal QuendaPercentageSlider::usableWidth() const {
    return std::max<qreal>(1, width() - thumbSize);
}

// Positions are measured from the thumb's centre line. With width 320, range 0.7–0.99 and step
// 0.01, the usable width is 300; x = 130 gives fraction 0.4, raw 0.816, 11.6 steps rounded to 12,
// so 0.82. The last clamp is needed when the range is not a whole number of steps: with step 0.02,
// raw 0.99 is 14.5 steps, which rounds to 15 and gives 1.0, clamped back to 0.99.
double QuendaPercentageSlider::valueAt(qreal x) const {
    const double fraction = std::clamp((x - thumbSize / 2) / usableWidth(), 0.0, 1.0);
    const double raw = m_minimum + (m_maximum - m_minimum) * fraction;
    const double snapped = m_minimum + m_step * std::round((raw - m_minimum) / m_step);
    return std::clamp(snapped, m_minimum, m_maximum);
}

// It uses the same usable width as valueAt, so a click on the thumb's centre gives back its value.
// An empty or inverted range pins the thumb at the left, and a value set outside the range is
// drawn at the nearer end.
qreal QuendaPercentageSlider::thumbPosition() const {
    const double span = m_maximum - m_minimum;
    const double fraction = span > 0 ? std::clamp((m_value - m_minimum) / span, 0.0, 1.0) : 0.0;
    return usableWidth() * fraction;
}

// The track sits below the title row and the gap, centred in a thumb-high band. paintEvent centres
// the thumb on the track's middle, so the thumb and track share a centre line.
qreal QuendaPercentageSlider::trackTop() const {
    return QFontMetricsF(titleFont()).height() + rowGap + (thumbSize - trackHeight) / 2;
}

// The height adds the title row, the gap, the thumb, the bounds gap and the bounds row. It is
// rounded up so that fractional font heights do not clip the bottom text.
QSize QuendaPercentageSlider::sizeHint() const {
    const qreal height =
        QFontMetricsF(titleFont()).height() + rowGap + thumbSize + boundsGap + QFontMetricsF(boundsFont()).height();
    return QSize(320, int(std::ceil(height)));
}

// Left and Down each lower the value by one step, and Right and Up each raise it. Any other key
// goes to QWidget, so Tab and the like still work.
void QuendaPercentageSlider::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        adjust(-m_step);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        adjust(m_step);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

// A left press jumps the value to the pressed point at once. The extra update repaints the thicker
// drag outline even when the value does not change.
void QuendaPercentageSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragging = true;
    setValue(valueAt(event->position().x()));
    update();
}

void QuendaPercentageSlider::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging)
        setValue(valueAt(event->position().x()));
}

// Only the left button's release ends a drag, matching the button that started it.
void QuendaPercentageSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        update();
    }
}

// Hovering changes the thumb's fill, so entering and leaving force a repaint.
void QuendaPercentageSlider::enterEvent(QEnterEvent* event) {
    update();
    QWidget::enterEvent(event);
}

void QuendaPercentageSlider::leaveEvent(QEvent* event) {
    update();
    QWidget::leaveEvent(event);
}

// A disabled slider is painted at half opacity. The title is left-aligned and the value
// right-aligned in the same top row.
void QuendaPercentageSlider::paintEvent(QPaintEvent*) {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);

    const QFontMetricsF titleMetrics(titleFont());
    painter.setFont(titleFont());
    painter.setPen(QuendaTheme::ink(scheme));
    painter.drawText(QRectF(0, 0, width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    QFont valueFont = Fonts::system(13, QFont::DemiBold);
    painter.setFont(valueFont);
    painter.setPen(QuendaTheme::accent(scheme));
    painter.drawText(QRectF(0, 0, width(), titleMetrics.height()), Qt::AlignRight | Qt::AlignVCenter,
                     percentText(m_value));

    // The accent fill runs from the left edge to the thumb's centre, so it meets the middle of the
    // thumb.
    const qreal top = trackTop();
    const qreal thumbLeft = thumbPosition();
    const qreal thumbCentre = thumbLeft + thumbSize / 2;
    QPainterPath track;
    track.addRoundedRect(QRectF(0, top, width(), trackHeight), trackHeight / 2, trackHeight / 2);
    painter.fillPath(track, QuendaTheme::line(scheme));
    QPainterPath filled;
    filled.addRoundedRect(QRectF(0, top, thumbCentre, trackHeight), trackHeight / 2, trackHeight / 2);
    painter.fillPath(filled, QuendaTheme::accent(scheme));

    const QRectF thumb(thumbLeft, top + trackHeight / 2 - thumbSize / 2, thumbSize, thumbSize);
    const bool active = isEnabled() && (underMouse() || m_dragging);
    // The focus ring is a translucent accent ellipse 3 pixels wider than the thumb on every side.
    // It is painted first, so the thumb then covers all but a rim.
    if (hasFocus()) {
        QColor ring = QuendaTheme::accent(scheme);
        ring.setAlphaF(0.35f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ring);
        painter.drawEllipse(thumb.adjusted(-3, -3, 3, 3));
    }
    // The thumb is inset by one pixel, so its 1.5 or 2 pixel outline stays inside the thumb box.
    painter.setBrush(active ? QuendaTheme::soft(scheme) : QuendaTheme::surface(scheme));
    painter.setPen(QPen(QuendaTheme::accent(scheme), m_dragging ? 2 : 1.5));
    painter.drawEllipse(thumb.adjusted(1, 1, -1, -1));

    // The bounds row hangs below the thumb's bottom, with the minimum at the left and the maximum
    // at the right.
    const QFontMetricsF boundsMetrics(boundsFont());
    const QRectF boundsRow(0, thumb.bottom() + boundsGap, width(), boundsMetrics.height());
    painter.setFont(boundsFont());
    painter.setPen(QuendaTheme::muted(scheme));
    painter.drawText(boundsRow, Qt::AlignLeft | Qt::AlignVCenter, percentText(m_minimum));
    painter.drawText(boundsRow, Qt::AlignRight | Qt::AlignVCenter, percentText(m_maximum));
}

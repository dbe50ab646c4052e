/*
 * The check box draws its own face and keeps QCheckBox for its state, keyboard handling and
 * accessibility. On each toggle, a Transition is told to run towards 1 or 0, and paintEvent reads
 * its value so that the accent fill and the check mark fade together. Hover is read with
 * underMouse at paint time, which is why entering and leaving ask for a repaint.
 */
#include "app/ui/QuendaToggle.h"

#include "app/ui/Fonts.h"
#include "app/ui/Icons.h"
#include "app/ui/QuendaTheme.h"
#include "app/ui/Transition.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal boxSize = 20;
constexpr qreal boxRadius = 6;
constexpr qreal markSize = 10;
constexpr qreal labelGap = 9;
// Room for the focus ring around the box.
constexpr qreal ringSpace = 3;

} // namespace

QuendaToggle::QuendaToggle(const QString& text, QWidget* parent)
    : QCheckBox(text, parent), m_on(new Transition(this, 120)) {
    setFont(Fonts::system(13));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The transition follows the checked state, so a state set in code animates just as a click
    // does.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) { m_on->run(on ? 1 : 0); });
}

qreal QuendaToggle::onProgress() const {
    return m_on->value();
}

QSize QuendaToggle::sizeHint() const {
    const QFontMetrics metrics(font());
    // For example, a label 60 pixels wide gives 3 + 20 + 9 + 60 + 3 = 95, and the height is at
    // least 26 so the focus ring fits.
    const int width = int(ringSpace + boxSize + labelGap) + metrics.horizontalAdvance(text()) + int(ringSpace);
    const int height = std::max(int(boxSize + 2 * ringSpace), metrics.height());
    return QSize(width, height);
}

QSize QuendaToggle::minimumSizeHint() const {
    return sizeHint();
}

bool QuendaToggle::hitButton(const QPoint& pos) const {
    // The whole widget counts as the button, so a click on the label flips it as well.
    return rect().contains(pos);
}

void QuendaToggle::enterEvent(QEnterEvent* event) {
    update();
    QCheckBox::enterEvent(event);
}

void QuendaToggle::leaveEvent(QEvent* event) {
    update();
    QCheckBox::leaveEvent(event);
}

void QuendaToggle::paintEvent(QPaintEvent*) {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    // The box is centred vertically and inset by ringSpace so that the focus ring, 2 pixels
    // outside it, stays inside the widget.
    const QRectF box(ringSpace, (height() - boxSize) / 2, boxSize, boxSize);
    QPainterPath path;
    // A half-pixel inset puts the 1-pixel outline on whole pixels, so it draws sharp.
    path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), boxRadius, boxRadius);
    const qreal on = m_on->value();
    painter.fillPath(path, QuendaTheme::surface(scheme));
    if (on > 0) {
        QColor fill = QuendaTheme::accent(scheme);
        // At progress 0.5 the accent is drawn at half alpha over the surface fill, which blends
        // the two colours.
        fill.setAlphaF(float(on));
        painter.fillPath(path, fill);
    }
    const bool hovered = underMouse() && isEnabled();
    painter.setPen(QPen(isChecked() || hovered ? QuendaTheme::accent(scheme) : QuendaTheme::line(scheme), 1));
    painter.drawPath(path);
    if (on > 0) {
        painter.save();
        painter.setOpacity(painter.opacity() * on);
        painter.drawPixmap(box.center() - QPointF(markSize / 2, markSize / 2),
                           Icons::pixmap(QStringLiteral("checkmark"), QuendaTheme::onAccent(scheme), markSize,
                                         devicePixelRatioF(), Icons::Weight::bold));
        painter.restore();
    }
    if (hasFocus()) {
        painter.setPen(QPen(QuendaTheme::accent(scheme), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(-2, -2, 2, 2), 8, 8);
    }
    painter.setFont(font());
    painter.setPen(QuendaTheme::ink(scheme));
    const qreal textLeft = box.right() + labelGap;
    painter.drawText(QRectF(textLeft, 0, width() - textLeft, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

/*
 * The toast's visibility is a progress value from 0 to 1, driven by a QVariantAnimation. Each
 * animation step stores the value, moves the widget with place and repaints it, and the paint uses
 * that value as opacity while place turns it into a downward offset. setText chooses the
 * direction, animate starts from the current progress so a reversal halfway continues smoothly,
 * and the finished handler hides the widget only if it was not shown again meanwhile. When Motion
 * gives a zero duration, the end state is applied at once.
 */
#include "app/ui/Toast.h"

#include "app/ui/Fonts.h"
#include "app/ui/Icons.h"
#include "app/ui/Motion.h"
#include "app/ui/QuendaTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

constexpr int bottomMargin = 26;
constexpr int rise = 14;
constexpr qreal symbolSize = 16;
constexpr int animationMilliseconds = 220;

} // namespace

Toast::Toast(QWidget* area) : QWidget(area), m_animation(new QVariantAnimation(this)) {
    // Mouse events pass through to the area underneath, so the toast never blocks a click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(Fonts::system(13, QFont::DemiBold));
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        place();
        update();
    });
    connect(m_animation, &QAbstractAnimation::finished, this, [this] {
        // A finished fade-out hides the widget; after a fade-in, m_shown is true and the widget
        // stays visible.
        if (!m_shown)
            hide();
    });
    hide();
}

void Toast::setText(const std::optional<QString>& text) {
    if (text) {
        m_text = *text;
        setAccessibleName(m_text);
        resize(sizeHint());
    }
    // Hiding a toast that is already hidden does nothing. A new text while the toast shows
    // animates again from the current progress toward 1.
    if (!text && !m_shown)
        return;
    m_shown = text.has_value();
    animate(m_shown);
}

QSize Toast::sizeHint() const {
    const QFontMetrics metrics(font());
    // Width is the text's advance plus the symbol (16), the gap (8) and 18 of padding on each
    // side: text 100 wide gives 100 + 16 + 8 + 36 = 160. The height is always 40.
    return QSize(int(metrics.horizontalAdvance(m_text) + symbolSize + 8 + 2 * 18), 40);
}

void Toast::place() {
    if (!parentWidget())
        return;
    const QSize size = sizeHint();
    // The offset is rise × (1 − progress): 14 px lower at 0, 7 at 0.5, none at 1, so the toast
    // rises as it appears.
    const int offset = int(rise * (1 - m_progress));
    setGeometry((parentWidget()->width() - size.width()) / 2,
                parentWidget()->height() - bottomMargin - size.height() + offset, size.width(), size.height());
}

void Toast::animate(bool show) {
    m_animation->stop();
    if (show) {
        QWidget::show();
        raise();
    }
    const int duration = Motion::duration(animationMilliseconds);
    // A zero duration skips the animation: progress jumps to its end, and a hide takes effect at
    // once.
    if (duration == 0) {
        m_progress = show ? 1 : 0;
        place();
        update();
        if (!show)
            hide();
        return;
    }
    m_animation->setDuration(duration);
    // Starting from the current progress rather than 0 or 1 avoids a jump when a show interrupts a
    // hide, or the reverse.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(show ? 1.0 : 0.0);
    m_animation->start();
}

void Toast::paintEvent(QPaintEvent*) {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_progress);
    QPainterPath capsule;
    // A radius of half the height makes both ends fully round.
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(capsule, QuendaTheme::ink(scheme));
    const QColor foreground = QuendaTheme::background(scheme);
    painter.drawPixmap(
        QPointF(18, (height() - symbolSize) / 2),
        Icons::pixmap(QStringLiteral("checkmark.circle.fill"), foreground, symbolSize, devicePixelRatioF()));
    painter.setPen(foreground);
    painter.setFont(font());
    // The text starts after padding 18, symbol 16 and gap 8, at x = 42.
    painter.drawText(QRectF(18 + symbolSize + 8, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

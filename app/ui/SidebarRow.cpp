/*
 * Draws a navigation row as a flat button with four parts: a rounded background for highlight,
 * hover or focus; a tinted symbol at the left; an optional count capsule at the right; and the
 * elided title between them. Each setter stores its value and schedules a repaint. setHighlighted
 * also tells accessibility clients that the selected state changed.
 */
#include "app/ui/SidebarRow.h"

#include "app/ui/Fonts.h"
#include "app/ui/Icons.h"
#include "app/ui/QuendaTheme.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>

namespace {

// The row's height in pixels, returned by sizeHint. symbolSize is the icon's side in pixels, drawn
// at the screen's device pixel ratio.
constexpr int rowHeight = 34;
constexpr qreal symbolSize = 17;

} // namespace

SidebarRow::SidebarRow(const QString& symbol, const QString& title, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol) {
    setText(title);
    setAccessibleName(title);
    setFont(Fonts::system(13, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover); // repaints as the pointer enters and leaves
    // Takes focus from Tab only, so a click does not leave focus on the row.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarRow::setSymbolColor(const QColor& color) {
    m_symbolColor = color;
    update();
}

void SidebarRow::setBadge(std::optional<qsizetype> count) {
    m_badge = count;
    // The count also becomes the accessible description so assistive tools can read the badge.
    // Passing no count clears it.
    setAccessibleDescription(count ? QString::number(*count) : QString());
    update();
}

void SidebarRow::setHighlighted(bool highlighted) {
    // Unchanged values return early, so a repeated call sends no accessibility event and no
    // repaint.
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    update();
}

void SidebarRow::setStrong(bool strong) {
    setFont(Fonts::system(13, strong ? QFont::Bold : QFont::Medium));
    update();
}

QSize SidebarRow::sizeHint() const {
    return QSize(180, rowHeight);
}

void SidebarRow::paintEvent(QPaintEvent*) {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0, 1, 0, -1);
    // A highlighted row uses the soft colour at full opacity. Hover or focus alone uses the line
    // colour at 60% opacity.
    if (m_highlighted || underMouse() || hasFocus()) {
        QPainterPath path;
        path.addRoundedRect(area, 9, 9);
        QColor fill = m_highlighted ? QuendaTheme::soft(scheme) : QuendaTheme::line(scheme);
        if (!m_highlighted)
            fill.setAlphaF(0.6);
        painter.fillPath(path, fill);
    }
    const QColor symbolColor =
        m_symbolColor.value_or(m_highlighted ? QuendaTheme::accent(scheme) : QuendaTheme::muted(scheme));
    painter.drawPixmap(QPointF(10, (height() - symbolSize) / 2),
                       Icons::pixmap(m_symbol, symbolColor, symbolSize, devicePixelRatioF()));

    qreal right = width() - 10;
    if (m_badge) {
        const QString number = QString::number(*m_badge);
        const QFont badgeFont = Fonts::system(11, QFont::DemiBold);
        const QFontMetricsF metrics(badgeFont);
        // The width is the number's advance plus 12, with a minimum of 22. A narrow one-digit
        // count stays a 22-pixel capsule, while a wider number grows past it.
        const qreal badgeWidth = std::max<qreal>(22, metrics.horizontalAdvance(number) + 12);
        const QRectF badge(right - badgeWidth, (height() - 20) / 2.0, badgeWidth, 20);
        QPainterPath capsule;
        capsule.addRoundedRect(badge, 10, 10);
        painter.fillPath(capsule, QuendaTheme::accent(scheme));
        painter.setFont(badgeFont);
        painter.setPen(QuendaTheme::onAccent(scheme));
        painter.drawText(badge, Qt::AlignCenter, number);
        // The title then ends 8 pixels before the badge. Without a badge, it runs to 10 pixels
        // from the right edge.
        right = badge.left() - 8;
    }
    painter.setFont(font());
    painter.setPen(m_highlighted ? QuendaTheme::accent(scheme) : QuendaTheme::ink(scheme));
    // The title starts at x 36, right of the 17-pixel symbol drawn at x 10, and is elided on the
    // right when it exceeds the space left.
    const QRectF titleRect(36, 0, right - 36, height());
    painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(text(), Qt::ElideRight, int(titleRect.width())));
}

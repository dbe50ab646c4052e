/*
 * Paints note rows for NoteList from model roles: a rounded card, the kind badge, the question's
 * first line, the detail line and an ellipsis icon. `ellipsisRect` is shared with NoteList, so
 * clicks are tested against the same rectangle that is drawn. Every row is rowHeight tall, and its
 * bottom `gap` pixels are left blank as spacing.
 */
#include "app/ui/NoteRowDelegate.h"

#include "app/ui/Fonts.h"
#include "app/ui/Icons.h"
#include "app/ui/QuendaTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int gap = 10;
constexpr qreal badgeSize = 38;

QRectF cardRect(const QRect& rowRect) {
    // Drops the bottom gap and insets by half a pixel, so the 1-pixel border pen lands on pixel
    // centres.
    return QRectF(rowRect.adjusted(0, 0, 0, -gap)).adjusted(0.5, 0.5, -0.5, -0.5);
}

} // namespace

QRect NoteRowDelegate::ellipsisRect(const QRect& rowRect) {
    const int height = rowRect.height() - gap;
    // The ellipsis is a 30-pixel square 14 pixels from the right, centred in the card's height.
    // With rowHeight 74 the card is 64 high, so the square starts (64 − 30) / 2 = 17 pixels below
    // the row's top.
    return QRect(rowRect.right() - 14 - 30, rowRect.top() + (height - 30) / 2, 30, 30);
}

QSize NoteRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), rowHeight);
}

void NoteRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(option.palette);
    const qreal ratio = painter->device()->devicePixelRatioF();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Opacity applies to everything painted afterwards, dimming the whole paused row. The
    // save/restore pair keeps it from leaking into other rows.
    if (index.data(pausedRole).toBool())
        painter->setOpacity(0.55);

    const QRectF card = cardRect(option.rect);
    QPainterPath path;
    path.addRoundedRect(card, 14, 14);
    painter->fillPath(path, QuendaTheme::surface(scheme));
    // Hover or keyboard focus draws the border in the accent colour instead of the line colour.
    const bool emphasised = option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus);
    painter->setPen(QPen(emphasised ? QuendaTheme::accent(scheme) : QuendaTheme::line(scheme), 1));
    painter->drawPath(path);

    const QRectF badge(card.left() + 16, card.center().y() - badgeSize / 2, badgeSize, badgeSize);
    QPainterPath badgePath;
    badgePath.addRoundedRect(badge, 10, 10);
    painter->fillPath(badgePath, QuendaTheme::soft(scheme));
    painter->drawPixmap(badge.topLeft() + QPointF(10, 10),
                        Icons::pixmap(index.data(kindSymbolRole).toString(), QuendaTheme::accent(scheme), 18, ratio));

    const QRect ellipsis = ellipsisRect(option.rect);
    painter->drawPixmap(QPointF(ellipsis.left() + 6, ellipsis.top() + 6),
                        Icons::pixmap(QStringLiteral("ellipsis"), QuendaTheme::muted(scheme), 18, ratio));

    const qreal textLeft = badge.right() + 14;
    // The text spans from 14 pixels right of the badge to 12 pixels left of the ellipsis. Both
    // lines are elided to that width.
    const qreal textWidth = ellipsis.left() - 12 - textLeft;
    const QFont frontFont = Fonts::system(14, QFont::Medium);
    const QFont detailFont = Fonts::system(12);
    // A question may span lines; the row shows its first line.
    const QString front = index.data(Qt::DisplayRole).toString().section(QLatin1Char('\n'), 0, 0);
    painter->setFont(frontFont);
    painter->setPen(QuendaTheme::ink(scheme));
    painter->drawText(QRectF(textLeft, card.top() + 12, textWidth, 21), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(frontFont).elidedText(front, Qt::ElideRight, int(textWidth)));
    painter->setFont(detailFont);
    painter->setPen(QuendaTheme::muted(scheme));
    painter->drawText(
        QRectF(textLeft, card.top() + 34, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(detailFont).elidedText(index.data(detailRole).toString(), Qt::ElideRight, int(textWidth)));
    painter->restore();
}

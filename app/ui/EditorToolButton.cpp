/*
 * Draws one toolbar tool: a rounded square with a centred symbol, or, once it has menu text, a
 * wider shape with that text and a down chevron. The background tint shows the highlight first,
 * then press or hover, and a ring marks keyboard focus. The checked state stands for the
 * highlight: nextCheckState is empty so clicks never toggle it, and setHighlighted changes it only
 * on tools made checkable by setReflectsState.
 */
#include "app/ui/EditorToolButton.h"

#include "app/ui/ButtonKeys.h"
#include "app/ui/Fonts.h"
#include "app/ui/Icons.h"
#include "app/ui/QuendaTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int side = 28;
constexpr qreal symbolSize = 16;
constexpr qreal chevronSize = 11;
constexpr int textPadding = 9;
constexpr int chevronGap = 5;

} // namespace

EditorToolButton::EditorToolButton(const QString& symbol, const QString& name, const QString& detail, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol) {
    // E.g. name "Grassetto" with detail "Ctrl+B" gives "Grassetto · Ctrl+B".
    setToolTip(detail.isEmpty() ? name : name + QStringLiteral(" · ") + detail);
    setAccessibleName(name);
    if (!detail.isEmpty())
        setAccessibleDescription(detail);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setFont(Fonts::system(13, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void EditorToolButton::setReflectsState(bool reflects) {
    setCheckable(reflects);
}

// On a tool that does not reflect a state this does nothing, so such a tool never paints as
// highlighted.
void EditorToolButton::setHighlighted(bool highlighted) {
    if (isCheckable())
        setChecked(highlighted);
}

void EditorToolButton::setMenuText(const QString& text) {
    m_menuText = text;
    // The width in sizeHint depends on the text, so the layout is told to ask again.
    updateGeometry();
    update();
}

QSize EditorToolButton::sizeHint() const {
    if (m_menuText.isEmpty())
        return QSize(side, side);
    const int textWidth = QFontMetrics(font()).horizontalAdvance(m_menuText);
    // E.g. text 60 pixels wide gives 9 + 60 + 5 + 11 + 9 - 2 = 92; the right padding is 2
    // narrower, matching where paintEvent puts the chevron.
    return QSize(textPadding + textWidth + chevronGap + int(chevronSize) + textPadding - 2, side);
}

void EditorToolButton::keyPressEvent(QKeyEvent* event) {
    // Keys that clickOnReturn does not take, Space among them, go to the base button.
    if (!clickOnReturn(*this, *event))
        QAbstractButton::keyPressEvent(event);
}

void EditorToolButton::paintEvent(QPaintEvent*) {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    // The half-pixel inset keeps the antialiased edge on whole pixels.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, 8, 8);
    // Press and hover tint only an enabled tool; a highlighted tool keeps its highlight fill over
    // both.
    const bool active = isEnabled() && (isDown() || underMouse());
    if (isHighlighted())
        painter.fillPath(path, QuendaTheme::soft(scheme));
    else if (active)
        painter.fillPath(path, isDown() ? QuendaTheme::line(scheme) : QuendaTheme::background(scheme));
    if (hasFocus() && isEnabled()) {
        painter.setPen(QPen(QuendaTheme::accent(scheme), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
    }
    const QColor color = isHighlighted() ? QuendaTheme::accent(scheme) : QuendaTheme::ink(scheme);
    if (m_menuText.isEmpty()) {
        const QPointF origin((width() - symbolSize) / 2, (height() - symbolSize) / 2);
        painter.drawPixmap(origin, Icons::pixmap(m_symbol, color, symbolSize, devicePixelRatioF()));
        return;
    }
    painter.setPen(color);
    painter.setFont(font());
    const QRectF textArea(textPadding, 0, width() - textPadding, height());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, m_menuText);
    // The chevron ends 7 pixels from the right edge: in a 92-pixel tool it spans x = 74 to 85.
    const qreal chevronX = width() - textPadding + 2 - chevronSize;
    painter.drawPixmap(QPointF(chevronX, (height() - chevronSize) / 2),
                       Icons::pixmap(QStringLiteral("chevron.down"), QuendaTheme::muted(scheme), chevronSize,
                                     devicePixelRatioF(), Icons::Weight::semibold));
}

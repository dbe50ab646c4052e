/*
 * Draws the interface's push button in its primary, quiet or card style and sizes it from its
 * label and optional symbol. sizeHint and paintEvent use the same content width (text, plus symbol
 * and gap), so the centred content fits the hinted size. Padding depends on the style and affects
 * only the hint. Card buttons draw nothing; instead, each child widget is made transparent to the
 * mouse so that clicks reach the button.
 */
#include "app/ui/QuendaButton.h"

#include "app/ui/ButtonFeedback.h"
#include "app/ui/ButtonKeys.h"
#include "app/ui/Fonts.h"
#include "app/ui/Icons.h"
#include "app/ui/QuendaTheme.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal radius = 10;
constexpr qreal symbolSize = 14;
constexpr qreal symbolGap = 7;

QMargins padding(QuendaButton::Style style) {
    switch (style) {
    case QuendaButton::Style::primary:
        return QMargins(20, 12, 20, 12);
    case QuendaButton::Style::quiet:
        return QMargins(16, 11, 16, 11);
    case QuendaButton::Style::card:
        break;
    }
    // Card has no padding, and its size hint comes from the base class anyway.
    return QMargins();
}

} // namespace

QuendaButton::QuendaButton(Style style, const QString& text, QWidget* parent)
    : QAbstractButton(parent), m_style(style), m_feedback(ButtonFeedback::install(this)) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    // Focus from the keyboard only, so that the focus ring never follows a click.
    setFocusPolicy(Qt::TabFocus);
    if (style == Style::primary)
        setFont(Fonts::system(13, QFont::DemiBold));
    else if (style == Style::quiet)
        setFont(Fonts::system(13, QFont::Medium));
    setAccessibleName(text);
}

void QuendaButton::setSymbol(const QString& symbol) {
    m_symbol = symbol;
    updateGeometry();
    update();
}

void QuendaButton::setLiftOnHover(bool lift) {
    // Lift is passed on only for card buttons; for the other styles it is always switched off.
    m_feedback->setLiftOnHover(lift && m_style == Style::card);
}

QSize QuendaButton::sizeHint() const {
    if (m_style == Style::card)
        return QAbstractButton::sizeHint();
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text());
    // Example: a 60-point label with a symbol gives 60 + 14 + 7 = 81, plus 40 of primary padding,
    // 121 wide.
    if (!m_symbol.isEmpty())
        width += int(symbolSize + symbolGap);
    const QMargins margins = padding(m_style);
    return QSize(width + margins.left() + margins.right(), metrics.height() + margins.top() + margins.bottom());
}

void QuendaButton::keyPressEvent(QKeyEvent* event) {
    if (!clickOnReturn(*this, *event))
        QAbstractButton::keyPressEvent(event);
}

void QuendaButton::childEvent(QChildEvent* event) {
    // Every child added later goes through this event too, so widgets placed in a card at any time
    // let the mouse through.
    if (event->added() && event->child()->isWidgetType())
        static_cast<QWidget*>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
    QAbstractButton::childEvent(event);
}

void QuendaButton::paintEvent(QPaintEvent*) {
    if (m_style == Style::card)
        return;
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-point inset keeps the one-point outline on whole pixels.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, radius, radius);
    QColor fill, textColor;
    if (m_style == Style::primary) {
        fill = QuendaTheme::accent(scheme);
        // A pressed primary button fades its accent to 80%; the other styles switch to the line
        // colour instead.
        if (isDown())
            fill.setAlphaF(0.8f);
        textColor = QuendaTheme::onAccent(scheme);
    } else {
        fill = isDown() ? QuendaTheme::line(scheme) : QuendaTheme::surface(scheme);
        textColor = QuendaTheme::ink(scheme);
    }
    painter.fillPath(path, fill);
    if (m_style == Style::quiet) {
        painter.setPen(QPen(QuendaTheme::line(scheme), 1));
        painter.drawPath(path);
    }
    const QFontMetrics metrics(font());
    qreal contentWidth = metrics.horizontalAdvance(text());
    if (!m_symbol.isEmpty())
        contentWidth += symbolSize + symbolGap;
    // Symbol and text are centred as one block; the text rect then runs from x to the right edge,
    // aligned left.
    qreal x = (width() - contentWidth) / 2;
    if (!m_symbol.isEmpty()) {
        painter.drawPixmap(QPointF(x, (height() - symbolSize) / 2),
                           Icons::pixmap(m_symbol, textColor, symbolSize, devicePixelRatioF()));
        x += symbolSize + symbolGap;
    }
    painter.setPen(textColor);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

#include "app/ui/DeckCharacterButtons.h"

#include "app/ui/ButtonFeedback.h"
#include "app/ui/ControlAccessibility.h"
#include "app/ui/Icons.h"
#include "app/ui/QuendaTheme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int symbolSide = 43;
constexpr qreal symbolRadius = 11;
constexpr qreal glyphSize = 19;
constexpr qreal swatchDiameter = 23;
constexpr qreal ringWidth = 1.5;
constexpr qreal ringGap = 3;
// The swatch's square leaves room for the ring around the disc.
constexpr int swatchSide = 35;

// Shared set-up of both choices: a selectable item to accessibility, reached by Tab, with the feedback.
void setUpChoice(QAbstractButton* button, const QString& name, qreal ringRadius) {
    ControlAccessibility::setRole(button, QAccessible::ListItem);
    button->setCheckable(true);
    button->setAutoExclusive(false);
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(name);
    button->setToolTip(name);
    ButtonFeedback::install(button)->setFocusRingRadius(ringRadius);
}

// Return chooses as Space does.
bool activatedByReturn(QAbstractButton* button, QKeyEvent* event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!plain || (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter))
        return false;
    button->click();
    return true;
}

} // namespace

SymbolChoiceButton::SymbolChoiceButton(const QString& symbol, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol) {
    setUpChoice(this, QStringLiteral("Icona ") + symbol, symbolRadius);
    setFixedSize(sizeHint());
}

QSize SymbolChoiceButton::sizeHint() const {
    return QSize(symbolSide, symbolSide);
}

void SymbolChoiceButton::keyPressEvent(QKeyEvent* event) {
    if (!activatedByReturn(this, event))
        QAbstractButton::keyPressEvent(event);
}

void SymbolChoiceButton::paintEvent(QPaintEvent*) {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), symbolRadius, symbolRadius);
    const bool chosen = isChecked();
    painter.fillPath(path, chosen ? QuendaTheme::soft(scheme) : QuendaTheme::surface(scheme));
    painter.setPen(QPen(chosen ? QuendaTheme::accent(scheme) : QuendaTheme::line(scheme), 1));
    painter.drawPath(path);
    const QColor tint = chosen ? QuendaTheme::accent(scheme) : QuendaTheme::muted(scheme);
    painter.drawPixmap(QPointF((width() - glyphSize) / 2, (height() - glyphSize) / 2),
                       Icons::pixmap(m_symbol, tint, glyphSize, devicePixelRatioF(), Icons::Weight::medium));
}

ColorSwatchButton::ColorSwatchButton(const QString& colorHex, QWidget* parent)
    : QAbstractButton(parent), m_colorHex(colorHex) {
    setUpChoice(this, QStringLiteral("Colore ") + colorHex, swatchSide / 2.0);
    setFixedSize(sizeHint());
}

QSize ColorSwatchButton::sizeHint() const {
    return QSize(swatchSide, swatchSide);
}

void ColorSwatchButton::keyPressEvent(QKeyEvent* event) {
    if (!activatedByReturn(this, event))
        QAbstractButton::keyPressEvent(event);
}

void ColorSwatchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = QuendaTheme::colorFromHex(m_colorHex);
    const QPointF centre = QRectF(rect()).center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, swatchDiameter / 2, swatchDiameter / 2);
    if (isChecked()) {
        const qreal ring = swatchDiameter / 2 + ringGap + ringWidth / 2;
        painter.setPen(QPen(color, ringWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, ring, ring);
    }
}

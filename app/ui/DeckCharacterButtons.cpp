/*
 * Builds the deck editor's look choices. The shared base makes a checkable, tab-focused square
 * with a pointer cursor, an accessible name, a tooltip and the shared button feedback. The two
 * subclasses differ only in size, label prefix, focus-ring radius and painting. Symbol choices
 * draw a rounded tile with a tinted glyph, and colour swatches draw a disc with a ring while
 * checked. The empty nextCheckState means a click never flips the check, so painting just reads
 * whatever isChecked the editor has set.
 */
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

} // namespace

DeckLookChoice::DeckLookChoice(const QString& value, const QString& name, int side, qreal ringRadius, QWidget* parent)
    : QAbstractButton(parent), m_value(value), m_side(side) {
    ControlAccessibility::setRole(this, QAccessible::ListItem);
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(name);
    setToolTip(name);
    ButtonFeedback::install(this)->setFocusRingRadius(ringRadius);
    // The square comes from sizeHint, so m_side must already be set, which the initialiser list
    // ensures. Fixing the size stops layouts from stretching the choices.
    setFixedSize(sizeHint());
}

QSize DeckLookChoice::sizeHint() const {
    return QSize(m_side, m_side);
}

void DeckLookChoice::keyPressEvent(QKeyEvent* event) {
    // Return chooses as Space does.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // click() takes the same path as a mouse click and emits clicked. The check still does not
        // toggle, since nextCheckState does nothing.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

SymbolChoiceButton::SymbolChoiceButton(const QString& symbol, QWidget* parent)
    : DeckLookChoice(symbol, QStringLiteral("Icona ") + symbol, symbolSide, symbolRadius, parent) {}

void SymbolChoiceButton::paintEvent(QPaintEvent*) {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The path is inset by half a pixel so the 1-point outline lies wholly inside the widget
    // instead of being clipped at its edges.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), symbolRadius, symbolRadius);
    const bool chosen = isChecked();
    painter.fillPath(path, chosen ? QuendaTheme::soft(scheme) : QuendaTheme::surface(scheme));
    painter.setPen(QPen(chosen ? QuendaTheme::accent(scheme) : QuendaTheme::line(scheme), 1));
    painter.drawPath(path);
    const QColor tint = chosen ? QuendaTheme::accent(scheme) : QuendaTheme::muted(scheme);
    // The glyph is centred: on the 43-point tile a 19-point glyph starts at (43 − 19) / 2 = 12 on
    // both axes. The device pixel ratio is passed so the pixmap can match the screen's density.
    painter.drawPixmap(QPointF((width() - glyphSize) / 2, (height() - glyphSize) / 2),
                       Icons::pixmap(value(), tint, glyphSize, devicePixelRatioF(), Icons::Weight::medium));
}

ColorSwatchButton::ColorSwatchButton(const QString& colorHex, QWidget* parent)
    : DeckLookChoice(colorHex, QStringLiteral("Colore ") + colorHex, swatchSide, swatchSide / 2.0, parent) {}

void ColorSwatchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = QuendaTheme::colorFromHex(value());
    const QPointF centre = QRectF(rect()).center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, swatchDiameter / 2, swatchDiameter / 2);
    if (isChecked()) {
        // The pen is centred on the radius, so the ring is 11.5 + 3 + 0.75 = 15.25. Its outer edge
        // is then at 16, a 32-point circle inside the 35-point square.
        const qreal ring = swatchDiameter / 2 + ringGap + ringWidth / 2;
        painter.setPen(QPen(color, ringWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, ring, ring);
    }
}

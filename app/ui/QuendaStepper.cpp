/*
 * Implements a titled whole-number stepper laid out in one row: a title, a minus button, a centred
 * value label reading "N carte", and a plus button. Both buttons and the Up/Down keys go through
 * adjust, which does nothing while disabled and otherwise passes steppedTowardsRange's result to
 * setValue. setValue returns when the value is unchanged; otherwise it calls refresh and emits
 * valueChanged. refresh rewrites the value text, enables each button by comparing the value with
 * its bound, and copies the value into both buttons' accessible value. PreferenceAdjustmentButton
 * paints each button itself and ignores Up/Down, so those keys pass on to the stepper.
 */
#include "app/ui/QuendaStepper.h"

#include "app/ui/ControlAccessibility.h"
#include "app/ui/Fonts.h"
#include "app/ui/Icons.h"
#include "app/ui/QuendaTheme.h"
#include "app/ui/RangeStep.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int buttonSize = 30;
constexpr qreal symbolSize = 12;

// The title is lowered with Italian casing so that it reads as part of the sentences "Diminuisci
// …" and "Aumenta …".
QString lowerCase(const QString& text) {
    return QLocale(QLocale::Italian, QLocale::Italy).toLower(text);
}

} // namespace

// The button is fixed at its 30 × 30 hint and takes focus only from Tab.
PreferenceAdjustmentButton::PreferenceAdjustmentButton(const QString& symbol, const QString& title, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol) {
    ControlAccessibility::setRole(this, QAccessible::Button);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setToolTip(title);
    setFixedSize(sizeHint());
}

void PreferenceAdjustmentButton::keyPressEvent(QKeyEvent* event) {
    // The stepper takes the up and down arrows.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
        event->ignore();
    else
        QAbstractButton::keyPressEvent(event);
}

// Only stored and announced; nothing repaints, because the value is not drawn on the button.
void PreferenceAdjustmentButton::setValue(int value) {
    m_value = value;
    ControlAccessibility::setValue(this, QString::number(value));
}

QSize PreferenceAdjustmentButton::sizeHint() const {
    return QSize(buttonSize, buttonSize);
}

void PreferenceAdjustmentButton::enterEvent(QEnterEvent* event) {
    update();
    QAbstractButton::enterEvent(event);
}

void PreferenceAdjustmentButton::leaveEvent(QEvent* event) {
    update();
    QAbstractButton::leaveEvent(event);
}

// The frame is inset one pixel so the 2-pixel focus outline is not clipped. The soft fill shows
// while the button is hovered (and enabled) or pressed. A disabled button draws its symbol in the
// muted colour at 40 %.
void PreferenceAdjustmentButton::paintEvent(QPaintEvent*) {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(frame, 8, 8);
    const bool hovered = underMouse() && isEnabled();
    painter.fillPath(path, hovered || isDown() ? QuendaTheme::soft(scheme) : QuendaTheme::surface(scheme));
    if (hasFocus()) {
        painter.setPen(QPen(QuendaTheme::accent(scheme), 2));
        painter.drawPath(path);
    }
    QColor ink = QuendaTheme::accent(scheme);
    if (!isEnabled()) {
        ink = QuendaTheme::muted(scheme);
        ink.setAlphaF(0.4f);
    }
    const QPixmap symbol = Icons::pixmap(m_symbol, ink, symbolSize, devicePixelRatioF(), Icons::Weight::semibold);
    painter.drawPixmap(QPointF((width() - symbolSize) / 2, (height() - symbolSize) / 2), symbol);
}

// The value starts at the minimum, so refresh at the end disables the minus button at once. The
// stepper and both buttons each take Tab focus.
QuendaStepper::QuendaStepper(const QString& title, int minimum, int maximum, int step, QWidget* parent)
    : QWidget(parent), m_title(title), m_minimum(minimum), m_maximum(maximum), m_step(step), m_value(minimum),
      m_decrease(new PreferenceAdjustmentButton(QStringLiteral("minus"),
                                                QStringLiteral("Diminuisci ") + lowerCase(title), this)),
      m_valueLabel(new QLabel(this)),
      m_increase(
          new PreferenceAdjustmentButton(QStringLiteral("plus"), QStringLiteral("Aumenta ") + lowerCase(title), this)) {
    ControlAccessibility::setRole(this, QAccessible::Grouping);
    setFocusPolicy(Qt::TabFocus);
    auto* row = new QHBoxLayout(this);
    // Room for the focus ring around the buttons.
    row->setContentsMargins(0, 3, 3, 3);
    row->setSpacing(8);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setFont(Fonts::system(13));
    row->addWidget(titleLabel, 1);
    row->addWidget(m_decrease);
    m_valueLabel->setFont(Fonts::system(13, QFont::Medium));
    m_valueLabel->setAlignment(Qt::AlignCenter);
    m_valueLabel->setMinimumWidth(42);
    row->addWidget(m_valueLabel);
    row->addWidget(m_increase);
    // Both lambdas read m_step when clicked, and adjust skips the change while the stepper is
    // disabled.
    connect(m_decrease, &QAbstractButton::clicked, this, [this] { adjust(-m_step); });
    connect(m_increase, &QAbstractButton::clicked, this, [this] { adjust(m_step); });
    setAccessibleName(title);
    refresh();
}

// No clamping: refresh only disables the button whose bound the value has reached or passed.
void QuendaStepper::setValue(int value) {
    if (value == m_value)
        return;
    m_value = value;
    refresh();
    emit valueChanged(value);
}

void QuendaStepper::adjust(int delta) {
    if (isEnabled())
        setValue(steppedTowardsRange(m_value, delta, m_minimum, m_maximum));
}

void QuendaStepper::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up)
        adjust(m_step);
    else if (event->key() == Qt::Key_Down)
        adjust(-m_step);
    else
        QWidget::keyPressEvent(event);
}

// This draws only the focus ring; the labels and buttons paint themselves. The united rectangle of
// the two buttons also spans the value label between them. It is enlarged by 3 pixels into the
// top, bottom and right margins the layout reserves; the title sits on the left, so no left margin
// is needed.
void QuendaStepper::paintEvent(QPaintEvent*) {
    if (!hasFocus())
        return;
    // The focus ring surrounds the buttons and the value they change.
    const QRect around = m_decrease->geometry().united(m_increase->geometry()).adjusted(-3, -3, 3, 3);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QuendaTheme::accent(QuendaTheme::scheme(palette())), 2));
    painter.drawRoundedRect(QRectF(around).adjusted(1, 1, -1, -1), 10, 10);
}

void QuendaStepper::refresh() {
    m_valueLabel->setText(QStringLiteral("%1 carte").arg(m_value));
    // Example with range 1–20: at 1 the minus button is disabled and the plus button enabled; at
    // 25 the plus button is disabled and the minus button enabled.
    m_decrease->setEnabled(m_value > m_minimum);
    m_increase->setEnabled(m_value < m_maximum);
    m_decrease->setValue(m_value);
    m_increase->setValue(m_value);
}

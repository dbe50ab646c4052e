#include "app/ui/QuendaStepper.h"

#include "app/ui/ControlAccessibility.h"
#include "app/ui/Fonts.h"
#include "app/ui/Icons.h"
#include "app/ui/QuendaTheme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int buttonSize = 30;
constexpr qreal symbolSize = 12;

QString lowerCase(const QString& text) {
    return QLocale(QLocale::Italian, QLocale::Italy).toLower(text);
}

} // namespace

PreferenceAdjustmentButton::PreferenceAdjustmentButton(const QString& symbol, const QString& title, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setToolTip(title);
    setFixedSize(sizeHint());
    ControlAccessibility::setRole(this, QAccessible::Button);
}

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
    const QPixmap symbol = Icons::pixmap(m_symbol, ink, symbolSize, devicePixelRatioF());
    painter.drawPixmap(QPointF((width() - symbolSize) / 2, (height() - symbolSize) / 2), symbol);
}

QuendaStepper::QuendaStepper(const QString& title, int minimum, int maximum, int step, QWidget* parent)
    : QWidget(parent), m_title(title), m_minimum(minimum), m_maximum(maximum), m_step(step), m_value(minimum),
      m_decrease(new PreferenceAdjustmentButton(QStringLiteral("minus"),
                                                QStringLiteral("Diminuisci ") + lowerCase(title), this)),
      m_valueLabel(new QLabel(this)),
      m_increase(new PreferenceAdjustmentButton(QStringLiteral("plus"), QStringLiteral("Aumenta ") + lowerCase(title),
                                                this)) {
    setFocusPolicy(Qt::TabFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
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
    connect(m_decrease, &QAbstractButton::clicked, this, [this] { adjust(-m_step); });
    connect(m_increase, &QAbstractButton::clicked, this, [this] { adjust(m_step); });
    setAccessibleName(title);
    ControlAccessibility::setRole(this, QAccessible::Grouping);
    refresh();
}

void QuendaStepper::setValue(int value) {
    if (value == m_value)
        return;
    m_value = value;
    refresh();
    emit valueChanged(value);
}

void QuendaStepper::adjust(int delta) {
    if (!isEnabled())
        return;
    if (delta > 0 && m_value < m_maximum)
        setValue(std::min(m_maximum, m_value + delta));
    else if (delta < 0 && m_value > m_minimum)
        setValue(std::max(m_minimum, m_value + delta));
}

void QuendaStepper::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up)
        adjust(m_step);
    else if (event->key() == Qt::Key_Down)
        adjust(-m_step);
    else
        QWidget::keyPressEvent(event);
}

void QuendaStepper::refresh() {
    m_valueLabel->setText(QStringLiteral("%1 carte").arg(m_value));
    m_decrease->setEnabled(m_value > m_minimum);
    m_increase->setEnabled(m_value < m_maximum);
    m_decrease->setValue(m_value);
    m_increase->setValue(m_value);
}

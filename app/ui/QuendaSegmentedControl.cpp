/*
 * Builds a titled group of mutually exclusive options. Each option is a private OptionButton that
 * stays a radio button for accessibility but paints its own rounded card, symbol, title, optional
 * detail line and fading check mark. The control owns the selection: a click calls setSelection,
 * which stores the value, pushes the checked state into every button through showSelected, and
 * emits selectionChanged only when the value differs. Arrow keys on a focused button call back
 * into moveSelection, which selects a neighbour and moves the focus to it. setOrientation switches
 * the box between row and column, and the buttons resize because their padding depends on it.
 */
#include "app/ui/QuendaSegmentedControl.h"

#include "app/ui/ControlAccessibility.h"
#include "app/ui/Fonts.h"
#include "app/ui/Icons.h"
#include "app/ui/QuendaTheme.h"
#include "app/ui/Transition.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Corner radius of each option's card.
constexpr qreal radius = 11;
// Left and right padding of a card, used in the same way by sizeHint and paintEvent.
constexpr int horizontalPadding = 12;
constexpr qreal symbolSize = 15;
constexpr qreal checkSize = 12;
constexpr int lineGap = 2;

// One option: a radio button to accessibility, drawn in the theme.
class OptionButton : public QRadioButton {
public:
    // Tab focus only, so a click selects an option without taking the keyboard focus. m_check is
    // driven towards 1 or 0 by showSelected, and paintEvent reads it as the check mark's
    // visibility.
    OptionButton(QuendaSegmentedControl* control, const QuendaSelectionOption& option, bool selected)
        : QRadioButton(control), m_control(control), m_option(option), m_check(this, 140, selected ? 1 : 0) {
        setChecked(selected);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(option.title);
        setAccessibleDescription(option.detail);
        setFont(Fonts::system(13, QFont::Medium));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void showSelected(bool selected) {
        // Qt refuses to clear the checked button of an exclusive set; no option is selected when the
        // selection names none.
        setAutoExclusive(false);
        setChecked(selected);
        setAutoExclusive(true);
        // The checked flag is already final here. Painting takes the colours from isChecked, and
        // only the check mark follows m_check's animation.
        m_check.run(selected ? 1 : 0);
    }

    // The width holds the symbol, a 7-pixel gap, the full title, an 8-pixel gap and the check.
    // With a 60-pixel title that is 15 + 7 + 60 + 8 + 12 = 102, plus 24 of padding, so 126. A
    // detail line starts at the left padding and may widen the button; it also adds the line gap
    // and its own height to the height.
    QSize sizeHint() const override {
        const QFontMetrics title(font());
        int width = int(symbolSize) + 7 + title.horizontalAdvance(m_option.title) + 8 + int(checkSize);
        int height = title.height() + 2 * verticalPadding();
        if (!m_option.detail.isEmpty()) {
            const QFontMetrics detail(Fonts::system(10));
            width = std::max(width, detail.horizontalAdvance(m_option.detail) + int(checkSize) + 8);
            height += lineGap + detail.height();
        }
        return QSize(width + 2 * horizontalPadding, height);
    }
    // The layout never shrinks a button below its full text, though paintEvent still elides the
    // text if it is squeezed.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The whole rectangle, rounded corners included, counts as a hit, rather than the areas the
    // style gives the indicator and label.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

    // A move that moveSelection carries out accepts the key. An arrow it refuses, and Up or Down
    // in a row, are ignored so that the parent sees them and QRadioButton's own arrow handling
    // never runs. Other keys, such as Space, go to QRadioButton.
    void keyPressEvent(QKeyEvent* event) override {
        // Options stacked in a column also answer the up and down arrows.
        const bool vertical = m_control->orientation() == Qt::Vertical;
        const int key = event->key();
        const int offset = key == Qt::Key_Left || (vertical && key == Qt::Key_Up)      ? -1
                           : key == Qt::Key_Right || (vertical && key == Qt::Key_Down) ? 1
                                                                                       : 0;
        if (offset != 0 && m_control->moveSelection(m_option.value, offset))
            event->accept();
        else if (offset == 0 && key != Qt::Key_Up && key != Qt::Key_Down)
            QRadioButton::keyPressEvent(event);
        else
            event->ignore();
    }

    void enterEvent(QEnterEvent* event) override {
        update();
        QRadioButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        update();
        QRadioButton::leaveEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
        const bool selected = isChecked();
        const bool focused = hasFocus();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.5);

        // A focused card gets a 2-pixel border. The frame is inset by half the pen, so the stroke
        // is not clipped at the widget's edge.
        const qreal lineWidth = focused ? 2 : 1;
        const QRectF frame = QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
        QPainterPath path;
        path.addRoundedRect(frame, radius, radius);
        painter.fillPath(path, selected ? QuendaTheme::soft(scheme) : QuendaTheme::surface(scheme));
        QColor outline = QuendaTheme::line(scheme);
        // Outline priority: full accent when focused, then 45 % accent when selected, then
        // half-strength muted while hovered and enabled, and otherwise the line colour.
        if (selected || focused) {
            outline = QuendaTheme::accent(scheme);
            outline.setAlphaF(focused ? 1.0f : 0.45f);
        } else if (underMouse() && isEnabled()) {
            outline = QuendaTheme::muted(scheme);
            outline.setAlphaF(0.5f);
        }
        painter.setPen(QPen(outline, lineWidth));
        painter.drawPath(path);

        const QColor ink = selected ? QuendaTheme::accent(scheme) : QuendaTheme::ink(scheme);
        const QFontMetricsF title(font());
        const qreal top = verticalPadding();
        qreal x = horizontalPadding;
        painter.drawPixmap(QPointF(x, top + (title.height() - symbolSize) / 2),
                           Icons::pixmap(m_option.symbol, ink, symbolSize, devicePixelRatioF()));
        x += symbolSize + 7;
        // The check mark has its own column at the right. The title and the detail are elided to
        // stop 8 pixels before it.
        const qreal checkLeft = width() - horizontalPadding - checkSize;
        painter.setFont(font());
        painter.setPen(ink);
        painter.drawText(QRectF(x, top, checkLeft - 8 - x, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         title.elidedText(m_option.title, Qt::ElideRight, checkLeft - 8 - x));
        // The detail is a second line starting at the left padding, under the symbol as well as
        // the title.
        if (!m_option.detail.isEmpty()) {
            const QFont detailFont = Fonts::system(10);
            const QFontMetricsF detail(detailFont);
            painter.setFont(detailFont);
            painter.setPen(QuendaTheme::muted(scheme));
            const qreal left = horizontalPadding;
            painter.drawText(QRectF(left, top + title.height() + lineGap, checkLeft - 8 - left, detail.height()),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             detail.elidedText(m_option.detail, Qt::ElideRight, checkLeft - 8 - left));
        }

        // The check mark grows from 80 % as it fades in.
        const qreal shown = m_check.value();
        // Example: at shown = 0.5 the mark is 12 × 0.9 = 10.8 pixels, centred in its 12-pixel
        // column, at half the painter's opacity.
        if (shown > 0) {
            const qreal size = checkSize * (0.8 + 0.2 * shown);
            painter.save();
            painter.setOpacity(painter.opacity() * shown);
            painter.drawPixmap(
                QPointF(checkLeft + (checkSize - size) / 2, top + (title.height() - size) / 2),
                Icons::pixmap(QStringLiteral("checkmark"), QuendaTheme::accent(scheme), size, devicePixelRatioF()));
            painter.restore();
        }
    }

private:
    // Options stacked in a column sit closer, which keeps the column short.
    int verticalPadding() const {
        if (m_control->orientation() == Qt::Vertical)
            return 8;
        return m_option.detail.isEmpty() ? 12 : 13;
    }

    QuendaSegmentedControl* m_control;
    QuendaSelectionOption m_option;
    Transition m_check;
};

} // namespace

// Every button starts unselected, and nothing is selected until setSelection is called. The row is
// a plain QBoxLayout, kept in m_row, so that setOrientation can change its direction later.
QuendaSegmentedControl::QuendaSegmentedControl(const QString& title, const QList<QuendaSelectionOption>& options,
                                               QWidget* parent)
    : QWidget(parent), m_title(title), m_options(options), m_titleLabel(new QLabel(title, this)) {
    ControlAccessibility::setRole(this, QAccessible::Grouping);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_titleLabel->setFont(Fonts::system(12, QFont::Medium));
    column->addWidget(m_titleLabel);
    auto* row = new QBoxLayout(QBoxLayout::LeftToRight);
    row->setSpacing(8);
    m_row = row;
    for (const QuendaSelectionOption& option : options) {
        auto* button = new OptionButton(this, option, false);
        // The lambda copies the option's value, so a click selects by value; an equal value on
        // another option would select that one too.
        connect(button, &QAbstractButton::clicked, this, [this, value = option.value] { setSelection(value); });
        row->addWidget(button);
        m_buttons.append(button);
    }
    column->addLayout(row);
    // Tabbing into the control lands on the first option.
    if (!m_buttons.isEmpty())
        setFocusProxy(m_buttons.first());
    setAccessibleName(title);
}

// Each button's sizeHint depends on the orientation through its vertical padding, so
// updateGeometry makes the layout ask again.
void QuendaSegmentedControl::setOrientation(Qt::Orientation orientation) {
    m_orientation = orientation;
    m_row->setDirection(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    for (QAbstractButton* button : m_buttons)
        button->updateGeometry();
}

// The buttons are updated even when the value is unchanged. A value that matches no option leaves
// every button unchecked. m_buttons and m_options were filled in the same order, so index i pairs
// a button with its option.
void QuendaSegmentedControl::setSelection(const QVariant& value) {
    const bool changed = value != m_selection;
    m_selection = value;
    for (int i = 0; i < m_options.size(); ++i)
        static_cast<OptionButton*>(m_buttons[i])->showSelected(m_options[i].value == value);
    if (changed)
        emit selectionChanged(value);
}

// The first option whose value matches is the starting point. With three options, moving +1 from
// index 2 clamps to 2: the selection stays, no signal fires, and the call still returns true. That
// is why the key counts as handled at either end.
bool QuendaSegmentedControl::moveSelection(const QVariant& value, int offset) {
    if (!isEnabled())
        return false;
    int index = -1;
    for (int i = 0; i < m_options.size() && index < 0; ++i)
        if (m_options[i].value == value)
            index = i;
    if (index < 0)
        return false;
    const int target = std::clamp(index + offset, 0, int(m_options.size()) - 1);
    setSelection(m_options[target].value);
    // The focus follows the selection, so the next arrow starts from the newly selected option.
    m_buttons[target]->setFocus(Qt::TabFocusReason);
    return true;
}

// QList::value returns null for an index out of range.
QAbstractButton* QuendaSegmentedControl::optionButton(int index) const {
    return m_buttons.value(index);
}

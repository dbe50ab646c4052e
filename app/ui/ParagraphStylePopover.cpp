/*
 * Shows the three paragraph styles as a popup list, one row per style. Each row previews its style
 * in its own font and carries a check mark when it is the current style. The constructor makes one
 * StyleRow per entry of styles and stores them in m_rows in that same order; popUp relies on that
 * order to find the current row by index. A click on a row emits styleChosen and closes the popup.
 * Keys reaching the popup move the focus with the arrows or close it on Escape.
 */
#include "app/ui/ParagraphStylePopover.h"

#include "app/ui/ButtonKeys.h"
#include "app/ui/ControlAccessibility.h"
#include "app/ui/Fonts.h"
#include "app/ui/Icons.h"
#include "app/ui/PopupFrame.h"
#include "app/ui/QuendaTheme.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <array>

namespace {

constexpr int popoverWidth = 180;
constexpr int rowHeight = 34;
constexpr qreal checkSize = 14;
// This order fixes the order of the rows and of m_rows, and popUp matches them index by index.
constexpr std::array styles{RichTextStyle::body, RichTextStyle::heading, RichTextStyle::caption};

// One style: its name in a font of its own size, so the list previews what it does.
class StyleRow : public QAbstractButton {
public:
    StyleRow(RichTextStyle style, bool current, QWidget* parent) : QAbstractButton(parent) {
        ControlAccessibility::setRole(this, QAccessible::ListItem);
        setText(paragraphStyleName(style));
        setAccessibleName(text());
        setCheckable(true);
        setChecked(current);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(rowHeight);
        // Heading is 15 semibold, caption 11.5 and body 13, so each row previews its style's size.
        const qreal size = style == RichTextStyle::heading ? 15 : style == RichTextStyle::caption ? 11.5 : 13;
        setFont(Fonts::system(size, style == RichTextStyle::heading ? QFont::DemiBold : QFont::Normal));
    }

protected:
    // Left empty so a click never toggles the check; the checked state stays as set at
    // construction, marking the current style.
    void nextCheckState() override {}

    void keyPressEvent(QKeyEvent* event) override {
        // Return clicks the row through clickOnReturn; any other key goes to the base button.
        if (!clickOnReturn(*this, *event))
            QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The focused or hovered row is highlighted, so keyboard navigation shows which row Return
        // will choose.
        if (hasFocus() || underMouse()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 8, 8);
            painter.fillPath(path, QuendaTheme::soft(scheme));
        }
        painter.setPen(QuendaTheme::ink(scheme));
        // Inset 12 on the left, with room kept for the check on the right: in the 168-point-wide
        // row (180 minus 6 + 6 margins) the text box is 168 − 24 − 14 = 130 wide.
        painter.drawText(QRectF(12, 0, width() - 24 - checkSize, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        // The check sits 10 from the right edge and is centred: at height 34 its top is (34 − 14)
        // / 2 = 10.
        if (isChecked())
            painter.drawPixmap(QPointF(width() - 10 - checkSize, (height() - checkSize) / 2),
                               Icons::pixmap(QStringLiteral("checkmark"), QuendaTheme::accent(scheme), checkSize,
                                             devicePixelRatioF(), Icons::Weight::semibold));
    }
};

} // namespace

// Body, and any value not matched by a case, falls through to "Testo".
QString paragraphStyleName(RichTextStyle style) {
    switch (style) {
    case RichTextStyle::heading:
        return QStringLiteral("Titolo");
    case RichTextStyle::caption:
        return QStringLiteral("Nota");
    case RichTextStyle::body:
        break;
    }
    return QStringLiteral("Testo");
}

ParagraphStylePopover::ParagraphStylePopover(RichTextStyle current, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_current(current) {
    // The popup deletes itself once closed, so a pointer to it must not be used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(QStringLiteral("Stile del paragrafo"));
    setFixedWidth(popoverWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(2);
    for (const RichTextStyle style : styles) {
        auto* row = new StyleRow(style, style == current, this);
        // The style is captured by value, so each row's handler emits its own style.
        connect(row, &QAbstractButton::clicked, this, [this, style] {
            emit styleChosen(style);
            close();
        });
        column->addWidget(row);
        m_rows.append(row);
    }
}

void ParagraphStylePopover::popUp(QWidget* anchor) {
    adjustSize();
    move(popupPosition(*anchor, *this, 4));
    show();
    // Focus is set after show so that it lands in the visible popup; only the row whose style
    // equals m_current gets it.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (styles[size_t(i)] == m_current)
            m_rows[i]->setFocus(Qt::PopupFocusReason);
}

void ParagraphStylePopover::moveFocus(int delta) {
    const qsizetype from = m_rows.indexOf(qobject_cast<QAbstractButton*>(focusWidget()));
    // With no row focused, indexOf gives −1 and focus goes to the first row; otherwise the step is
    // clamped, so Up on the first row or Down on the last stays put.
    const qsizetype to = std::clamp<qsizetype>(from < 0 ? 0 : from + delta, 0, m_rows.size() - 1);
    m_rows[to]->setFocus(Qt::TabFocusReason);
}

void ParagraphStylePopover::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        break;
    case Qt::Key_Down:
        moveFocus(1);
        break;
    case Qt::Key_Up:
        moveFocus(-1);
        break;
    default:
        QFrame::keyPressEvent(event);
    }
}

void ParagraphStylePopover::paintEvent(QPaintEvent*) {
    paintPopupFrame(*this);
}

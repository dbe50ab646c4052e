/*
 * Two tab buttons, front and back, with a muted hint on the right. Each tab paints its title, a
 * dot that is filled while its side has text, and an underline when it is active or focused.
 * Clicking a tab only emits `sideRequested`; the checked state changes only through `setActive`,
 * so the owning editor decides which side is shown. Titles and fill state are pushed in by the
 * owner through `setTitle` and `setFilled`.
 */
#include "app/ui/NoteSideTabs.h"

#include "app/ui/ControlAccessibility.h"
#include "app/ui/Fonts.h"
#include "app/ui/QuendaTheme.h"
#include "app/ui/ThemedLabel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kDot = 6;
constexpr int kDotGap = 7;

class SideTab : public QAbstractButton {
public:
    // Reported to assistive technology as a page tab.
    explicit SideTab(QWidget* parent) : QAbstractButton(parent) {
        ControlAccessibility::setRole(this, QAccessible::PageTab);
        // Checked marks the active side; both tabs stay in the Tab order, and only the editor decides
        // which one is checked.
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFont(Fonts::system(13, QFont::DemiBold));
    }

    void setTitle(const QString& title) {
        setText(title);
        setAccessibleName(title);
        // The size hint depends on the title's width, so layouts are told to recompute.
        updateGeometry();
    }

    void setFilled(bool filled) {
        // Skips the repaint and the accessibility update when nothing changed.
        if (m_filled == filled)
            return;
        m_filled = filled;
        setAccessibleDescription(filled ? QStringLiteral("Contiene testo") : QStringLiteral("Vuoto"));
        update();
    }

    QSize sizeHint() const override {
        // Title width plus the dot, its gap and 4 pixels of slack; 34 pixels high, of which the
        // bottom 4 hold the underline.
        return {QFontMetrics(font()).horizontalAdvance(text()) + kDot + kDotGap + 4, 34};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = isChecked() ? QuendaTheme::ink(scheme) : QuendaTheme::muted(scheme);
        // Leaves room on the right for the dot and at the bottom for the underline.
        const QRect textRect = rect().adjusted(0, 0, -(kDot + kDotGap), -4);
        painter.setPen(ink);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
        // The dot: filled in the accent colour when the side has text, an outline while it is empty.
        const QRectF dot(width() - kDot - 1, textRect.center().y() - kDot / 2.0 + 1, kDot, kDot);
        if (m_filled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QuendaTheme::accent(scheme));
        } else {
            painter.setPen(QPen(QuendaTheme::line(scheme), 1.2));
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawEllipse(dot);
        if (isChecked() || hasFocus()) {
            QPainterPath bar;
            bar.addRoundedRect(QRectF(0, height() - 3, width(), 3), 1.5, 1.5);
            QColor color = QuendaTheme::accent(scheme);
            // A focused but inactive tab shows a fainter bar at 45% alpha.
            if (!isChecked())
                color.setAlphaF(0.45);
            painter.fillPath(bar, color);
        }
    }

    // Left empty so a click does not toggle the check; the tab only emits `clicked`.
    void nextCheckState() override {}

    // Tells assistive technology that the selected state changed whenever `setChecked` changes it.
    void checkStateSet() override {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }

private:
    bool m_filled = false;
};

SideTab* tabOf(QAbstractButton* button) {
    // The cast is valid only because both buttons that `tab` returns are created as SideTab.
    return static_cast<SideTab*>(button);
}

} // namespace

NoteSideTabs::NoteSideTabs(QWidget* parent)
    : QWidget(parent), m_front(new SideTab(this)), m_back(new SideTab(this)),
      m_hint(new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(11), {}, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(22);
    layout->addWidget(m_front);
    layout->addWidget(m_back);
    layout->addStretch(1);
    layout->addWidget(m_hint);
    m_hint->setWordWrap(false);
    // Front starts as the checked tab until `setActive` says otherwise.
    m_front->setChecked(true);
    connect(m_front, &QAbstractButton::clicked, this, [this] { emit sideRequested(EditorSide::front); });
    connect(m_back, &QAbstractButton::clicked, this, [this] { emit sideRequested(EditorSide::back); });
}

QAbstractButton* NoteSideTabs::tab(EditorSide side) const {
    return side == EditorSide::front ? m_front : m_back;
}

void NoteSideTabs::setTitle(EditorSide side, const QString& title) {
    tabOf(tab(side))->setTitle(title);
}

void NoteSideTabs::setFilled(EditorSide side, bool filled) {
    tabOf(tab(side))->setFilled(filled);
}

void NoteSideTabs::setActive(EditorSide side) {
    // Both tabs are set explicitly because they share no exclusive button group, so exactly one
    // ends up checked.
    m_front->setChecked(side == EditorSide::front);
    m_back->setChecked(side == EditorSide::back);
}

void NoteSideTabs::setHint(const QString& hint) {
    m_hint->setText(hint);
}

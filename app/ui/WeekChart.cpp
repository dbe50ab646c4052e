/*
 * Paints a day-by-day bar chart. setDays stores the list, rebuilds the accessible description and
 * repaints. plotRect reserves a left column as wide as the widest scale label plus a gap, and a
 * strip below for the weekday names. barRect scales each day's count against
 * ActivityFigures::scaleMaximum inside that area. paintEvent draws the scale rules with their
 * labels, then each bar and its weekday. All geometry is recomputed from the current widget size
 * on every call, so nothing goes stale on resize.
 */
#include "app/ui/WeekChart.h"

#include "app/ui/Fonts.h"
#include "app/ui/QuendaTheme.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace {

// Share of each day's slot that the bar fills, with the rest split evenly on both sides: a
// 60-pixel slot gives a 27-pixel bar starting 16.5 pixels in.
constexpr qreal barShare = 0.45;
constexpr qreal barRadius = 5;
constexpr qreal labelGap = 8;

QFont axisFont() {
    return Fonts::system(11);
}

QLocale italian() {
    return QLocale(QLocale::Italian, QLocale::Italy);
}

// QDate::dayOfWeek runs from 1 for Monday to 7 for Sunday, which is the numbering QLocale::dayName
// expects.
QString weekdayName(const QDate& date) {
    return italian().dayName(date.dayOfWeek(), QLocale::ShortFormat);
}

} // namespace

WeekChart::WeekChart(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(220);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Ripassi"));
}

void WeekChart::setDays(const QList<ActivityDay>& days) {
    // An unchanged list returns early, skipping both the description rebuild and the repaint.
    if (days == m_days)
        return;
    m_days = days;
    QStringList description;
    for (const ActivityDay& day : m_days)
        description.append(
            QStringLiteral("Giorno %1 %2, Ripassi %3").arg(weekdayName(day.date)).arg(day.date.day()).arg(day.count));
    setAccessibleDescription(description.join(QStringLiteral("; ")));
    update();
}

QSize WeekChart::sizeHint() const {
    return {480, 220};
}

qreal WeekChart::scaleWidth() const {
    const QFontMetricsF metrics(axisFont());
    qreal widest = 0;
    for (qsizetype mark : ActivityFigures::scaleMarks(ActivityFigures::scaleMaximum(m_days)))
        widest = std::max(widest, metrics.horizontalAdvance(QString::number(mark)));
    return widest + labelGap;
}

QRectF WeekChart::plotRect() const {
    const QFontMetricsF metrics(axisFont());
    // Half a line above leaves room for the top mark's label, centred on its rule.
    const qreal top = metrics.height() / 2;
    // Leaves one text line plus labelGap under the plot for the weekday names.
    const qreal bottom = height() - metrics.height() - labelGap;
    return QRectF(scaleWidth(), top, width() - scaleWidth(), bottom - top);
}

QRectF WeekChart::barRect(int index) const {
    if (index < 0 || index >= m_days.size())
        return {};
    const QRectF plot = plotRect();
    const qreal dayWidth = plot.width() / qreal(m_days.size());
    // Height is the count's share of the scale maximum: a count of 3 with a maximum of 6 on a
    // 180-pixel plot gives 90 pixels. A zero count gives an empty rect, which paintEvent skips.
    const qreal height = plot.height() * qreal(m_days.at(index).count) / qreal(ActivityFigures::scaleMaximum(m_days));
    const qreal width = dayWidth * barShare;
    const qreal left = plot.left() + dayWidth * index + (dayWidth - width) / 2;
    return QRectF(left, plot.bottom() - height, width, height);
}

void WeekChart::paintEvent(QPaintEvent*) {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(axisFont());
    const QFontMetricsF metrics(axisFont());
    const QRectF plot = plotRect();
    const qsizetype maximum = ActivityFigures::scaleMaximum(m_days);

    for (qsizetype mark : ActivityFigures::scaleMarks(maximum)) {
        // Each mark's rule sits at the mark's share of the plot height above the bottom. The zero
        // mark is solid as the baseline, and the others are dashed.
        const qreal y = plot.bottom() - plot.height() * qreal(mark) / qreal(maximum);
        painter.setPen(QPen(QuendaTheme::line(scheme), 1, mark == 0 ? Qt::SolidLine : Qt::DashLine));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(QuendaTheme::muted(scheme));
        // The label box runs from the left edge to the gap and is right-aligned, so each number
        // ends labelGap before its rule.
        const QRectF label(0, y - metrics.height() / 2, plot.left() - labelGap, metrics.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, QString::number(mark));
    }

    // With no days the slot width is 0 instead of a division by zero.
    const qreal dayWidth = m_days.isEmpty() ? 0 : plot.width() / qreal(m_days.size());
    for (int i = 0; i < m_days.size(); ++i) {
        const QRectF bar = barRect(i);
        if (!bar.isEmpty()) {
            QPainterPath path;
            // A short bar keeps its corners round without bulging past its height.
            const qreal radius = std::min(barRadius, std::min(bar.width(), bar.height()) / 2);
            path.addRoundedRect(bar, radius, radius);
            painter.fillPath(path, QuendaTheme::accent(scheme));
        }
        painter.setPen(QuendaTheme::muted(scheme));
        const QRectF label(plot.left() + dayWidth * i, plot.bottom() + labelGap, dayWidth, metrics.height());
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, weekdayName(m_days.at(i).date));
    }
}

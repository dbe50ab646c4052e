#pragma once

#include "app/ui/ActivityFigures.h"

#include <QWidget>

/// The bar chart of the activity page: one bar per day in the accent colour, 0.45 of the day's width with
/// rounded corners, the abbreviated weekday centred under it, and the scale's marks with faint rules on
/// the leading side. The scale runs from 0 to `ActivityFigures::scaleMaximum`. Accessibility: an image
/// named "Ripassi" described day by day ("Giorno lun 8, Ripassi 3").
class WeekChart : public QWidget {
    Q_OBJECT

public:
    explicit WeekChart(QWidget* parent = nullptr);

    void setDays(const QList<ActivityDay>& days);
    const QList<ActivityDay>& days() const { return m_days; }

    /// The bar of the day at `index`, in the widget's coordinates; empty for a day without reviews.
    QRectF barRect(int index) const;
    /// The area the bars stand in: its bottom is 0 on the scale, its top the scale's maximum.
    QRectF plotRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal scaleWidth() const;

    QList<ActivityDay> m_days;
};

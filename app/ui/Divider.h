#pragma once

#include <QWidget>

/// A one-pixel line in the theme's line colour, between the sidebar and the detail area or under the
/// header.
class Divider : public QWidget {
    Q_OBJECT

public:
    explicit Divider(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

#pragma once

#include <QWidget>

/// A rounded panel on the theme's surface colour with a one-point outline in the line colour; its
/// children are laid out inside it.
class SurfaceFrame : public QWidget {
    Q_OBJECT

public:
    explicit SurfaceFrame(qreal radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
};

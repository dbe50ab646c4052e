#pragma once

#include <QWidget>

/// A rounded panel on the surface colour with a one-pixel outline, for tiles and banners; its content
/// is whatever is laid out inside it.
class SurfacePanel : public QWidget {
    Q_OBJECT

public:
    explicit SurfacePanel(QWidget* parent = nullptr, qreal radius = 18);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
};

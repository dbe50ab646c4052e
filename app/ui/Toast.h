#pragma once

#include <QWidget>

#include <optional>

class QVariantAnimation;

/// The short confirmation over the bottom of the detail area: a filled check mark and the text in the
/// background colour on an ink capsule. It fades and rises in and fades out (at once with reduce motion).
/// The widget's parent is the area it floats over; it centres itself there.
class Toast : public QWidget {
    Q_OBJECT

public:
    explicit Toast(QWidget* area);

    /// Shows `text`, or hides the toast when absent.
    void setText(const std::optional<QString>& text);
    /// The text shown, or empty while hidden (or hiding).
    QString text() const { return m_shown ? m_text : QString(); }

    /// Centres the toast near the bottom of its area (call when the area changes size).
    void place();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void animate(bool show);

    QString m_text;
    bool m_shown = false;
    qreal m_progress = 0; // 0 hidden, 1 fully shown
    QVariantAnimation* m_animation;
};

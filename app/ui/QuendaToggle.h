#pragma once

#include <QCheckBox>

class Transition;

/// A check box in the theme (not a switch): a 20-point rounded square left of the label, filled with the
/// accent colour and showing a check mark when on. Clicking anywhere on the row flips it, with a short
/// fade (instant with reduce motion); Space flips it from the keyboard, with a focus ring around the box.
/// To accessibility it is an ordinary check box with the same label.
class QuendaToggle : public QCheckBox {
    Q_OBJECT

public:
    explicit QuendaToggle(const QString& text, QWidget* parent = nullptr);

    /// How far the "on" look is drawn, from 0 (off) to 1 (on); between the two while animating.
    qreal onProgress() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Transition* m_on;
};

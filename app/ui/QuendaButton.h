#pragma once

#include <QAbstractButton>

class ButtonFeedback;

/// A push button in one of the three styles of the interface, with the shared press and hover feedback:
/// - primary: semibold label in the on-accent colour on the accent colour;
/// - quiet: medium label in ink on the surface colour with a one-point outline;
/// - card: no drawing of its own; its content is the widgets laid out inside it, which let the mouse
///   through to the button.
/// Space and Return activate the focused button; its accessible name is the label it was created with.
class QuendaButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Style { primary, quiet, card };

    explicit QuendaButton(Style style, const QString& text = {}, QWidget* parent = nullptr);

    Style buttonStyle() const { return m_style; }
    /// The symbol drawn before the label; empty for none.
    void setSymbol(const QString& symbol);
    QString symbol() const { return m_symbol; }
    /// Card buttons may rise by two points while hovered; the other styles never do.
    void setLiftOnHover(bool lift);
    ButtonFeedback* feedback() const { return m_feedback; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    Style m_style;
    QString m_symbol;
    ButtonFeedback* m_feedback;
};

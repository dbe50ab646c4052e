#pragma once

#include <QLabel>

/// A plain-text label in one of the theme's text colours (or the red of error texts), following the
/// appearance of its window.
class ThemedLabel : public QLabel {
    Q_OBJECT

public:
    enum class Tone { ink, muted, error };

    ThemedLabel(Tone tone, const QFont& font, const QString& text = {}, QWidget* parent = nullptr);

    Tone tone() const { return m_tone; }
    void setTone(Tone tone);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    Tone m_tone;
};

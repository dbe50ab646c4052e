#pragma once

#include <QLabel>

/// A plain-text label in one of the theme's text colours, following the appearance of its window.
class ThemedLabel : public QLabel {
    Q_OBJECT

public:
    enum class Tone { ink, muted };

    ThemedLabel(Tone tone, const QFont& font, const QString& text = {}, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    Tone m_tone;
};

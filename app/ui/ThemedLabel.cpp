/*
 * A plain-text, word-wrapping label whose WindowText colour comes from the theme scheme for its
 * tone, recomputed when the tone is set and on each palette change.
 */
#include "app/ui/ThemedLabel.h"

#include "app/ui/QuendaTheme.h"

#include <QEvent>

ThemedLabel::ThemedLabel(Tone tone, const QFont& font, const QString& text, QWidget* parent)
    : QLabel(text, parent), m_tone(tone) {
    setFont(font);
    setWordWrap(true);
    // Plain text means any markup in the text is shown as written, never as rich text.
    setTextFormat(Qt::PlainText);
    restyle();
}

void ThemedLabel::setTone(Tone tone) {
    m_tone = tone;
    restyle();
}

void ThemedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void ThemedLabel::restyle() {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(palette());
    // Muted maps to the muted colour and error to systemRed; ink, and any other tone, maps to ink.
    const QColor color = m_tone == Tone::muted   ? QuendaTheme::muted(scheme)
                         : m_tone == Tone::error ? QuendaTheme::systemRed(scheme)
                                                 : QuendaTheme::ink(scheme);
    // Setting the palette raises another palette change; stop once the colour is right.
    if (palette().color(QPalette::WindowText) == color)
        return;
    // Only WindowText changes, so the other colours of the inherited palette stay as they were.
    QPalette themed = palette();
    themed.setColor(QPalette::WindowText, color);
    setPalette(themed);
}

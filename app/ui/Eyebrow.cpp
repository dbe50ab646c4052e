/*
 * Makes a small label that upper-cases its text by Italian rules and recolours itself in the
 * scheme's muted colour whenever its palette changes.
 */
#include "app/ui/Eyebrow.h"

#include "app/ui/Fonts.h"
#include "app/ui/QuendaTheme.h"

#include <QEvent>
#include <QLocale>

Eyebrow::Eyebrow(const QString& text, QWidget* parent) : QLabel(parent) {
    QFont font = Fonts::system(10, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    setFont(font);
    setEyebrowText(text);
    restyle();
}

void Eyebrow::setEyebrowText(const QString& text) {
    setText(QLocale(QLocale::Italian, QLocale::Italy).toUpper(text));
}

void Eyebrow::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void Eyebrow::restyle() {
    QPalette p = palette();
    QColor color = QuendaTheme::muted(QuendaTheme::scheme(p));
    // setPalette raises another PaletteChange that lands back here; the equal-colour check ends
    // that second pass without setting the palette again.
    if (p.color(QPalette::WindowText) == color)
        return;
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

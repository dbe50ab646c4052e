/*
 * Theme colours are stored as hexadecimal text and turned into QColor by colorFromHex, with scheme
 * choosing between a light and a dark value. Each named colour passes its pair through pick, and
 * palette fills the same colours into Qt's roles so that stock widgets match painted ones. A
 * string that does not parse yields the light accent colour, so a bad entry still shows a visible
 * colour instead of failing.
 */
#include "app/ui/QuendaTheme.h"

#include <QPalette>

namespace QuendaTheme {

QColor colorFromHex(const QString& text) {
    QString digits = text;
    digits.remove(QLatin1Char('#'));
    // An unsigned 32-bit number in base 16 with an optional sign; "-0" is zero, any other negative fails.
    bool negative = false;
    qsizetype i = 0;
    if (!digits.isEmpty() && (digits[0] == QLatin1Char('+') || digits[0] == QLatin1Char('-'))) {
        negative = digits[0] == QLatin1Char('-');
        i = 1;
    }
    quint64 value = 0;
    // An empty string, or a sign with no digits after it, starts with ok false, so the loop never
    // runs and the fallback colour is returned.
    bool ok = i < digits.size();
    for (; ok && i < digits.size(); ++i) {
        int digit = QChar(digits[i]).isDigit() ? digits[i].digitValue() : -1;
        char16_t c = digits[i].unicode();
        // Lower- and upper-case hex letters override the digit value; any other character outside
        // ASCII 0-9, including non-ASCII digits that isDigit accepts, becomes -1 and stops the
        // parse.
        if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c < '0' || c > '9')
            digit = -1;
        if (digit < 0)
            ok = false;
        else
            value = value * 16 + quint64(digit);
        // Checking after each digit keeps the value within 64 bits: "100000000" reaches
        // 0x100000000 on its ninth digit and fails, while "FF123456" parses and later drops its
        // top byte.
        if (value > 0xFFFFFFFFull)
            ok = false;
    }
    if (!ok || (negative && value != 0))
        value = 0x4F5FE7;
    // Only the low 24 bits are used; for "#1A2B3C" this gives red 26, green 43 and blue 60, fully
    // opaque.
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

Scheme scheme(const QPalette& palette) {
    // Lightness runs from 0 to 255, so a window colour of lightness 127 or less counts as dark.
    return palette.color(QPalette::Window).lightness() < 128 ? Scheme::dark : Scheme::light;
}

namespace {

QColor pick(Scheme scheme, const char* light, const char* dark) {
    return colorFromHex(QString::fromLatin1(scheme == Scheme::dark ? dark : light));
}

} // namespace

QColor accent(Scheme s) {
    return pick(s, "4F5FE7", "A6AFFF");
}
QColor onAccent(Scheme s) {
    return pick(s, "FFFFFF", "171A22");
}
QColor background(Scheme s) {
    return pick(s, "F6F5F1", "171A22");
}
QColor surface(Scheme s) {
    return pick(s, "FFFFFF", "222630");
}
QColor sidebar(Scheme s) {
    return pick(s, "EFEEEA", "1D2029");
}
QColor ink(Scheme s) {
    return pick(s, "22262E", "F6F5F1");
}
QColor muted(Scheme s) {
    return pick(s, "696E79", "AFB4C2");
}
QColor line(Scheme s) {
    return pick(s, "E5E4E0", "363B49");
}
QColor soft(Scheme s) {
    return pick(s, "E9EBFF", "292E48");
}
QColor green(Scheme s) {
    return pick(s, "245D50", "85CBB6");
}
QColor systemRed(Scheme s) {
    return pick(s, "FF3B30", "FF453A");
}

QPalette palette(Scheme s) {
    QPalette result;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        // Only the disabled group dims its text roles to the muted colour; the other roles are the
        // same in all three groups.
        QColor text = disabled ? muted(s) : ink(s);
        result.setColor(group, QPalette::Window, background(s));
        result.setColor(group, QPalette::WindowText, text);
        result.setColor(group, QPalette::Base, surface(s));
        result.setColor(group, QPalette::AlternateBase, sidebar(s));
        result.setColor(group, QPalette::Text, text);
        result.setColor(group, QPalette::PlaceholderText, muted(s));
        result.setColor(group, QPalette::Button, surface(s));
        result.setColor(group, QPalette::ButtonText, text);
        result.setColor(group, QPalette::Highlight, accent(s));
        result.setColor(group, QPalette::HighlightedText, onAccent(s));
        result.setColor(group, QPalette::Link, accent(s));
        result.setColor(group, QPalette::LinkVisited, accent(s));
        // Tool tips invert the window colours, with ink as their background and the window
        // background as their text.
        result.setColor(group, QPalette::ToolTipBase, ink(s));
        result.setColor(group, QPalette::ToolTipText, background(s));
        result.setColor(group, QPalette::Mid, line(s));
        result.setColor(group, QPalette::Midlight, soft(s));
        result.setColor(group, QPalette::Light, surface(s));
        result.setColor(group, QPalette::Dark, muted(s));
        result.setColor(group, QPalette::Shadow, line(s));
        result.setColor(group, QPalette::BrightText, systemRed(s));
    }
    return result;
}

} // namespace QuendaTheme

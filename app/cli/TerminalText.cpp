/*
 * Turns text into UTF-8 in which control characters appear as visible symbols, and writes such
 * text as lines.
 */
#include "app/cli/TerminalText.h"

#include <QString>

#include <ostream>

namespace {

constexpr char16_t kControlPictures = 0x2400; // U+2400 SYMBOL FOR NULL; the C0 pictures follow in order
constexpr char16_t kDeletePicture = 0x2421;

} // namespace

std::string terminalText(QStringView text) {
    QString visible;
    visible.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code == u'\t' || code == u'\n')
            visible += c;
        else if (code < 0x20)
            visible += QChar(char16_t(kControlPictures + code));
        else if (code == 0x7F)
            visible += QChar(kDeletePicture);
        else if (code >= 0x80 && code <= 0x9F)
            visible += QStringLiteral("<U+%1>").arg(int(code), 4, 16, QLatin1Char('0')).toUpper();
        else
            visible += c;
    }
    return visible.toStdString();
}

void writeLine(std::ostream& stream, QStringView line) {
    stream << terminalText(line) << '\n';
}

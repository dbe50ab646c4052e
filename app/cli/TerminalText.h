#pragma once

#include <QStringView>

#include <iosfwd>
#include <string>

/// `text` as UTF-8 for a terminal, with every control character except tab and line feed made visible,
/// so that text read from a file cannot recolour, retitle or clear the terminal it is shown on.
///
/// C0 characters and DEL become their Unicode control pictures: escape is "␛", carriage return "␍",
/// DEL "␡". C1 characters (U+0080 to U+009F), which have no picture, become "<U+009B>" and the like.
/// JSON output needs none of this: JSON escapes control characters itself.
std::string terminalText(QStringView text);

/// Writes `line` as terminalText, then a line feed, to `stream`.
void writeLine(std::ostream& stream, QStringView line);

#pragma once

#include <QByteArrayView>

/// Walks the outer structure of a JSON text — brackets, commas, colons and whitespace — and hands out
/// the text of each value it steps over, without parsing or copying it. A document of a million records
/// can so be read one record at a time, each parsed on its own, instead of as one tree many times the
/// size of the text.
///
/// The spans it hands out are found by matching quotes and brackets only: they are not checked, and the
/// caller must parse every one of them (a JSON parser then finds any fault inside). What the reader
/// steps over itself is checked strictly: anything but JSON whitespace, or a missing bracket, comma or
/// colon, throws JsonError::unreadable.
class JsonSpans {
public:
    explicit JsonSpans(QByteArrayView json) : m_json(json) {}

    /// Skips whitespace; true, having stepped over it, when `c` comes next.
    bool consume(char c);
    /// Skips whitespace, then steps over `c` or throws.
    void expect(char c);
    /// Skips whitespace, then steps over the next value: a string, an object or array with everything
    /// inside, or a bare word or number. Throws when the text ends inside it or no value is there.
    QByteArrayView value();
    /// Skips whitespace; throws when anything but whitespace is left.
    void expectEnd();

private:
    void skipWhitespace();
    qsizetype endOfString(qsizetype opening) const;

    QByteArrayView m_json;
    qsizetype m_position = 0;
};

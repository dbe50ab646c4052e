#include "app/services/RtfReader.h"

#include "core/QuendaError.h"

#include <QSet>
#include <QStringView>

#include <array>

namespace {

// The single message used for every kind of failure.
const QString kUnreadable = QStringLiteral("Il testo RTF copiato non è leggibile.");

// Windows-1252, the code page RTF writers use: 0x80-0x9F differ from Latin-1.
constexpr std::array<char16_t, 32> kWindows1252 = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                                   0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// A byte outside the 0x80–0x9F range maps to the same code point: for example, \'e9 gives U+00E9.
// Bytes inside that range go through the table.
QChar fromCodePage(quint8 byte) {
    return byte >= 0x80 && byte < 0xA0 ? QChar(kWindows1252[byte - 0x80]) : QChar(byte);
}

// Destinations whose content is not text of the document.
const QSet<QByteArray>& skippedDestinations() {
    static const QSet<QByteArray> words = {"fonttbl",
                                           "colortbl",
                                           "stylesheet",
                                           "info",
                                           "header",
                                           "headerl",
                                           "headerr",
                                           "headerf",
                                           "footer",
                                           "footerl",
                                           "footerr",
                                           "footerf",
                                           "footnote",
                                           "pntext",
                                           "pntxta",
                                           "pntxtb",
                                           "listtable",
                                           "listoverridetable",
                                           "rsidtbl",
                                           "generator",
                                           "xmlnstbl",
                                           "themedata",
                                           "colorschememapping",
                                           "datastore",
                                           "latentstyles",
                                           "object",
                                           "nonshppict",
                                           "filetbl",
                                           "revtbl",
                                           "bkmkstart",
                                           "bkmkend",
                                           "userprops",
                                           "docvar",
                                           "xe",
                                           "tc",
                                           "private",
                                           "mmathPr",
                                           "wgrffmtfilter",
                                           "pgdsctbl",
                                           "listtext",
                                           "atnid",
                                           "atnauthor",
                                           "annotation"};
    return words;
}

// text produces output; skipped drops everything; fieldInstruction collects characters for
// hyperlink(); picture collects hex digits.
enum class Destination { text, skipped, fieldInstruction, picture };
// other marks a \pict with no recognised blip word; only png and jpeg keep their bytes.
enum class Picture { none, png, jpeg, other };

// The formatting saved at '{' and restored at '}'. unicodeSkip starts at 1, and a link set by
// \fldrslt therefore ends with the group that set it.
struct GroupState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    RichTextAlignment alignment = RichTextAlignment::leading;
    Destination destination = Destination::text;
    Picture picture = Picture::none;
    int unicodeSkip = 1;
    std::optional<QString> link;
};

// The parser keeps a reference to the input, so the bytes must outlive it.
class Parser {
public:
    explicit Parser(const QByteArray& input) : m_in(input) {}

    QList<RtfRun> read() {
        // The input must start exactly with "{\rtf"; leading white space or any other byte is
        // refused.
        if (!m_in.startsWith("{\\rtf"))
            throw PlatformError(kUnreadable);
        while (m_at < m_in.size()) {
            const char c = m_in[m_at++];
            if (c == '{')
                openGroup();
            else if (c == '}') {
                // The last paragraph takes the alignment in force inside the document's group.
                if (m_groups.size() == 1)
                    alignParagraph();
                closeGroup();
                // Reading stops where the outermost group closes; finish then checks what follows.
                if (m_groups.isEmpty())
                    return finish();
            } else if (c == '\\')
                control();
            else
                character(quint8(c));
        }
        // Input that ends while groups are still open is refused.
        throw PlatformError(kUnreadable);
    }

private:
    void openGroup() {
        // The depth limit bounds the group stack.
        if (m_groups.size() >= RtfReader::kMaximumDepth)
            throw PlatformError(kUnreadable);
        m_groups.append(m_state);
        // A group nested in a picture is skipped, so its words and characters are never taken as
        // picture hex. Closing it restores the picture state.
        if (m_state.destination == Destination::picture)
            m_state.destination = Destination::skipped;
        m_skip = 0;
    }

    void closeGroup() {
        if (m_groups.isEmpty())
            throw PlatformError(kUnreadable);
        // The picture is emitted only when the group that started it closes, that is, when the
        // saved parent state is not a picture.
        if (m_state.destination == Destination::picture && m_groups.back().destination != Destination::picture)
            emitPicture();
        m_state = m_groups.takeLast();
        m_skip = 0;
    }

    void control() {
        if (m_at >= m_in.size())
            throw PlatformError(kUnreadable);
        const char c = m_in[m_at];
        // A non-letter after the backslash is a one-character control symbol.
        if (!isLetter(c)) {
            ++m_at;
            symbol(c);
            return;
        }
        const qsizetype start = m_at;
        while (m_at < m_in.size() && isLetter(m_in[m_at]))
            ++m_at;
        if (m_at - start > 32)
            throw PlatformError(kUnreadable);
        const QByteArray word = m_in.mid(start, m_at - start);
        std::optional<int> parameter;
        const qsizetype numberStart = m_at;
        if (m_at < m_in.size() && m_in[m_at] == '-')
            ++m_at;
        const qsizetype digitsStart = m_at;
        while (m_at < m_in.size() && m_in[m_at] >= '0' && m_in[m_at] <= '9')
            ++m_at;
        if (m_at - digitsStart > 10)
            throw PlatformError(kUnreadable);
        if (m_at > digitsStart)
            parameter =
                int(std::clamp(m_in.mid(numberStart, m_at - numberStart).toLongLong(), -2147483647LL, 2147483647LL));
        else
            m_at = numberStart;
        // One space ends the control word and is part of it, not text.
        if (m_at < m_in.size() && m_in[m_at] == ' ')
            ++m_at;
        // A \* applies only to the control word right after it.
        const bool ignorable = m_ignorable;
        m_ignorable = false;
        controlWord(word, parameter, ignorable);
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    void symbol(char c) {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            text(QChar(c));
            break;
        case '~':
            text(QChar(0x00A0));
            break;
        case '_':
            text(QChar(0x2011));
            break;
        // Exactly two hex digits must follow; fewer remaining bytes, or digits that do not parse,
        // make the input unreadable.
        case '\'': {
            if (m_at + 2 > m_in.size())
                throw PlatformError(kUnreadable);
            bool ok = false;
            const int byte = m_in.mid(m_at, 2).toInt(&ok, 16);
            m_at += 2;
            if (!ok)
                throw PlatformError(kUnreadable);
            text(fromCodePage(quint8(byte)));
            break;
        }
        // A backslash before a raw line break ends the paragraph.
        case '\n':
        case '\r':
            paragraphEnd();
            break;
        case '*':
            m_ignorable = true;
            break;
        default: // optional hyphen, index entries and the like
            break;
        }
    }

    void controlWord(const QByteArray& word, std::optional<int> parameter, bool ignorable) {
        // A word with no parameter, or with a nonzero one, switches on; "\b0" switches off.
        const bool on = parameter.value_or(1) != 0;
        // Inside a skipped group every control word is ignored, so nested destinations cannot
        // leave the skipped state.
        if (m_state.destination == Destination::skipped)
            return;
        // In a picture, only the picture words matter.
        if (m_state.destination == Destination::picture) {
            picture(word, parameter);
            return;
        }
        if (word == "b")
            m_state.bold = on;
        else if (word == "i")
            m_state.italic = on;
        else if (word == "ulnone")
            m_state.underline = false;
        else if (word == "ul" || word == "uld" || word == "uldash" || word == "uldb" || word == "ulth" ||
                 word == "ulw" || word == "ulwave")
            m_state.underline = on;
        else if (word == "plain")
            m_state.bold = m_state.italic = m_state.underline = false;
        else if (word == "pard" || word == "ql" || word == "qj")
            m_state.alignment = RichTextAlignment::leading;
        else if (word == "qc")
            m_state.alignment = RichTextAlignment::center;
        else if (word == "qr")
            m_state.alignment = RichTextAlignment::trailing;
        else if (word == "par" || word == "line" || word == "row" || word == "sect" || word == "page")
            paragraphEnd();
        else if (word == "tab" || word == "cell")
            text(u'\t');
        else if (word == "uc")
            m_state.unicodeSkip = std::clamp(parameter.value_or(1), 0, 10);
        else if (word == "u" && parameter)
            unicode(*parameter);
        else if (word == "emdash")
            text(QChar(0x2014));
        else if (word == "endash")
            text(QChar(0x2013));
        else if (word == "bullet")
            text(QChar(0x2022));
        else if (word == "lquote")
            text(QChar(0x2018));
        else if (word == "rquote")
            text(QChar(0x2019));
        else if (word == "ldblquote")
            text(QChar(0x201C));
        else if (word == "rdblquote")
            text(QChar(0x201D));
        else if (word == "field")
            m_fieldInstruction.clear();
        else if (word == "fldinst")
            m_state.destination = Destination::fieldInstruction;
        else if (word == "fldrslt") {
            // The result group is text again, linked to the target of the instruction gathered so
            // far.
            m_state.destination = Destination::text;
            m_state.link = hyperlink(m_fieldInstruction);
        } else if (word == "pict") {
            // A \pict counts as other until a blip word names PNG or JPEG.
            m_state.destination = Destination::picture;
            m_state.picture = Picture::other;
            m_pictureData.clear();
        } else if (word == "shppict")
            return; // the picture inside is the one to read
        else if (ignorable || skippedDestinations().contains(word))
            m_state.destination = Destination::skipped;
    }

    void picture(const QByteArray& word, std::optional<int> parameter) {
        if (word == "pngblip")
            m_state.picture = Picture::png;
        else if (word == "jpegblip")
            m_state.picture = Picture::jpeg;
        else if (word == "bin" && parameter) {
            // Raw bytes follow instead of hexadecimal digits.
            const qsizetype length = std::clamp<qsizetype>(*parameter, 0, m_in.size() - m_at);
            m_pictureHex.clear();
            m_pictureData = m_in.mid(m_at, length);
            m_at += length;
        }
    }

    void emitPicture() {
        const bool supported = m_state.picture == Picture::png || m_state.picture == Picture::jpeg;
        // Bytes from \bin win over hex digits. An unsupported picture still gives a U+FFFC run,
        // but with no bytes.
        QByteArray bytes = m_pictureData.isEmpty() ? QByteArray::fromHex(m_pictureHex) : m_pictureData;
        m_pictureHex.clear();
        m_pictureData.clear();
        RtfRun object{{.text = QString(QChar::ObjectReplacementCharacter),
                       .bold = m_state.bold,
                       .italic = m_state.italic,
                       .underline = m_state.underline},
                      supported ? bytes : QByteArray()};
        m_runs.append(object);
        // Forces the next character into a new run, so text never joins the attachment.
        m_newRun = true;
    }

    void character(quint8 c) {
        // Raw line breaks in RTF source are not text; only \par and the like end paragraphs.
        if (c == '\r' || c == '\n')
            return;
        if (m_state.destination == Destination::picture) {
            if (std::isxdigit(c))
                m_pictureHex.append(char(c));
            return;
        }
        // Control characters other than tab are dropped.
        if (c < 0x20 && c != '\t')
            return;
        text(fromCodePage(c));
    }

    void unicode(int value) {
        // A negative parameter is the signed 16-bit form: -4096 gives 61440.
        text(QChar(char16_t(value < 0 ? value + 65536 : value)));
        m_skip = m_state.unicodeSkip;
    }

    void text(QChar c) {
        // Each character counts toward the skip, including one produced by \'hh or by a control
        // word such as \emdash.
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        if (m_state.destination == Destination::fieldInstruction) {
            // The instruction is capped at 65536 characters.
            if (m_fieldInstruction.size() < 65536)
                m_fieldInstruction.append(c);
            return;
        }
        if (m_state.destination != Destination::text)
            return;
        // The character extends the last run only when no boundary is forced and bold, italic,
        // underline and link all match, and only when that run is neither a picture nor an
        // attachment.
        if (!m_newRun && !m_runs.isEmpty()) {
            RichTextRun& last = m_runs.back().run;
            if (last.bold == m_state.bold && last.italic == m_state.italic && last.underline == m_state.underline &&
                last.link == m_state.link && m_runs.back().picture.isEmpty() &&
                last.text != QString(QChar::ObjectReplacementCharacter)) {
                last.text.append(c);
                return;
            }
        }
        m_runs.append({{.text = c,
                        .bold = m_state.bold,
                        .italic = m_state.italic,
                        .underline = m_state.underline,
                        .link = m_state.link}});
        m_newRun = false;
    }

    // The paragraph's alignment is the one in force where it ends; its line feed closes its last run.
    void paragraphEnd() {
        // Paragraph ends inside fields, pictures or skipped groups produce nothing.
        if (m_state.destination != Destination::text)
            return;
        text(u'\n');
        alignParagraph();
        // The next paragraph starts a fresh run, so that alignParagraph can give it a different
        // alignment.
        m_newRun = true;
    }

    void alignParagraph() {
        // Every run since the previous paragraph end takes the alignment in force now, so the last
        // \qc, \qr or \pard before the end wins.
        for (qsizetype i = m_paragraphStart; i < m_runs.size(); ++i)
            m_runs[i].run.alignment = m_state.alignment;
        m_paragraphStart = m_runs.size();
    }

    // Only white space (and the zero bytes some applications add) may follow the document's group.
    QList<RtfRun> finish() {
        // Trailing white space or NUL bytes after the outermost group are allowed; anything else
        // is refused.
        for (; m_at < m_in.size(); ++m_at)
            if (!QChar::isSpace(uchar(m_in[m_at])) && m_in[m_at] != '\0')
                throw PlatformError(kUnreadable);
        for (RtfRun& run : m_runs)
            repairSurrogates(run.run.text);
        return m_runs;
    }

    static void repairSurrogates(QString& text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A valid high and low pair is kept and stepped over. A lone high or low surrogate
            // becomes U+FFFD.
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (text[i].isSurrogate())
                text[i] = QChar::ReplacementCharacter;
        }
    }

    // The target of a HYPERLINK field: its first quoted or bare argument; a jump inside a document (\l)
    // is no link.
    static std::optional<QString> hyperlink(const QString& instruction) {
        const QStringView trimmed = QStringView(instruction).trimmed();
        if (!trimmed.startsWith(u"HYPERLINK", Qt::CaseInsensitive))
            return std::nullopt;
        QStringView rest = trimmed.mid(9).trimmed();
        // Each leading switch is dropped up to the next space before the argument is looked for.
        while (rest.startsWith(u'\\')) {
            if (rest.startsWith(u"\\l"))
                return std::nullopt;
            const qsizetype space = rest.indexOf(u' ');
            rest = space < 0 ? QStringView() : rest.mid(space).trimmed();
        }
        if (rest.startsWith(u'"')) {
            const qsizetype end = rest.indexOf(u'"', 1);
            return end < 0 ? rest.mid(1).toString() : rest.mid(1, end - 1).toString();
        }
        const qsizetype space = rest.indexOf(u' ');
        return (space < 0 ? rest : rest.left(space)).toString();
    }

    const QByteArray& m_in;
    // Read position in m_in, advanced by read, control, symbol and \bin.
    qsizetype m_at = 0;
    // Saved states of the enclosing groups; its size is the current depth.
    QList<GroupState> m_groups;
    GroupState m_state;
    QList<RtfRun> m_runs;
    // Index of the first run of the paragraph that has not yet been aligned.
    qsizetype m_paragraphStart = 0;
    // Set after a paragraph end or a picture, so that the next character starts a new run.
    bool m_newRun = true;
    bool m_ignorable = false;
    int m_skip = 0;
    QString m_fieldInstruction;
    QByteArray m_pictureHex;
    QByteArray m_pictureData;
};

} // namespace

// A new parser is made for each call; unreadable input surfaces as a PlatformError.
QList<RtfRun> RtfReader::read(const QByteArray& rtf) {
    return Parser(rtf).read();
}

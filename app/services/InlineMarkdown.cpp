/*
 * Splits a line of inline Markdown into runs of text, each marked strong, emphasised or linked,
 * using CommonMark's delimiter-run and bracket rules. `Parser` reads the text once through `step`,
 * which appends nodes of literal text, delimiter runs and brackets; delimiter runs are also
 * threaded into a doubly linked list headed by the empty node 0. A `]` followed by an inline link
 * first pairs the delimiters opened after its `[`, then records a link span, and `parse` finally
 * pairs whatever delimiters remain. `spans` then turns the recorded node ranges into one flagged
 * piece per non-empty node.
 */
#include "app/services/InlineMarkdown.h"

#include <QRegularExpression>

#include <map>
#include <vector>

namespace {

// The four ranges are every printable ASCII character that is neither a letter, a digit nor a
// space: `!` to `/`, `:` to `@`, `[` to a backtick, and `{` to `~`.
bool isAsciiPunctuation(char32_t c) {
    return (c >= u'!' && c <= u'/') || (c >= u':' && c <= u'@') || (c >= u'[' && c <= u'`') || (c >= u'{' && c <= u'~');
}

// The start and the end of the text (0) count as white space.
bool isWhiteSpace(char32_t c) {
    // Separator_Space covers Unicode spaces such as the no-break space; line and paragraph
    // separators are other categories and do not count.
    return c == 0 || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' ||
           QChar::category(c) == QChar::Separator_Space;
}

bool isPunctuation(char32_t c) {
    // The text boundary (0) counts as white space, not punctuation.
    if (c == 0)
        return false;
    const QChar::Category category = QChar::category(c);
    // Relies on QChar's category enum listing the punctuation categories, then the symbol
    // categories, contiguously.
    return isAsciiPunctuation(c) ||
           (category >= QChar::Punctuation_Connector && category <= QChar::Punctuation_Other) ||
           (category >= QChar::Symbol_Math && category <= QChar::Symbol_Other);
}

char32_t codePointBefore(const QString& text, qsizetype index) {
    if (index <= 0)
        return 0;
    const QChar last = text[index - 1];
    // A low surrogate after a high one is joined into one code point, so an emoji before a run is
    // judged whole; a lone surrogate is returned as it is.
    if (last.isLowSurrogate() && index >= 2 && text[index - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[index - 2], last);
    return last.unicode();
}

char32_t codePointAt(const QString& text, qsizetype index) {
    // Mirrors `codePointBefore`: past the end gives 0, and a valid surrogate pair gives one code
    // point.
    if (index >= text.size())
        return 0;
    const QChar first = text[index];
    if (first.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(first, text[index + 1]);
    return first.unicode();
}

// Drops a backslash only before ASCII punctuation: `a\)b` gives `a)b`, while `a\b` and a trailing
// backslash stay.
QString withoutEscapes(QStringView text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size() && isAsciiPunctuation(text[i + 1].unicode()))
            ++i;
        result += text[i];
    }
    return result;
}

// A piece of the text: literal text, a delimiter run that may still become emphasis, or a bracket.
struct Node {
    // For a delimiter run, the markers not yet used; pairing chops from it, and an empty run is
    // left out of the output.
    QString text;
    char16_t marker = 0; // '*', '_' or '~' for a delimiter run
    bool bracket = false;
    // Length of the run before any chopping, which the rule of three and the pairing key use.
    int originalLength = 0;
    bool canOpen = false;
    bool canClose = false;
    // Neighbours in the list of open delimiter runs; node 0 heads it.
    int previous = -1;
    int next = -1;
};

// Formatting given to the nodes first...last.
struct Span {
    // Indices into the node list, both inclusive.
    int first;
    int last;
    enum Kind { strong, emphasis, link } kind;
    // Only set for links.
    QString destination;
};

struct Bracket {
    int node;
    // The tail of the delimiter list when the bracket opened, so pairing for a link stops at the
    // delimiters inside it.
    int delimiterBottom;
    bool image;
    // Cleared once a link closes inside this bracket.
    bool active = true;
};

struct InlineLink {
    QString destination;
    // Position just after the link's closing `)`.
    qsizetype end;
};

class Parser {
public:
    // Node 0 is an empty sentinel: it heads the delimiter list, is never merged into by
    // `appendText`, and is skipped by `spans`.
    explicit Parser(const QString& text) : m_text(text) { m_nodes.push_back({}); }

    QList<MarkdownSpan> parse() {
        while (m_position < m_text.size())
            step();
        // Pairs the runs no closed link has taken.
        processEmphasis(0);
        return spans();
    }

private:
    void step() {
        const QChar c = m_text[m_position];
        switch (c.unicode()) {
        case u'\\':
            // An escaped punctuation character becomes literal text, so it never acts as a marker
            // or bracket.
            if (m_position + 1 < m_text.size() && isAsciiPunctuation(m_text[m_position + 1].unicode())) {
                appendText(QStringView(m_text).mid(m_position + 1, 1));
                m_position += 2;
                return;
            }
            break;
        case u'`':
            codeSpan();
            return;
        case u'*':
        case u'_':
        case u'~':
            delimiterRun(c.unicode());
            return;
        case u'[':
            openBracket(false);
            return;
        // `!` opens an image only when `[` follows; otherwise it is text.
        case u'!':
            if (m_position + 1 < m_text.size() && m_text[m_position + 1] == u'[') {
                openBracket(true);
                return;
            }
            break;
        case u']':
            closeBracket();
            return;
        case u'<':
            if (autolink())
                return;
            break;
        }
        // Anything else, including an unmatched `<` or a lone backslash, is one UTF-16 unit of
        // text.
        appendText(QStringView(m_text).mid(m_position, 1));
        ++m_position;
    }

    int appendNode(Node node) {
        m_nodes.push_back(std::move(node));
        // Text after markup starts a new node, because a run's text is chopped later and a
        // bracket's is cleared.
        m_sealed = m_nodes.back().marker || m_nodes.back().bracket;
        return int(m_nodes.size()) - 1;
    }

    // Joins the last node unless that one is markup or the end of a link.
    void appendText(QStringView text) {
        // Also sealed after a link or autolink, so the following text does not join a linked node
        // and take its destination.
        if (m_sealed || m_nodes.size() == 1)
            appendNode({text.toString()});
        else
            m_nodes.back().text += text;
    }

    qsizetype runLength(qsizetype from, QChar c) const {
        qsizetype end = from;
        while (end < m_text.size() && m_text[end] == c)
            ++end;
        return end - from;
    }

    // The content between a backtick run and the next run of exactly the same length becomes
    // literal text, with no markup parsed inside. With "`` `a` ``" the length is 2 and the content
    // " `a` " loses one space at each end, giving "`a`". Without a closing run, only the opening
    // backticks are literal and parsing resumes after them.
    void codeSpan() {
        const qsizetype length = runLength(m_position, u'`');
        const qsizetype contentStart = m_position + length;
        for (qsizetype i = contentStart; i < m_text.size();) {
            const qsizetype closing = runLength(i, u'`');
            if (closing == length) {
                QStringView content = QStringView(m_text).mid(contentStart, i - contentStart);
                if (content.size() >= 2 && content.front() == u' ' && content.back() == u' ' &&
                    !content.trimmed().isEmpty())
                    content = content.mid(1, content.size() - 2);
                appendText(content);
                m_position = i + length;
                return;
            }
            // Whole runs are skipped, so a run of three is never taken as a run of two starting
            // one unit later.
            i += closing ? closing : 1;
        }
        appendText(QStringView(m_text).mid(m_position, length));
        m_position = contentStart;
    }

    void delimiterRun(char16_t marker) {
        const qsizetype length = runLength(m_position, marker);
        const char32_t before = codePointBefore(m_text, m_position);
        const char32_t after = codePointAt(m_text, m_position + length);
        // Flanking as in CommonMark, judged from the code points on either side of the whole run.
        const bool leftFlanking =
            !isWhiteSpace(after) && (!isPunctuation(after) || isWhiteSpace(before) || isPunctuation(before));
        const bool rightFlanking =
            !isWhiteSpace(before) && (!isPunctuation(before) || isWhiteSpace(after) || isPunctuation(after));
        bool canOpen = leftFlanking;
        bool canClose = rightFlanking;
        if (marker == u'_') {
            // For `_`, a run inside a word cannot open or close: in "a_b" both sides flank, and
            // there is no punctuation before or after.
            canOpen = leftFlanking && (!rightFlanking || isPunctuation(before));
            canClose = rightFlanking && (!leftFlanking || isPunctuation(after));
        }
        const QStringView run = QStringView(m_text).mid(m_position, length);
        m_position += length;
        // Runs that can do neither, and tilde runs longer than two, stay literal text.
        if ((!canOpen && !canClose) || (marker == u'~' && length > 2)) {
            appendText(run);
            return;
        }
        // Appended at the tail of the delimiter list, whose tail starts as the sentinel 0.
        const int node = appendNode({.text = run.toString(),
                                     .marker = marker,
                                     .originalLength = int(length),
                                     .canOpen = canOpen,
                                     .canClose = canClose,
                                     .previous = m_lastDelimiter});
        m_nodes[m_lastDelimiter].next = node;
        m_lastDelimiter = node;
    }

    void openBracket(bool image) {
        // The bracket's text stays literal unless a link closes it.
        const int node = appendNode({.text = image ? QStringLiteral("![") : QStringLiteral("["), .bracket = true});
        m_brackets.push_back({node, m_lastDelimiter, image});
        m_position += image ? 2 : 1;
    }

    void closeBracket() {
        const std::optional<InlineLink> link =
            m_brackets.empty() || !m_brackets.back().active ? std::nullopt : inlineLink(m_position + 1);
        if (!link) {
            if (!m_brackets.empty())
                m_brackets.pop_back();
            appendText(u"]");
            ++m_position;
            return;
        }
        const Bracket bracket = m_brackets.back();
        m_brackets.pop_back();
        // Emphasis inside the brackets is settled first, so a run inside cannot pair with one
        // outside.
        processEmphasis(bracket.delimiterBottom);
        m_nodes[bracket.node].text.clear();
        // An image only loses its `![` and records no span, so its description remains as plain
        // text.
        if (!bracket.image) {
            // The link covers every node after the bracket up to the last one appended.
            m_spans.push_back({bracket.node + 1, int(m_nodes.size()) - 1, Span::link, link->destination});
            // Links never hold links: the brackets before this one can no longer open one.
            for (Bracket& outer : m_brackets)
                if (!outer.image)
                    outer.active = false;
        }
        m_position = link->end;
        m_sealed = true;
    }

    void skipSpaces(qsizetype& at) const {
        bool lineEnding = false;
        // Spaces and tabs, with at most one line ending among them.
        while (at < m_text.size() &&
               (m_text[at] == u' ' || m_text[at] == u'\t' || (m_text[at] == u'\n' && !lineEnding))) {
            lineEnding = lineEnding || m_text[at] == u'\n';
            ++at;
        }
    }

    // "(destination "title")" at `at`, with an optional destination and title.
    std::optional<InlineLink> inlineLink(qsizetype at) const {
        if (at >= m_text.size() || m_text[at] != u'(')
            return std::nullopt;
        ++at;
        skipSpaces(at);
        const qsizetype destinationStart = at;
        QStringView destination;
        // Angle form: no line ending or `<` inside, and a backslash protects the next character.
        if (at < m_text.size() && m_text[at] == u'<') {
            for (++at; at < m_text.size() && m_text[at] != u'>'; ++at) {
                if (m_text[at] == u'\n' || m_text[at] == u'<')
                    return std::nullopt;
                if (m_text[at] == u'\\' && at + 1 < m_text.size())
                    ++at;
            }
            if (at >= m_text.size())
                return std::nullopt;
            destination = QStringView(m_text).mid(destinationStart + 1, at - destinationStart - 1);
            ++at;
        } else {
            int depth = 0;
            for (; at < m_text.size(); ++at) {
                const QChar c = m_text[at];
                // Bare form ends at a space, a control character or a `)` that closes no `(`; in
                // "(a(b)c)" the depth returns to 0 before the final `)`.
                if (c.unicode() <= u' ' || c.unicode() == 0x7F || (c == u')' && depth == 0))
                    break;
                if (c == u'\\' && at + 1 < m_text.size() && isAsciiPunctuation(m_text[at + 1].unicode()))
                    ++at;
                else if (c == u'(' && ++depth > 32)
                    return std::nullopt;
                else if (c == u')')
                    --depth;
            }
            if (depth != 0)
                return std::nullopt;
            destination = QStringView(m_text).mid(destinationStart, at - destinationStart);
        }
        const qsizetype beforeTitle = at;
        skipSpaces(at);
        // A title is only taken after white space; its text is checked for a closing quote and
        // then discarded.
        if (at < m_text.size() && at > beforeTitle &&
            (m_text[at] == u'"' || m_text[at] == u'\'' || m_text[at] == u'(')) {
            const QChar closing = m_text[at] == u'(' ? QChar(u')') : m_text[at];
            for (++at; at < m_text.size() && m_text[at] != closing; ++at)
                if (m_text[at] == u'\\' && at + 1 < m_text.size())
                    ++at;
            if (at >= m_text.size())
                return std::nullopt;
            ++at;
            skipSpaces(at);
        }
        if (at >= m_text.size() || m_text[at] != u')')
            return std::nullopt;
        // "()" is accepted and gives an empty destination.
        return InlineLink{withoutEscapes(destination), at + 1};
    }

    bool autolink() {
        // A scheme of 2 to 32 characters starting with a letter, a colon, then no spaces, controls
        // or angle brackets.
        static const QRegularExpression uri(QStringLiteral(R"(<([A-Za-z][A-Za-z0-9+.\-]{1,31}:[^<>\x00-\x20\x7F]*)>)"));
        static const QRegularExpression email(
            QStringLiteral(R"(<([A-Za-z0-9.!#$%&'*+/=?^_`{|}~\-]+@[A-Za-z0-9](?:[A-Za-z0-9\-]{0,61}[A-Za-z0-9])?)"
                           R"((?:\.[A-Za-z0-9](?:[A-Za-z0-9\-]{0,61}[A-Za-z0-9])?)*)>)"));
        for (const QRegularExpression* pattern : {&uri, &email}) {
            // The match must start at the `<` under the current position.
            const QRegularExpressionMatch match = pattern->match(m_text, m_position, QRegularExpression::NormalMatch,
                                                                 QRegularExpression::AnchorAtOffsetMatchOption);
            if (!match.hasMatch())
                continue;
            const QString address = match.captured(1);
            // The node holds the address without its angle brackets; an email gets a `mailto:`
            // destination.
            const int node = appendNode({address});
            m_spans.push_back(
                {node, node, Span::link, pattern == &uri ? address : QStringLiteral("mailto:") + address});
            // `appendNode` unseals for a plain node, so the seal is set again here.
            m_sealed = true;
            m_position = match.capturedEnd();
            return true;
        }
        return false;
    }

    void unlink(int index) {
        const Node& node = m_nodes[index];
        // `previous` is never below 0 because the sentinel heads the list; removing the tail moves
        // `m_lastDelimiter` back.
        m_nodes[node.previous].next = node.next;
        if (node.next >= 0)
            m_nodes[node.next].previous = node.previous;
        else
            m_lastDelimiter = node.previous;
    }

    static bool canPair(const Node& opener, const Node& closer) {
        if (opener.marker != closer.marker || !opener.canOpen)
            return false;
        // Tilde runs pair only when what remains of them has equal length.
        if (closer.marker == u'~')
            return opener.text.size() == closer.text.size();
        // The rule of three: "*a**" is not emphasis, "*a***" is.
        return !((opener.canClose || closer.canOpen) && closer.originalLength % 3 != 0 &&
                 (opener.originalLength + closer.originalLength) % 3 == 0);
    }

    // Pairs the delimiter runs after `bottom` into emphasis, then forgets them all.
    void processEmphasis(int bottom) {
        // For each kind of closer, the position below which no opener was found, so later closers
        // of that kind do not search again.
        std::map<int, int> openersBottom;
        int current = m_nodes[bottom].next;
        while (current >= 0) {
            Node& closer = m_nodes[current];
            if (!closer.canClose) {
                current = closer.next;
                continue;
            }
            const int key = closer.marker == u'~'
                                ? closer.marker << 8 | int(closer.text.size())
                                : closer.marker << 8 | int(closer.canOpen) << 4 | closer.originalLength % 3;
            const auto floor = openersBottom.find(key);
            const int lowest = floor == openersBottom.end() ? bottom : std::max(bottom, floor->second);
            int opener = closer.previous;
            while (opener > lowest && !canPair(m_nodes[opener], closer))
                opener = m_nodes[opener].previous;
            // No opener: a closer that cannot open leaves the list, one that can stays as a
            // possible opener.
            if (opener <= lowest) {
                openersBottom[key] = closer.previous;
                const int next = closer.next;
                if (!closer.canOpen)
                    unlink(current);
                current = next;
                continue;
            }
            Node& open = m_nodes[opener];
            const qsizetype used =
                closer.marker == u'~' ? closer.text.size() : (closer.text.size() >= 2 && open.text.size() >= 2 ? 2 : 1);
            // A tilde pair only removes its markers; no span is recorded.
            if (closer.marker != u'~')
                m_spans.push_back({opener + 1, current - 1, used == 2 ? Span::strong : Span::emphasis, {}});
            // Runs between the pair are dropped from the list, so nothing pairs across this
            // emphasis; their nodes stay as text.
            open.next = current;
            closer.previous = opener;
            open.text.chop(used);
            closer.text.chop(used);
            if (open.text.isEmpty())
                unlink(opener);
            if (closer.text.isEmpty()) {
                const int next = closer.next;
                unlink(current);
                current = next;
            }
        }
        // All runs after `bottom` are forgotten; any left unpaired remain literal text.
        m_nodes[bottom].next = -1;
        m_lastDelimiter = bottom;
    }

    QList<MarkdownSpan> spans() const {
        // Emphasis nests freely: count how many spans of each kind cover every node.
        std::vector<int> strong(m_nodes.size() + 1), emphasis(m_nodes.size() + 1);
        std::vector<std::optional<QString>> destinations(m_nodes.size());
        for (const Span& span : m_spans) {
            if (span.kind == Span::link) {
                for (int i = span.first; i <= span.last; ++i)
                    destinations[i] = span.destination;
                continue;
            }
            std::vector<int>& depth = span.kind == Span::strong ? strong : emphasis;
            ++depth[span.first];
            --depth[span.last + 1];
        }
        QList<MarkdownSpan> result;
        int strongDepth = 0;
        int emphasisDepth = 0;
        for (size_t i = 0; i < m_nodes.size(); ++i) {
            strongDepth += strong[i];
            emphasisDepth += emphasis[i];
            // Empty nodes, which are the sentinel, cleared brackets and used-up runs, give no
            // piece.
            if (!m_nodes[i].text.isEmpty())
                result.append({m_nodes[i].text, strongDepth > 0, emphasisDepth > 0, destinations[i]});
        }
        return result;
    }

    // A reference: the text must outlive the parser.
    const QString& m_text;
    qsizetype m_position = 0;
    std::vector<Node> m_nodes;
    bool m_sealed = false;
    // Tail of the delimiter list; 0 when the list is empty.
    int m_lastDelimiter = 0;
    std::vector<Bracket> m_brackets;
    std::vector<Span> m_spans;
};

} // namespace

QList<MarkdownSpan> InlineMarkdown::parse(const QString& text) {
    // A new Parser for each call, so nothing carries over between texts.
    return Parser(text).parse();
}

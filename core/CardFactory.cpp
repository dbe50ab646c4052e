/*
 * Turns a note into its flashcards and into what each card shows. `parseClozes` finds cloze
 * markers by hand, and `validatedClozes` adds the content rules on top. `cards` works out which
 * ordinals a note needs, keeps the first existing card of each ordinal, and refuses any edit that
 * would drop one. `presentation` builds the question and answer text and, when the note has rich
 * documents, rebuilds the runs through `RunCursor` so each hidden cloze becomes a placeholder.
 * Cloze ranges are UTF-16 offsets into the exact text they were parsed from, so `render` must be
 * given clozes parsed from the document's own source text.
 */
#include "core/CardFactory.h"

#include "core/PlainText.h"
#include "core/QuendaError.h"
#include "core/Uuid.h"

#include <algorithm>
#include <map>
#include <set>

namespace CardFactory {
namespace detail {
namespace {

// Only ASCII digits count, so other Unicode digits never start or extend a cloze number.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// A marker numbered 1000 or more is not a cloze; with no leading zero that is any number of four digits
// or more, so the number never needs to be parsed beyond three digits.
constexpr qsizetype kMaxNumberDigits = 3;

} // namespace

// Finds the matches of \{\{c([1-9][0-9]*)::([^{}]+?)\}\} left to right, without overlap. Scanning by
// hand rather than with QRegularExpression keeps lone surrogates (which make the engine refuse the whole
// subject) from hiding every marker of a note, and keeps the scan linear.
QList<Cloze> parseClozes(QStringView text) {
    QList<Cloze> clozes;
    const qsizetype size = text.size();
    qsizetype from = 0;
    while (true) {
        // Every rejected candidate leaves `from` at start + 1, so a marker that begins inside a
        // rejected prefix is still found: in "{{c{{c1::a}}" the candidate at 0 fails on '{' and
        // the next search finds the one at 3.
        const qsizetype start = text.indexOf(u"{{c", from);
        if (start < 0)
            break;
        from = start + 1;
        qsizetype digitsEnd = start + 3;
        // Rejects a missing number and a leading zero, so "{{c::x}}" and "{{c0::x}}" are plain
        // text.
        if (digitsEnd >= size || text[digitsEnd] == u'0' || !isDigit(text[digitsEnd]))
            continue;
        // Consumes every digit, even past three, so the length check further down sees the whole
        // number.
        while (digitsEnd < size && isDigit(text[digitsEnd]))
            ++digitsEnd;
        if (digitsEnd + 1 >= size || text[digitsEnd] != u':' || text[digitsEnd + 1] != u':')
            continue;
        // The content runs to the first brace, which must open the closing "}}".
        const qsizetype contentStart = digitsEnd + 2;
        qsizetype contentEnd = contentStart;
        // Content stops at the first brace of either kind, so "{{c1::a{b}}}" fails at '{' rather
        // than matching a nested marker.
        while (contentEnd < size && text[contentEnd] != u'{' && text[contentEnd] != u'}')
            ++contentEnd;
        // Rejects empty content such as "{{c1::}}", and content that is followed by a single '}'
        // or by '{'.
        if (contentEnd == contentStart || contentEnd + 1 >= size || text[contentEnd] != u'}' ||
            text[contentEnd + 1] != u'}')
            continue;
        // `from` jumps past the closing braces only on a full match; this keeps matches from
        // overlapping, and `from` also serves as the marker's end below.
        from = contentEnd + 2;

        const QStringView digits = text.sliced(start + 3, digitsEnd - start - 3);
        // A marker with four or more digits is skipped after `from` has moved past it, so its
        // braces stay in the text that `validatedClozes` checks and make it throw.
        if (digits.size() > kMaxNumberDigits)
            continue;
        const QStringView content = text.sliced(contentStart, contentEnd - contentStart);
        // The first "::" splits the answer from the hint, and any later "::" stays in the hint.
        // "{{c1::Tokyo::city}}" gives answer "Tokyo" and hint "city"; a hint that is blank after
        // trimming becomes no hint.
        const qsizetype separator = content.indexOf(u"::");
        const QStringView answer = separator < 0 ? content : content.first(separator);
        std::optional<QString> hint;
        if (separator >= 0) {
            const QStringView trimmedHint = PlainText::trimmed(content.sliced(separator + 2));
            if (!trimmedHint.isEmpty())
                hint = trimmedHint.toString();
        }
        // For "{{c12::a::b}}" at 0: digitsEnd 5, contentStart 7, contentEnd 11, from 13. That
        // gives range {0,13}, contentRange {7,1} (the answer only, without the hint) and number
        // 12.
        clozes.append(Cloze{.range = {start, from - start},
                            .contentRange = {contentStart, answer.size()},
                            .number = digits.toLongLong(),
                            .text = answer.toString(),
                            .hint = hint});
    }
    return clozes;
}

// The checks run in this order and the first failure throws: no marker, a blank answer, a hint
// holding an embedded object, then braces left over outside the markers.
QList<Cloze> validatedClozes(QStringView text) {
    const QList<Cloze> clozes = parseClozes(text);
    if (clozes.isEmpty())
        throw QuendaError::invalidContent(QStringLiteral("Nascondi almeno una parola, per esempio {{c1::Tokyo}}."));
    for (const Cloze& cloze : clozes)
        if (PlainText::isBlank(cloze.text))
            throw QuendaError::invalidContent(QStringLiteral("Ogni parola nascosta deve contenere una risposta."));
    for (const Cloze& cloze : clozes)
        if (cloze.hint && cloze.hint->contains(QChar(kObjectReplacementCharacter)))
            throw QuendaError::invalidContent(
                QStringLiteral("Il suggerimento di una parola nascosta può contenere soltanto testo. Inserisci "
                               "immagini e formule nella risposta."));
    // Braces left once the markers are gone belong to nested, unbalanced or out-of-range markers.
    QString rest;
    qsizetype previousEnd = 0;
    for (const Cloze& cloze : clozes) {
        // The clozes come back in ascending, non-overlapping order, so each slice between the end
        // of one marker and the start of the next is valid.
        rest += text.sliced(previousEnd, cloze.range.location - previousEnd);
        previousEnd = cloze.range.end();
    }
    rest += text.sliced(previousEnd);
    if (rest.contains(u"{{") || rest.contains(u"}}"))
        throw QuendaError::invalidContent(QStringLiteral("Controlla le parentesi delle parole nascoste. Usa "
                                                         "{{c1::risposta}} senza annidare altre parentesi."));
    return clozes;
}

// Advances to the absolute position `target`, splitting a run at `target` when needed. When
// `keeping`, it returns the pieces with their run's attributes; otherwise it discards them. Empty
// runs are skipped. It returns nothing when `target` is not ahead, and it stops early if the runs
// end first.
QList<RichTextRun> RunCursor::consume(qsizetype target, bool keeping) {
    QList<RichTextRun> taken;
    while (m_position < target && m_index < m_runs.size()) {
        const RichTextRun& run = m_runs[m_index];
        if (m_offset >= run.text.size()) {
            ++m_index;
            m_offset = 0;
            continue;
        }
        const qsizetype n = std::min(target - m_position, run.text.size() - m_offset);
        if (keeping) {
            RichTextRun piece = run;
            piece.text = run.text.sliced(m_offset, n);
            taken.append(std::move(piece));
        }
        m_offset += n;
        m_position += n;
        if (m_offset >= run.text.size()) {
            ++m_index;
            m_offset = 0;
        }
    }
    return taken;
}

// Returns the whole first non-empty run from the current index, including one that is already
// partly consumed; this run supplies the placeholder's formatting.
std::optional<RichTextRun> RunCursor::currentRun() const {
    for (qsizetype i = m_index; i < m_runs.size(); ++i)
        if (!m_runs[i].text.isEmpty())
            return m_runs[i];
    return std::nullopt;
}

namespace {

// Gives "[hint]" when the cloze has a hint, and "[…]" otherwise.
QString placeholder(const Cloze& cloze) {
    return cloze.hint ? u'[' + *cloze.hint + u']' : QStringLiteral("[\u2026]");
}

} // namespace

// Walks the clozes in order. It copies the text before each marker, drops "{{cN::", then copies
// the answer or puts a placeholder in its place, and drops the "::hint}}" tail. With `hiding`
// empty, every answer shows and only the markers are removed.
RichTextDocument render(const RichTextDocument& document, const QList<Cloze>& clozes,
                        std::optional<std::int64_t> hiding) {
    qsizetype length = 0;
    for (const RichTextRun& run : document.runs)
        length += run.text.size();

    RunCursor cursor(document.runs);
    QList<RichTextRun> runs;
    for (const Cloze& cloze : clozes) {
        runs += cursor.consume(cloze.range.location, true);
        // Drops the marker prefix "{{cN::" without copying it.
        cursor.consume(cloze.contentRange.location, false);
        if (!hiding || cloze.number != *hiding) {
            runs += cursor.consume(cloze.contentRange.end(), true);
        } else {
            // The placeholder looks like the answer it stands for, without its link or attachment.
            const RichTextRun base = cursor.currentRun().value_or(RichTextRun{});
            runs.append(RichTextRun{.text = placeholder(cloze),
                                    .bold = base.bold,
                                    .italic = base.italic,
                                    .underline = base.underline,
                                    .style = base.style,
                                    .alignment = base.alignment});
            // Skips the hidden answer's own runs once the placeholder has stood in for them.
            cursor.consume(cloze.contentRange.end(), false);
        }
        // Drops the hint and the closing "}}".
        cursor.consume(cloze.range.end(), false);
    }
    // Copies whatever follows the last marker, up to the document's full length.
    runs += cursor.consume(length, true);
    return RichTextDocument{runs};
}

} // namespace detail

namespace {

using detail::Cloze;

const QString kMismatchMessage =
    QStringLiteral("Il testo della carta non corrisponde al contenuto formattato. Riapri l’editor e salva nuovamente.");

// A cloze note needs each distinct cloze number once, in ascending order, so "{{c2::a}} {{c1::b}}
// {{c2::c}}" needs {1,2}. A basic note needs {0} and a reversed note {0,1}; only those two require
// a non-blank back.
QList<std::int64_t> requiredOrdinals(const Note& note) {
    if (note.kind == NoteKind::cloze) {
        std::set<std::int64_t> numbers;
        for (const Cloze& cloze : detail::validatedClozes(note.front))
            numbers.insert(cloze.number);
        return QList<std::int64_t>(numbers.begin(), numbers.end());
    }
    if (PlainText::isBlank(note.back))
        throw QuendaError::invalidContent(QStringLiteral("Scrivi anche la risposta."));
    if (note.kind == NoteKind::reversed)
        return {0, 1};
    return {0};
}

QString removedOrdinalsMessage(NoteKind kind, const std::set<std::int64_t>& removed) {
    if (kind != NoteKind::cloze)
        return QStringLiteral("Questa modifica rimuoverebbe carte esistenti e i loro ripassi. Mantieni il tipo "
                              "originale della nota.");
    QStringList numbers;
    for (std::int64_t ordinal : removed)
        numbers.append(u'c' + QString::number(ordinal));
    return QStringLiteral("Mantieni i numeri delle parole nascoste già presenti (") + numbers.join(u", ") +
           QStringLiteral("). Rimuoverli o rinumerarli cancellerebbe le carte e i loro ripassi. Puoi modificare "
                          "il testo o aggiungere nuovi numeri.");
}

RichTextRun plainRun(const QString& text) {
    return RichTextRun{.text = text};
}

} // namespace

// Every check runs before any card is built, so invalid content or a dropped ordinal throws and
// leaves nothing half made.
QList<Flashcard> cards(const Note& note, const QList<Flashcard>& existing, Instant now) {
    validateMatchingDocument(note.frontDocument, note.front, kMismatchMessage);
    validateMatchingDocument(note.backDocument, note.back, kMismatchMessage);
    if (PlainText::isBlank(note.front))
        throw QuendaError::invalidContent(QStringLiteral("Scrivi il testo della domanda."));
    const QList<std::int64_t> required = requiredOrdinals(note);

    // The first existing card of each ordinal is the one that survives.
    std::map<std::int64_t, const Flashcard*> current;
    // Only cards of this note count; try_emplace keeps the first card per ordinal and ignores
    // later duplicates.
    for (const Flashcard& card : existing)
        if (card.noteID == note.id)
            current.try_emplace(card.ordinal, &card);

    std::set<std::int64_t> removed;
    for (const auto& [ordinal, card] : current)
        if (!required.contains(ordinal))
            removed.insert(ordinal);
    // An existing ordinal that is no longer required rejects the whole edit: removing c2 from a
    // note with cards c1 and c2 throws a message naming "c2".
    if (!removed.empty())
        throw QuendaError::invalidContent(removedOrdinalsMessage(note.kind, removed));

    QList<Flashcard> result;
    result.reserve(required.size());
    // Cards come out in ascending ordinal order. A kept card keeps its id and memory, and only its
    // deck follows the note. A missing ordinal gets a new random id and new-card memory at `now`.
    for (std::int64_t ordinal : required) {
        const auto found = current.find(ordinal);
        if (found != current.end()) {
            Flashcard kept = *found->second;
            kept.deckID = note.deckID;
            result.append(kept);
        } else {
            result.append(Flashcard{.id = Uuid::createRandom(),
                                    .noteID = note.id,
                                    .deckID = note.deckID,
                                    .ordinal = ordinal,
                                    .memory = MemoryState::newCard(now),
                                    .isSuspended = false});
        }
    }
    return result;
}

// For a reversed note, ordinal 1 swaps front and back; any other non-cloze card shows the note as
// written.
CardPresentation presentation(const Note& note, const Flashcard& card) {
    if (note.kind == NoteKind::reversed && card.ordinal == 1)
        return CardPresentation{note.back, note.front, std::nullopt, note.backDocument, note.frontDocument};
    if (note.kind != NoteKind::cloze)
        return CardPresentation{note.front, note.back, std::nullopt, note.frontDocument, note.backDocument};

    const std::int64_t hidden = card.ordinal;
    // Parsed without validation, so an invalid note still presents whatever markers it has.
    const QList<Cloze> clozes = detail::parseClozes(note.front);
    const QString back = PlainText::trimmed(note.back).toString();

    CardPresentation result;
    qsizetype previousEnd = 0;
    for (const Cloze& cloze : clozes) {
        const QStringView before = QStringView(note.front).sliced(previousEnd, cloze.range.location - previousEnd);
        result.question += before;
        // Every marker with the card's number is hidden, while other clozes show their answers;
        // the answer side shows all the answers, followed by the trimmed back after a blank line.
        result.question += cloze.number == hidden ? detail::placeholder(cloze) : cloze.text;
        result.answer += before;
        result.answer += cloze.text;
        previousEnd = cloze.range.end();
    }
    result.question += QStringView(note.front).sliced(previousEnd);
    result.answer += QStringView(note.front).sliced(previousEnd);
    if (!back.isEmpty())
        result.answer += QStringLiteral("\n\n") + back;

    // The hint comes from the first marker that carries the card's number.
    for (const Cloze& cloze : clozes) {
        if (cloze.number == hidden) {
            result.hint = cloze.hint;
            break;
        }
    }

    std::optional<RichTextDocument> answerDocument;
    if (note.frontDocument) {
        // Cloze positions must be measured in the document's own text: it may be a different (canonically
        // equivalent) normalization of `front`, whose positions would then cut the runs in wrong places.
        const QString source = note.frontDocument->sourceText();
        const QList<Cloze> documentClozes = source == note.front ? clozes : detail::parseClozes(source);
        result.questionDocument = detail::render(*note.frontDocument, documentClozes, hidden);
        // When a front document exists, the question text is rebuilt from the rendered runs, so
        // text and document stay in step.
        result.question = result.questionDocument->sourceText();
        answerDocument = detail::render(*note.frontDocument, documentClozes, std::nullopt);
    } else if (note.backDocument) {
        // With a back document but no front document, the front becomes one plain run, so the
        // answer document can carry the back's formatted runs.
        answerDocument = detail::render(RichTextDocument{{plainRun(note.front)}}, clozes, std::nullopt);
    }
    if (answerDocument) {
        if (!back.isEmpty()) {
            // The back document's runs are appended as they stand, and the plain back is used only
            // when there is no back document.
            answerDocument->runs.append(plainRun(QStringLiteral("\n\n")));
            if (note.backDocument)
                answerDocument->runs += note.backDocument->runs;
            else
                answerDocument->runs.append(plainRun(back));
        }
        result.answer = answerDocument->sourceText();
        result.answerDocument = std::move(answerDocument);
    }
    return result;
}

// Parses without validation and returns the distinct numbers in ascending order; it is empty when
// the text has no markers.
QList<std::int64_t> clozeNumbers(const QString& text) {
    std::set<std::int64_t> numbers;
    for (const Cloze& cloze : detail::parseClozes(text))
        numbers.insert(cloze.number);
    return QList<std::int64_t>(numbers.begin(), numbers.end());
}

} // namespace CardFactory

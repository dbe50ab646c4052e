/*
 * Turns delimited spreadsheet text into a snapshot of one deck's notes and cards, and turns notes
 * back into CSV. `read` drops a byte-order mark, lets `detectDelimiter` pick the separator from
 * the first record and runs the `parse` state machine. It then removes blank records and maps
 * columns either from a header that `column` recognises or by position. Each data row becomes a
 * note whose identifier comes from its id cell or from `stableUUID` over its content, and its
 * cards get identifiers derived from the note's. `write` emits header words that `column`
 * recognises and joins tags with ';', which `splitTags` splits again.
 */
#include "exchange/CSVExchange.h"

#include "core/CardFactory.h"
#include "core/PlainText.h"
#include "core/QuendaError.h"

#include <QCryptographicHash>
#include <QHash>

#include <algorithm>

namespace CSVExchange {

namespace {

// Every refusal in this file is invalid content, so the caller shows the message as the reason the
// file was rejected.
[[noreturn]] void refuse(const QString& message) {
    throw QuendaError::invalidContent(message);
}

// A lone CR, a lone LF and each half of CR LF all count here; `parse` merges CR LF itself.
bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r';
}

// A record counts as blank when every cell is empty or whitespace, which includes a record with no
// cells at all.
bool isBlank(const QStringList& record) {
    return std::all_of(record.cbegin(), record.cend(), [](const QString& cell) { return cell.trimmed().isEmpty(); });
}

QString invalidQuote(qsizetype line) {
    return QStringLiteral("Virgolette non valide alla riga %1.").arg(line);
}

// Both ';' and '|' separate tags. Each piece is trimmed, and empty pieces and repeats are dropped.
// The result is sorted, so "b; a|b" gives ["a", "b"], and the order of tags in a cell never
// changes the content-derived identifier.
QStringList splitTags(const QString& cell) {
    QStringList tags;
    qsizetype start = 0;
    // The loop runs one past the end so that the piece after the last separator is also flushed.
    for (qsizetype i = 0; i <= cell.size(); ++i) {
        if (i == cell.size() || cell[i] == u';' || cell[i] == u'|') {
            const QString tag = cell.mid(start, i - start).trimmed();
            if (!tag.isEmpty() && !tags.contains(tag))
                tags.append(tag);
            start = i + 1;
        }
    }
    std::sort(tags.begin(), tags.end());
    return tags;
}

// Every field is wrapped in quotes and each inner quote is doubled, so `say "hi"` becomes `"say
// ""hi"""`. Delimiters and line breaks inside a field then need no escaping of their own.
QString quoted(const QString& field) {
    QString out;
    out.reserve(field.size() + 2);
    out += u'"';
    for (const QChar c : field) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
    return out;
}

} // namespace

// Only the first record is counted: a line break outside quotes stops the scan, while quoted text,
// including its line breaks and delimiters, is skipped. Because only a strictly greater count
// replaces the current choice, ties keep tab, then comma. For example, "a;b,c" gives one comma and
// one semicolon, so the comma wins. Text with no separator at all gives tab.
QChar detectDelimiter(QStringView text) {
    qsizetype tabs = 0, commas = 0, semicolons = 0;
    bool insideQuotes = false;
    for (const QChar c : text) {
        if (c == u'"')
            insideQuotes = !insideQuotes;
        else if (insideQuotes)
            continue;
        else if (isLineBreak(c))
            break;
        else if (c == u'\t')
            ++tabs;
        else if (c == u',')
            ++commas;
        else if (c == u';')
            ++semicolons;
    }
    QChar delimiter = u'\t';
    qsizetype best = tabs;
    if (commas > best) {
        delimiter = u',';
        best = commas;
    }
    if (semicolons > best)
        delimiter = u';';
    return delimiter;
}

QList<QStringList> parse(QStringView text, QChar delimiter) {
    // startOfCell: nothing read in this cell yet; unquoted: plain characters read; quoted: inside
    // quotes; afterQuote: a quote just closed a quoted run or starts a doubled quote.
    enum class State { startOfCell, unquoted, quoted, afterQuote };
    State state = State::startOfCell;
    QList<QStringList> records;
    QStringList record;
    QString cell;
    // Remembers that the current cell was quoted, so that a final `""` with no line break after it
    // still yields a record holding one empty cell.
    bool quoteSeen = false;
    // Counts physical lines, including those inside quoted cells, so that quote errors point at
    // the line an editor would show.
    qsizetype line = 1;

    const auto endCell = [&] {
        record.append(cell);
        cell.clear();
        quoteSeen = false;
    };
    const auto endRecord = [&] {
        endCell();
        records.append(record);
        record.clear();
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        // The check runs before each character, so the text is refused as soon as
        // kMaxParsedRecords records exist and any character remains. The trailing record added
        // after the loop can therefore never exceed the limit.
        if (records.size() > kMaxParsedRecords - 1)
            refuse(QStringLiteral("Il file contiene troppe righe."));
        const QChar c = text[i];
        const bool lineBreak = isLineBreak(c);
        // CR LF is one line break: its LF travels with the CR.
        const bool crlf = c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';

        switch (state) {
        case State::startOfCell:
        case State::unquoted:
            if (c == delimiter) {
                endCell();
                state = State::startOfCell;
            } else if (lineBreak) {
                endRecord();
                state = State::startOfCell;
            } else if (c == u'"') {
                // A quote is only allowed as the first character of a cell; `ab"c` is refused
                // rather than guessed at.
                if (state == State::unquoted)
                    refuse(invalidQuote(line));
                quoteSeen = true;
                state = State::quoted;
            } else {
                cell += c;
                state = State::unquoted;
            }
            break;
        case State::quoted:
            if (c == u'"') {
                state = State::afterQuote;
            } else {
                cell += c;
                // Inside quotes a CR LF is kept as both characters. The LF is appended here
                // because the step at the end of the loop skips it.
                if (crlf)
                    cell += u'\n';
            }
            break;
        case State::afterQuote:
            // Two quotes in a row inside a quoted cell stand for one literal quote, and the cell
            // stays quoted.
            if (c == u'"') {
                cell += c;
                state = State::quoted;
            } else if (c == delimiter) {
                endCell();
                state = State::startOfCell;
            } else if (lineBreak) {
                endRecord();
                state = State::startOfCell;
            } else if (c != u' ') {
                refuse(invalidQuote(line));
            }
            break;
        }
        if (lineBreak) {
            if (crlf)
                ++i;
            ++line;
        }
    }

    if (state == State::quoted)
        refuse(QStringLiteral("Una cella contiene virgolette aperte senza chiusura."));
    // A text ending in a line break has already closed its last record, so no empty trailing
    // record is added. Text without a final break ("a,b") or ending in a delimiter ("a,") still
    // closes its pending record here.
    if (!cell.isEmpty() || quoteSeen || !record.isEmpty())
        endRecord();
    return records;
}

std::optional<Column> column(QStringView cell) {
    static const QHash<QString, Column> words{
        {QStringLiteral("front"), Column::front},     {QStringLiteral("fronte"), Column::front},
        {QStringLiteral("domanda"), Column::front},   {QStringLiteral("question"), Column::front},
        {QStringLiteral("term"), Column::front},      {QStringLiteral("termine"), Column::front},
        {QStringLiteral("back"), Column::back},       {QStringLiteral("retro"), Column::back},
        {QStringLiteral("risposta"), Column::back},   {QStringLiteral("answer"), Column::back},
        {QStringLiteral("definition"), Column::back}, {QStringLiteral("definizione"), Column::back},
        {QStringLiteral("tags"), Column::tags},       {QStringLiteral("tag"), Column::tags},
        {QStringLiteral("etichette"), Column::tags},  {QStringLiteral("type"), Column::kind},
        {QStringLiteral("tipo"), Column::kind},       {QStringLiteral("kind"), Column::kind},
        {QStringLiteral("id"), Column::id},           {QStringLiteral("uuid"), Column::id},
        {QStringLiteral("noteid"), Column::id},       {QStringLiteral("note_id"), Column::id},
    };
    // Header words are compared after trimming and lower-casing, so " Domanda " and "QUESTION"
    // both name the front column. Unknown words give nothing, and those columns are then ignored
    // by `read`.
    const auto found = words.constFind(cell.trimmed().toString().toLower());
    if (found == words.cend())
        return std::nullopt;
    return found.value();
}

NoteKind noteKind(const QString& cell, qsizetype row) {
    const QString value = cell.trimmed().toLower();
    // An empty kind cell means basic, so files with a kind column may leave it blank for ordinary
    // notes.
    if (value.isEmpty() || value == u"basic" || value == u"base" || value == u"domanda e risposta")
        return NoteKind::basic;
    if (value == u"reversed" || value == u"reverse" || value == u"inversa" || value == u"anche al contrario")
        return NoteKind::reversed;
    if (value == u"cloze" || value == u"parole nascoste")
        return NoteKind::cloze;
    refuse(QStringLiteral("Il tipo di carta alla riga %1 non è supportato: %2.").arg(row).arg(cell));
}

// Each part is prefixed with its UTF-8 byte length and a colon, so ["ab", "c"] hashes "2:ab1:c"
// and ["a", "bc"] hashes "1:a2:bc": no two lists of parts share one hashed text. The first 16
// bytes of the SHA-256 digest become the identifier.
Uuid stableUUID(const QStringList& parts) {
    QByteArray text;
    for (const QString& part : parts) {
        const QByteArray utf8 = part.toUtf8();
        text += QByteArray::number(utf8.size());
        text += ':';
        text += utf8;
    }
    const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Sha256);
    Uuid::Bytes bytes;
    std::copy_n(reinterpret_cast<const std::uint8_t*>(digest.constData()), bytes.size(), bytes.begin());
    // Sets the version nibble to 8 and the variant bits to 10, as the UUID layout requires for a
    // custom, hash-based identifier.
    bytes[6] = std::uint8_t((bytes[6] & 0x0f) | 0x80);
    bytes[8] = std::uint8_t((bytes[8] & 0x3f) | 0x80);
    return Uuid(bytes);
}

LibrarySnapshot read(const QString& input, const Deck& deck, Instant now) {
    // The limit applies to the UTF-8 size of the decoded text, so it matches the size of a UTF-8
    // file on disk.
    if (PlainText::utf8Size(input) > kMaxTextBytes)
        refuse(QStringLiteral("Il file di testo supera 32 MB."));
    QStringView text(input);
    if (text.startsWith(QChar(0xfeff)))
        text = text.mid(1);

    QList<QStringList> records = parse(text, detectDelimiter(text));
    // Blank records are removed before the header check and before counting, so row numbers in
    // later messages count non-blank records, with the header, when present, as row 1.
    records.removeIf(isBlank);
    if (records.isEmpty())
        refuse(QStringLiteral("Il file non contiene carte da importare."));
    if (records.size() > kMaxNonBlankRecords)
        refuse(QStringLiteral("Importa al massimo 50.000 carte per volta."));

    QList<std::optional<Column>> columns;
    for (const QString& cell : records.first())
        columns.append(column(cell));
    const auto count = [&columns](Column wanted) {
        return std::count(columns.cbegin(), columns.cend(), std::optional<Column>(wanted));
    };
    qsizetype firstDataRecord = 0;
    // Without a recognised front or back word, the first record is data. Two to five cells map, in
    // order, to front, back, tags, kind and id.
    if (count(Column::front) == 0 && count(Column::back) == 0) {
        const qsizetype cells = records.first().size();
        if (cells < 2 || cells > 5)
            refuse(QStringLiteral("Servono almeno due colonne: domanda e risposta."));
        static constexpr Column positional[] = {Column::front, Column::back, Column::tags, Column::kind, Column::id};
        columns.clear();
        for (qsizetype i = 0; i < cells; ++i)
            columns.append(positional[i]);
    } else {
        // A header must name front and back exactly once. Tags, kind and id are optional but may
        // appear at most once each, so `indexOf` below finds a single column for each.
        if (count(Column::front) != 1 || count(Column::back) != 1)
            refuse(QStringLiteral("L’intestazione deve contenere una colonna Domanda e una colonna Risposta."));
        if (count(Column::tags) > 1 || count(Column::kind) > 1 || count(Column::id) > 1)
            refuse(QStringLiteral("L’intestazione contiene colonne duplicate."));
        if (records.size() < 2)
            refuse(QStringLiteral("Il file contiene solo l’intestazione, senza carte."));
        firstDataRecord = 1;
    }
    const auto indexOf = [&columns](Column wanted) -> qsizetype {
        return columns.indexOf(std::optional<Column>(wanted));
    };
    const qsizetype frontAt = indexOf(Column::front), backAt = indexOf(Column::back), tagsAt = indexOf(Column::tags),
                    kindAt = indexOf(Column::kind), idAt = indexOf(Column::id);

    const QString deckText = deck.id.toString();
    LibrarySnapshot snapshot{.libraryID = Uuid::createRandom(), .decks = {deck}};
    QHash<Uuid, qsizetype> noteIndexes;

    for (qsizetype r = firstDataRecord; r < records.size(); ++r) {
        const QStringList& record = records[r];
        const qsizetype row = r + 1;
        if (record.size() != columns.size())
            refuse(QStringLiteral("La riga %1 ha %2 colonne; ne erano previste %3.")
                       .arg(row)
                       .arg(record.size())
                       .arg(columns.size()));
        // A column the file lacks has index -1 and reads as an empty cell, which means no tags,
        // basic kind and no id.
        const auto cellAt = [&record](qsizetype at) { return at < 0 ? QString() : record[at]; };

        Note note;
        note.deckID = deck.id;
        note.front = cellAt(frontAt).trimmed();
        note.back = cellAt(backAt).trimmed();
        note.kind = noteKind(cellAt(kindAt), row);
        note.tags = splitTags(cellAt(tagsAt));
        note.createdAt = now;
        note.updatedAt = now;
        const QString idText = cellAt(idAt).trimmed();
        if (!idText.isEmpty()) {
            const std::optional<Uuid> id = Uuid::fromString(idText);
            if (!id)
                refuse(QStringLiteral("L’identificativo della carta alla riga %1 non è valido.").arg(row));
            note.id = *id;
        } else {
            // Without an id, the identifier depends on the deck, kind, trimmed front and back and
            // the sorted tags. Importing the same rows into the same deck again therefore yields
            // the same notes.
            note.id = stableUUID({QStringLiteral("quenda-csv-note-v1"), deckText, rawValue(note.kind), note.front,
                                  note.back, note.tags.join(u';')});
        }

        QList<Flashcard> cards;
        try {
            // Cards are generated before the duplicate check, so a row whose content cannot make
            // cards is refused even when it repeats an earlier row.
            cards = CardFactory::cards(note, {}, now);
        } catch (const QuendaError& error) {
            refuse(QStringLiteral("Riga %1: %2").arg(row).arg(error.message()));
        }

        // A row repeating an earlier row's identifier and content is skipped, so listing a note
        // twice is harmless. The same identifier with different content is refused.
        if (const auto earlier = noteIndexes.constFind(note.id); earlier != noteIndexes.cend()) {
            const Note& first = snapshot.notes[earlier.value()];
            if (first.front == note.front && first.back == note.back && first.kind == note.kind &&
                first.tags == note.tags)
                continue;
            refuse(QStringLiteral("Due righe diverse usano lo stesso identificativo di carta."));
        }
        const QString noteText = note.id.toString();
        // Card identifiers derive from the note identifier and each card's ordinal, so
        // re-importing gives the same cards as well.
        for (Flashcard& card : cards)
            card.id = stableUUID({QStringLiteral("quenda-csv-card-v1"), noteText, QString::number(card.ordinal)});
        noteIndexes.insert(note.id, snapshot.notes.size());
        snapshot.notes.append(std::move(note));
        snapshot.cards.append(cards);
    }
    return snapshot;
}

QString write(const QList<Note>& notes) {
    QString out = QStringLiteral("front,back,tags,type,id\r\n");
    for (const Note& note : notes) {
        // A note with a formatted document writes that document's export text instead of its plain
        // field.
        const QString front = note.frontDocument ? note.frontDocument->exportText() : note.front;
        const QString back = note.backDocument ? note.backDocument->exportText() : note.back;
        out += quoted(front) + u',' + quoted(back) + u',' + quoted(note.tags.join(u';')) + u',' +
               quoted(rawValue(note.kind)) + u',' + quoted(note.id.toString()) + QStringLiteral("\r\n");
    }
    return out;
}

} // namespace CSVExchange

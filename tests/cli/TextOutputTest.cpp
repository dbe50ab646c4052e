/*
 * Checks that text taken from imported packages never reaches the terminal as live control
 * characters, that JSON output still returns that text unchanged, and that rich documents print as
 * plain export text. `reachesTerminalRaw` scans the raw UTF-8 bytes of a command's stdout or
 * stderr. `importOne` writes a backup beside the library and imports it, and returns the path so
 * that commands such as `inspect` can read it again.
 */
#include "BackupFile.h"
#include "support/Cli.h"
#include "support/QtPrinters.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace {

// A control character other than tab and line feed, as it would reach the terminal: C0, DEL or C1
// (U+0080 to U+009F, two bytes in UTF-8).
bool reachesTerminalRaw(const QByteArray& text) {
    // The scan works on raw bytes rather than decoded text, so it judges exactly what a terminal
    // would receive.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F)
            return true;
        // C1 characters U+0080 to U+009F encode as 0xC2 followed by 0x80 to 0x9F, so U+009B
        // arrives as C2 9B. In valid UTF-8 the byte after 0xC2 is at least 0x80, which is why an
        // upper bound alone is enough.
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

QString importOne(const CliLibrary& library, const LibrarySnapshot& content) {
    // Every call writes to the same file name, so a second import in one library would overwrite
    // the first file.
    const QString file = library.path(QStringLiteral("ricevuto.quenda"));
    writeBackup(content, file);
    library.json({QStringLiteral("import"), file});
    return file;
}

} // namespace

// Text from a file cannot recolour, retitle or clear the terminal: its control characters are shown.
TEST(TextOutputTest, ControlCharactersAreShownNotObeyed) {
    CliLibrary library;
    // ESC sequences and a carriage return must be neutralised, while the tab is one of the
    // characters allowed through.
    const QString front = QStringLiteral("\x1b[31mrosso\x1b[0m\tvia\rx");
    // The back carries the single-character C1 control U+009B and DEL, which covers the two cases
    // the scan handles apart from C0.
    const QString back = QStringLiteral("fine") + QChar(0x9B) + QStringLiteral("2J") + QChar(0x7F);
    const QString file =
        importOne(library, oneDeckLibrary(QStringLiteral("Mazzo\x1b]0;titolo\x07"),
                                          {Note{.front = front, .back = back, .tags = {QStringLiteral("x\x1b[2J")}}}));
    const QJsonObject card = library.json({QStringLiteral("queue")}).array()[0].toObject();
    const QString cardID = card[u"id"].toString();

    // The list covers every command that prints deck names, tags or card text, plus `show` with a
    // malformed id, since error messages echo their input too.
    const QList<QStringList> commands = {
        {"decks"},        {"notes"},         {"queue"}, {"cards", card[u"noteID"].toString()},
        {"show", cardID}, {"inspect", file}, {"study"}, {"show", "\x1b[2J"}};
    for (const QStringList& command : commands) {
        // " q" is fed to every command; only `study` reads it, to reveal the card and quit.
        const CliRun run = library.run(command, " q");
        EXPECT_FALSE(reachesTerminalRaw(run.out)) << command.join(u' ').toStdString() << ": " << run.out.toStdString();
        EXPECT_FALSE(reachesTerminalRaw(run.err)) << command.join(u' ').toStdString() << ": " << run.err.toStdString();
    }
    const QString shown = QString::fromUtf8(library.run({QStringLiteral("show"), cardID}).out);
    // ESC and CR become visible symbols, while the tab stays as it is.
    EXPECT_TRUE(shown.contains(QStringLiteral("␛[31mrosso␛[0m\tvia␍x"))) << shown.toStdString();
    // A C1 character is written as its code point in angle brackets, and DEL as its own symbol.
    EXPECT_TRUE(shown.contains(QStringLiteral("fine<U+009B>2J␡"))) << shown.toStdString();
    EXPECT_TRUE(library.run({QStringLiteral("show"), QStringLiteral("\x1b[2J")})
                    .err.contains("identificativo non valido: \xe2\x90\x9b[2J"));

    // JSON escapes the characters itself and gives them back exactly.
    const QJsonObject json = library.json({QStringLiteral("show"), cardID}).object();
    // Escaping applies only to text output: JSON carries the original characters, so the values
    // match the inputs exactly.
    EXPECT_EQ(json[u"question"].toString(), front);
    EXPECT_EQ(json[u"answer"].toString(), back);
}

// Images and formulas read as the document's export text, never as the placeholder character.
TEST(TextOutputTest, DocumentsReadAsTheirExportText) {
    CliLibrary library;
    // The smallest PNG: one transparent pixel.
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
    // The image file is named by the SHA-256 hex digest of its bytes plus ".png", the same name
    // the run's imageID refers to, so the import can find it.
    const QString image =
        QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex()) + QStringLiteral(".png");
    QFile imageFile(library.path(image));
    ASSERT_TRUE(imageFile.open(QIODevice::WriteOnly));
    imageFile.write(png);
    imageFile.close();

    // U+FFFC marks the place of an attachment in a run's text, and the run's latex or imageID says
    // what it is.
    const QChar attachment(0xFFFC);
    const RichTextDocument front{{RichTextRun{.text = QStringLiteral("Area ")},
                                  RichTextRun{.text = attachment, .latex = QStringLiteral("\\pi r^2")},
                                  RichTextRun{.text = attachment, .imageID = image}}};
    const RichTextDocument back{
        {RichTextRun{.text = QStringLiteral("Vedi ")},
         RichTextRun{.text = QStringLiteral("qui"), .link = QStringLiteral("https://esempio.it")}}};
    importOne(library, oneDeckLibrary(QStringLiteral("Geometria"), {Note{.front = front.sourceText(),
                                                                         .back = back.sourceText(),
                                                                         .frontDocument = front,
                                                                         .backDocument = back}}));
    const QString card = library.json({QStringLiteral("queue")}).array()[0][u"id"].toString();

    // Expected export forms: a formula wrapped in \( \), an image as "[Immagine]", and a link as
    // its text followed by the URL in parentheses.
    const QString question = QStringLiteral("Area \\(\\pi r^2\\)[Immagine]");
    const QString answer = QStringLiteral("Vedi qui (https://esempio.it)");
    const struct {
        QStringList command;
        QStringList expected;
    } cases[] = {
        {{"notes"}, {question, answer}},
        {{"queue"}, {question}},
        {{"show", card}, {question, answer}},
        {{"study"}, {question, answer}},
    };
    for (const auto& c : cases) {
        const QString out = QString::fromUtf8(library.run(c.command, " q").out);
        for (const QString& text : c.expected)
            EXPECT_TRUE(out.contains(text)) << c.command.join(u' ').toStdString() << ": " << out.toStdString();
        // Whatever the command, the U+FFFC placeholder must not leak into the printed text.
        EXPECT_FALSE(out.contains(attachment)) << c.command.join(u' ').toStdString();
    }
}

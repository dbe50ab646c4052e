/*
 * Tests how quenda-cli reads its command line: option-like values after a command name,
 * per-command help that must work without creating a library, and the Italian wording of
 * argument-count errors. Runs go through CliLibrary, which holds a library folder, or through
 * runCli when no library is needed.
 */
#include "support/Cli.h"
#include "support/QtPrinters.h"

#include <QFileInfo>

// Values that look like options stay values: once the command is named, its arguments are its own.
TEST(CommandLineTest, CommandValuesAreNeverReadAsOptions) {
    CliLibrary library;
    const QString deck = library.newDeck(QStringLiteral("--now"));
    // "--json" and "--data-dir" here are the values of --front and --back, and "--now" above is a
    // deck name; each is stored literally.
    const QJsonObject note = library
                                 .json({"note-save", "--deck", deck, "--kind", "basic", "--front", "--json", "--back",
                                        "--data-dir", "--tags", "cli"})
                                 .object();
    EXPECT_EQ(note[u"front"].toString(), QStringLiteral("--json"));
    EXPECT_EQ(note[u"back"].toString(), QStringLiteral("--data-dir"));
    EXPECT_EQ(note[u"tags"].toArray(), QJsonArray{QStringLiteral("cli")});
    EXPECT_EQ(library.json({QStringLiteral("decks")}).array()[0][u"name"].toString(), QStringLiteral("--now"));
    EXPECT_EQ(library.json({QStringLiteral("status")}).object()[u"notes"].toInt(), 1);

    // A global option after the command name is refused, with where it belongs.
    const CliRun late = library.run({QStringLiteral("status"), QStringLiteral("--json")});
    // Exit code 2 marks a usage error, distinct from 1 for a refused operation.
    EXPECT_EQ(late.exitCode, 2);
    EXPECT_TRUE(QString::fromUtf8(late.err).contains(QStringLiteral("--json è un’opzione globale")))
        << late.err.toStdString();
}

TEST(CommandLineTest, EveryCommandExplainsItselfWithoutOpeningALibrary) {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("dati"));
    const CliRun help = runCli({QStringLiteral("--help")});
    const QString listing = QString::fromUtf8(help.out);
    QStringList commands;
    // Command names are the first word of each line after the "Comandi:" heading, with the line
    // for help itself left out.
    for (const QString& line : listing.sliced(listing.indexOf(QStringLiteral("Comandi:"))).split(u'\n').mid(1))
        if (!line.isEmpty() && !line.startsWith(QStringLiteral("  help ")))
            commands.append(line.trimmed().section(u' ', 0, 0));
    // A lower bound, so a listing parse that finds nothing cannot pass by testing no command.
    ASSERT_GE(commands.size(), 20) << listing.toStdString();

    for (const QString& command : commands) {
        for (const QStringList& arguments :
             {QStringList{QStringLiteral("--data-dir"), data, command, QStringLiteral("--help")},
              QStringList{QStringLiteral("help"), command}}) {
            const CliRun run = runCli(arguments);
            EXPECT_EQ(run.exitCode, 0) << arguments.join(u' ').toStdString();
            // The usage line must name the command followed by a space or a line end, so a longer
            // command sharing its prefix cannot match.
            EXPECT_TRUE(run.out.startsWith("Uso: quenda-cli [opzioni globali] " + command.toUtf8() + ' ') ||
                        run.out.startsWith("Uso: quenda-cli [opzioni globali] " + command.toUtf8() + '\n'))
                << run.out.toStdString();
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        }
    }
    // Help runs pass --data-dir, yet that folder must never be created.
    EXPECT_FALSE(QFileInfo::exists(data));
    // Asking help about an unknown command is a usage error.
    EXPECT_EQ(runCli({QStringLiteral("help"), QStringLiteral("nessuno")}).exitCode, 2);
}

TEST(CommandLineTest, CountsArgumentsInItalian) {
    CliLibrary library;
    const struct {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{"show"}, QStringLiteral("serve 1 argomento, ricevuti 0")},
        {{"show", "a", "b"}, QStringLiteral("serve 1 argomento, ricevuti 2")},
        {{"export-deck", "a"}, QStringLiteral("servono 2 argomenti, ricevuto 1")},
        {{"review", "a", "b", "c"}, QStringLiteral("servono 2 argomenti, ricevuti 3")},
        {{"status", "a"}, QStringLiteral("argomenti di troppo")},
    };
    for (const auto& c : cases) {
        const CliRun run = library.run(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(QString::fromUtf8(run.err).startsWith(QStringLiteral("quenda-cli: ") + c.message + u'\n'))
            << run.err.toStdString();
    }
}

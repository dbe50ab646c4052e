/*
 * Entry point of quenda-cli: reads the global options, picks a command from a fixed table by name
 * and runs it, or prints help. Commands with a plain run function, such as schedule, work on the
 * standard streams alone. The others get a CliContext around a started AppModel, with a clock
 * built from --now and --tz. Exit status is 0 on success, 2 on a usage error with usage text on
 * stderr, and 1 when a library command is refused.
 */
#include "app/cli/CliCommand.h"
#include "app/cli/CliContext.h"
#include "app/cli/EditCommands.h"
#include "app/cli/GlobalOptions.h"
#include "app/cli/LibraryCommands.h"
#include "app/cli/ReviewCommands.h"
#include "app/cli/ScheduleCommand.h"
#include "app/cli/TerminalText.h"
#include "app/cli/TransferCommands.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <iostream>
#include <string>

namespace {

// Every command, in the order `--help` lists them.
const CliCommand kCommands[] = {
    {"status", "conteggi dell’archivio e carte da ripassare ora", nullptr, "status", runStatusCommand},
    {"decks", "elenca i mazzi", nullptr, "decks", runDecksCommand},
    {"notes", "elenca le note, le più recenti prima", nullptr, "notes [--deck ID] [--search TESTO]", runNotesCommand},
    {"queue", "le carte da studiare ora, nell’ordine di studio", nullptr, "queue [--deck ID]", runQueueCommand},
    {"cards", "le carte di una nota, con stato e scadenza", nullptr, "cards NOTA", runCardsCommand},
    {"show", "domanda e risposta di una carta", nullptr, "show CARTA", runShowCommand},
    {"preview", "quando tornerebbe la carta con ciascuna valutazione", nullptr, "preview CARTA", runPreviewCommand},
    {"review", "registra un ripasso (1-4 o again/hard/good/easy)", nullptr, "review CARTA VALUTAZIONE",
     runReviewCommand},
    {"undo", "annulla l’ultimo ripasso", nullptr, "undo", runUndoCommand},
    {"study", "ripasso interattivo nel terminale", nullptr, "study [--deck ID]", runStudyCommand},
    {"deck-save", "crea un mazzo o ne modifica uno esistente", nullptr,
     "deck-save [--id ID] --name NOME [--subtitle TESTO] [--symbol SIMBOLO] [--color RRGGBB]", runDeckSaveCommand},
    {"note-save", "crea una nota o ne modifica una esistente", nullptr,
     "note-save --deck ID --kind basic|reversed|cloze --front TESTO [--back TESTO] [--tags a,b] [--id ID]",
     runNoteSaveCommand},
    {"delete-deck", "elimina un mazzo con le sue note", nullptr, "delete-deck MAZZO", runDeleteDeckCommand},
    {"delete-note", "elimina una nota con le sue carte", nullptr, "delete-note NOTA", runDeleteNoteCommand},
    {"suspend", "sospende le carte di una nota, o le riprende", nullptr, "suspend NOTA", runSuspendCommand},
    {"prefs", "mostra o cambia le impostazioni di studio", nullptr, "prefs [--daily-new N] [--retention R]",
     runPrefsCommand},
    {"add-example", "aggiunge il mazzo di esempio", nullptr, "add-example", runAddExampleCommand},
    {"inspect", "legge un file da importare senza importarlo", nullptr, "inspect FILE", runInspectCommand},
    {"import", "importa un pacchetto o un file CSV/TSV", nullptr, "import FILE [--replace]", runImportCommand},
    {"export-backup", "esporta un backup completo", nullptr, "export-backup FILE", runExportBackupCommand},
    {"export-deck", "esporta un mazzo come pacchetto", nullptr, "export-deck MAZZO FILE", runExportDeckCommand},
    {"export-csv", "esporta le note di un mazzo come CSV", nullptr, "export-csv MAZZO FILE", runExportCSVCommand},
    {"image-add", "aggiunge un’immagine all’archivio e ne stampa l’identificativo", nullptr, "image-add FILE",
     runImageAddCommand},
    {"schedule", "calcola il prossimo stato di ripasso di ogni carta letta da stdin (righe JSON)", runScheduleCommand,
     "schedule < richieste.jsonl"},
};

// Builds the full help text: the global options, then one aligned line per table command, then
// help.
std::string usage() {
    std::string text = "Uso: quenda-cli [opzioni globali] COMANDO [argomenti]\n"
                       "\n"
                       "Opzioni globali, prima del nome del comando:\n"
                       "  --data-dir DIR   cartella dei dati (altrimenti QUENDA_DATA_DIR)\n"
                       "  --now ISTANTE    l’ora attuale, in ISO 8601 (es. 2026-12-11T09:00:00Z)\n"
                       "  --tz ZONA        il fuso orario dell’utente (es. Europe/Rome)\n"
                       "  --json           stampa un documento JSON\n"
                       "\n"
                       "Comandi:\n";
    auto line = [&text](const char* name, const char* summary) {
        std::string padded = std::string("  ") + name;
        // Names are padded to column 17 with at least two spaces after them: "  status" (8
        // characters) grows to 17, while a name of 16 characters, 18 with the indent, would get
        // 20.
        padded.resize(std::max<std::size_t>(padded.size() + 2, 17), ' ');
        text += padded + summary + "\n";
    };
    for (const CliCommand& command : kCommands)
        line(command.name, command.summary);
    // help has no table entry, so its line is added by hand at the end.
    line("help", "mostra questo aiuto; help COMANDO (o COMANDO --help) spiega un comando");
    return text;
}

std::string commandUsage(const CliCommand& command) {
    return std::string("Uso: quenda-cli [opzioni globali] ") + command.synopsis + "\n";
}

// `quenda-cli help COMMAND` and `quenda-cli COMMAND --help`.
std::string commandHelp(const CliCommand& command) {
    QString summary = QString::fromUtf8(command.summary);
    // The summary's first letter is capitalised and a full stop added: "elenca i mazzi" prints as
    // "Elenca i mazzi.".
    summary[0] = summary[0].toUpper();
    return commandUsage(command) + "\n" + summary.toStdString() +
           ".\nLe opzioni globali (quenda-cli --help) vanno prima del nome del comando.\n";
}

const CliCommand* findCommand(const QString& name) {
    // Names must match exactly, so neither other letter case nor abbreviations are accepted.
    for (const CliCommand& command : kCommands)
        if (name == QLatin1String(command.name))
            return &command;
    return nullptr;
}

bool isHelpOption(const QString& argument) {
    return argument == u"--help" || argument == u"-h";
}

QTimeZone parseZone(const std::optional<QString>& text) {
    // Without --tz the system zone is used; an unknown zone name is a usage error.
    if (!text)
        return QTimeZone::systemTimeZone();
    const QTimeZone zone(text->toUtf8());
    if (!zone.isValid())
        throw UsageError{QStringLiteral("fuso orario sconosciuto: %1").arg(*text)};
    return zone;
}

std::optional<Instant> parseNow(const std::optional<QString>& text, const QTimeZone& zone) {
    if (!text)
        return std::nullopt;
    // The text must be ISO 8601, optionally with milliseconds; anything else is a usage error.
    QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!time.isValid())
        throw UsageError{QStringLiteral("istante non valido: %1 (es. 2026-12-11T09:00:00Z)").arg(*text)};
    if (time.timeSpec() == Qt::LocalTime) // no offset written: a time of the user's zone
        time = QDateTime(time.date(), time.time(), zone);
    // This is milliseconds since 1970 in UTC: with --tz Europe/Rome, an offset-less
    // 2026-12-11T09:00:00 is taken as 08:00 UTC.
    const Instant now = Instant::fromUnixMilliseconds(double(time.toMSecsSinceEpoch()));
    // The library stores no other dates: a review at such a time could never be recorded or backed up.
    if (!now.isStorable())
        throw UsageError{
            QStringLiteral("istante fuori dall’intervallo consentito (dall’anno 940 al 2999): %1").arg(*text)};
    return now;
}

int usageError(const QString& message, const CliCommand* command) {
    // The message goes through writeLine, so control characters in a bad argument are shown as
    // symbols rather than sent to the terminal.
    writeLine(std::cerr, QStringLiteral("quenda-cli: ") + message);
    // With a known command only its synopsis follows; otherwise the whole usage text does.
    std::cerr << (command ? commandUsage(*command) : usage());
    return 2;
}

int runInLibrary(const CliCommand& command, const GlobalOptions& options, const QStringList& arguments) {
    try {
        // The zone is parsed first because --now without an offset is read in it.
        const QTimeZone zone = parseZone(options.tz);
        CliClock clock(parseNow(options.now, zone), zone);
        // Without --data-dir the model uses its default root directory.
        AppModel model(options.dataDir.value_or(AppModel::defaultRootDirectory()), clock);
        CliContext context(model, clock, options.json, std::cin, std::cout, std::cerr);
        // The command runs only after the model has started and reported no startup error; a
        // startup error is shown as a refusal with exit status 1.
        waitInEventLoop(model.start());
        if (model.startupError())
            throw Refusal{*model.startupError()};
        command.runInLibrary(context, arguments);
        // Standard output is flushed before returning, and before any error text goes to stderr
        // below, so printed results come first.
        std::cout.flush();
        return 0;
    } catch (const UsageError& error) {
        std::cout.flush();
        return usageError(error.message, &command);
    } catch (const Refusal& refusal) {
        std::cout.flush();
        writeLine(std::cerr, refusal.message);
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // iostreams are decoupled from C stdio, so std::cout keeps its own buffer; the explicit
    // flushes in runInLibrary order stdout before stderr.
    std::ios::sync_with_stdio(false);
    QStringList args = app.arguments().mid(1);
    GlobalOptions options;
    try {
        // Global options come before the command name; a malformed one is a usage error shown with
        // the full usage text.
        options = GlobalOptions::take(args);
    } catch (const UsageError& error) {
        return usageError(error.message, nullptr);
    }
    if (args.isEmpty()) {
        // With no command at all, the full usage goes to stderr and the exit status is 2.
        std::cerr << usage();
        return 2;
    }
    const QString name = args.takeFirst();
    // help, --help and -h with nothing after them print the full usage on stdout and succeed.
    if (name == u"help" || isHelpOption(name)) {
        if (args.isEmpty()) {
            std::cout << usage();
            return 0;
        }
        // Help for a command needs exactly one further argument naming it: "help review good" is
        // reported as the unknown command "review good".
        const CliCommand* command = args.size() == 1 ? findCommand(args.first()) : nullptr;
        if (!command)
            return usageError(QStringLiteral("comando sconosciuto: ") + args.join(u' '), nullptr);
        std::cout << commandHelp(*command);
        return 0;
    }
    const CliCommand* command = findCommand(name);
    if (!command)
        return usageError(QStringLiteral("comando sconosciuto: ") + name, nullptr);
    // COMMAND --help counts as a help request only when it is the sole argument after the name.
    if (args.size() == 1 && isHelpOption(args.first())) {
        std::cout << commandHelp(*command);
        return 0;
    }
    // A command with a run function, such as schedule, runs on the standard streams without
    // opening the library.
    if (command->run)
        return command->run(args, std::cin, std::cout, std::cerr);
    return runInLibrary(*command, options, args);
}

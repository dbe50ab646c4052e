/*
 * Runs the commands that inspect, import and export library files and add images, by driving the
 * model's own import and export flows. Imports go through the model's pending import: prepare
 * fills it from a file and copies it out, then inspect dismisses it while import applies it.
 * Exports and image adding install a FixedFileDialogs that answers with the given path, and detach
 * it from the model again. Results are printed either as one JSON object or as Italian text.
 */
#include "app/cli/TransferCommands.h"

#include "app/cli/CliContext.h"
#include "app/cli/CliOutput.h"
#include "app/cli/TerminalText.h"

#include <QFileInfo>

#include <optional>

namespace {

// QFileInfo resolves a relative path against the current directory, so the model receives an
// absolute file URL.
QUrl fileURL(const QString& path) {
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

// Reads `path` into the model's pending import and takes it from there.
ImportRequest prepare(CliContext& context, const QString& path) {
    context.act(context.model.prepareImport(fileURL(path)));
    // The request is copied out of the model, so it stays usable after the pending import is
    // dismissed or applied.
    ImportRequest request = *context.model.pendingImport();
    return request;
}

// What quenda-cli tells of a package: its counts and deck names, not its records.
struct ImportSummary {
    PackageKind kind;
    QString filename;
    QStringList deckNames;
    qsizetype notes;
    qsizetype cards;
    qsizetype reviews;
    qsizetype media;
};

ImportSummary summaryOf(const ImportRequest& request) {
    // Only sizes and deck names are kept, so the summary outlives the request and its package
    // records.
    const LibrarySnapshot& snapshot = request.package.snapshot;
    ImportSummary summary{.kind = request.package.kind,
                          .filename = request.filename,
                          .notes = snapshot.notes.size(),
                          .cards = snapshot.cards.size(),
                          .reviews = snapshot.reviews.size(),
                          .media = request.package.media.size()};
    for (const Deck& deck : snapshot.decks)
        summary.deckNames.append(deck.name);
    return summary;
}

void printSummary(const CliContext& context, const ImportSummary& summary, const QString& heading) {
    const bool backup = summary.kind == PackageKind::backup;
    if (context.json) {
        JsonWriter json = CliContext::jsonWriter();
        json.beginObject();
        json.key("kind");
        json.string(rawValue(summary.kind));
        json.key("filename");
        json.string(summary.filename);
        // The deck count is the number of deck names, one per deck in the snapshot.
        writeCounts(json, {{"decks", summary.deckNames.size()},
                           {"notes", summary.notes},
                           {"cards", summary.cards},
                           {"reviews", summary.reviews},
                           {"media", summary.media}});
        json.endObject();
        context.print(json);
        return;
    }
    // Inspect passes no heading; import passes the model's toast, so the text starts with what the
    // import reported.
    if (!heading.isEmpty())
        context.print(heading);
    // Any package kind other than a backup is labelled as a deck.
    context.print(QStringLiteral("%1 «%2»: %3, %4, %5, %6, %7")
                      .arg(backup ? QStringLiteral("Backup completo") : QStringLiteral("Mazzo"), summary.filename,
                           countText(summary.deckNames.size(), "mazzo", "mazzi"),
                           countText(summary.notes, "nota", "note"), countText(summary.cards, "carta", "carte"),
                           countText(summary.reviews, "ripasso", "ripassi"),
                           countText(summary.media, "immagine", "immagini")));
    for (const QString& name : summary.deckNames)
        context.print(QStringLiteral("  ") + name);
}

// Runs an export whose save dialog answers with `path`.
void exportTo(CliContext& context, const QString& path, const std::function<QFuture<bool>()>& export_) {
    // The dialogs object lives on this stack frame, so it is detached from the model on both the
    // normal and the exceptional path before this function goes on.
    FixedFileDialogs dialogs(fileURL(path));
    context.model.setFileDialogs(&dialogs);
    try {
        context.act(export_());
    } catch (...) {
        context.model.setFileDialogs(nullptr);
        throw;
    }
    context.model.setFileDialogs(nullptr);
    // What the save dialog would have told the user (CSV keeps no images, formatting or progress).
    if (!dialogs.saveMessage().isEmpty())
        writeLine(context.err, QStringLiteral("Attenzione: ") + dialogs.saveMessage());
    // The same absolute path the dialog answered with, printed so that scripts can find the file.
    const QString written = QFileInfo(path).absoluteFilePath();
    if (context.json) {
        JsonWriter json = CliContext::jsonWriter();
        json.beginObject();
        json.key("file");
        json.string(written);
        json.endObject();
        context.print(json);
    } else {
        context.print(context.model.toast().value_or(QStringLiteral("File esportato")) + QStringLiteral(": ") +
                      written);
    }
}

} // namespace

void runInspectCommand(CliContext& context, const QStringList& arguments) {
    // Dismissing the import leaves the model with no pending import once the file has been read.
    const ImportRequest request = prepare(context, CommandArguments(arguments, {}).positional(1)[0]);
    context.model.dismissImport();
    printSummary(context, summaryOf(request), {});
}

void runImportCommand(CliContext& context, const QStringList& arguments) {
    const CommandArguments parsed(arguments, {}, {QStringLiteral("--replace")});
    std::optional<ImportSummary> summary;
    {
        // The package's records go once imported: the backup below then shares memory with the library
        // alone, not with a second copy of it.
        const ImportRequest request = prepare(context, parsed.positional(1)[0]);
        // Taken before applyImport, since the request is dropped at the end of the block and only
        // the summary is printed.
        summary = summaryOf(request);
        context.act(context.model.applyImport(request, parsed.flag(QStringLiteral("--replace"))));
    }
    // The backup is written after the import has been applied and before anything is printed.
    context.flushBackup();
    printSummary(context, *summary, context.model.toast().value_or(QString()));
}

void runExportBackupCommand(CliContext& context, const QStringList& arguments) {
    const QString path = CommandArguments(arguments, {}).positional(1)[0];
    // The lambda is called inside exportTo after the fixed dialogs are installed, so the export's
    // save dialog gets the path.
    exportTo(context, path, [&] { return context.model.exportBackup(); });
}

void runExportDeckCommand(CliContext& context, const QStringList& arguments) {
    const QStringList positional = CommandArguments(arguments, {}).positional(2);
    // The deck is looked up first, so an unknown deck fails before any dialog is installed.
    const Deck deck = context.deck(positional[0]);
    exportTo(context, positional[1], [&] { return context.model.exportDeck(deck); });
}

void runExportCSVCommand(CliContext& context, const QStringList& arguments) {
    const QStringList positional = CommandArguments(arguments, {}).positional(2);
    const Deck deck = context.deck(positional[0]);
    exportTo(context, positional[1], [&] { return context.model.exportCSV(deck); });
}

void runImageAddCommand(CliContext& context, const QStringList& arguments) {
    const QString path = CommandArguments(arguments, {}).positional(1)[0];
    FixedFileDialogs dialogs(fileURL(path));
    context.model.setFileDialogs(&dialogs);
    const QFuture<std::optional<QString>> chosen = context.model.chooseImage();
    context.model.setFileDialogs(nullptr);
    // An empty outcome means no image was stored, and that is reported as a refusal.
    const std::optional<QString> identifier = CliContext::outcome(chosen);
    if (!identifier)
        throw Refusal{QStringLiteral("Impossibile aggiungere l’immagine.")};
    if (context.json) {
        JsonWriter json = CliContext::jsonWriter();
        json.beginObject();
        json.key("imageID");
        json.string(*identifier);
        json.endObject();
        context.print(json);
    } else {
        // In text form only the identifier is printed, so it can be captured directly.
        context.print(*identifier);
    }
}

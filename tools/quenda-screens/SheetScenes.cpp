/*
 * Renders the sheet and settings pictures on two models in one scratch folder: an empty one for
 * the activity page without history, then a started sample library. The sample model writes its
 * own deck package and backup, plus a hand-written CSV, and these feed the import previews. Each
 * sheet is opened, settled, captured and rejected before the next one opens. Captures run in a
 * fixed order.
 */
#include "SheetScenes.h"

#include "SampleLibrary.h"
#include "ScreenCatalog.h"

#include "app/services/AppModel.h"
#include "app/ui/ActivityView.h"
#include "app/ui/Appearance.h"
#include "app/ui/DeckEditor.h"
#include "app/ui/ImportPreview.h"
#include "app/ui/MainWindow.h"
#include "app/ui/QuendaToggle.h"
#include "app/ui/RootView.h"
#include "app/ui/SettingsView.h"
#include "tests/support/Futures.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestClock.h"

#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Resized before showing, so the first layout already has the catalog size.
void show(QWidget& window, QSize size) {
    window.resize(size);
    window.show();
    ScreenCatalog::settle();
}

// The files the import previews read, written by a model's own exports and by hand for the CSV file.
struct ImportFiles {
    QUrl deckPackage;
    QUrl backup;
    QUrl csv;
};

// The scripted dialogs answer each export's save dialog with the path set just before it. They are
// detached from the model before `dialogs` is destroyed at the end of the function.
ImportFiles writeImportFiles(AppModel& model, const QDir& folder) {
    ScriptedDialogs dialogs;
    model.setFileDialogs(&dialogs);
    const ImportFiles files{QUrl::fromLocalFile(folder.filePath(QStringLiteral("Storia dell’arte.quenda"))),
                            QUrl::fromLocalFile(folder.filePath(QStringLiteral("Quenda-backup.quenda"))),
                            QUrl::fromLocalFile(folder.filePath(QStringLiteral("Verbi irregolari inglesi.csv")))};
    dialogs.answers = {files.deckPackage};
    waitFor(model.exportDeck(model.library().decks.constFirst()));
    dialogs.answers = {files.backup};
    waitFor(model.exportBackup());
    model.setFileDialogs(nullptr);
    QFile csv(files.csv.toLocalFile());
    if (csv.open(QIODevice::WriteOnly))
        csv.write("fronte,retro\nto go,andare\nto see,vedere\nto take,prendere\n");
    return files;
}

} // namespace

bool renderSheetScenes(const ScreenCatalog& catalog) {
    QTemporaryDir scratch;
    TestClock clock;
    // Each capture is tried before being combined with `written`, so one failure never skips the
    // pictures after it.
    bool written = scratch.isValid();
    {
        // Scoped, so the empty model and its window are gone before the sample ones are built.
        AppModel model(scratch.filePath(QStringLiteral("vuota")), clock);
        MainWindow window(model);
        show(window, {1240, 820});
        window.rootView()->select(NavigationItem::activity());
        ScreenCatalog::settle();
        written = catalog.capture(window, QStringLiteral("activity"), QStringLiteral("empty")) && written;
        // The empty state's card sits below the week: scrolled into view for a second picture.
        for (QWidget* area = window.rootView()->activityPage(); area; area = area->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(area)) {
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                break;
            }
        ScreenCatalog::settle();
        written = catalog.capture(window, QStringLiteral("activity"), QStringLiteral("empty-scrolled")) && written;
    }

    AppModel model(scratch.filePath(QStringLiteral("campione")), clock);
    // Started before `buildSampleLibrary`, which expects a started, empty library.
    waitFor(model.start());
    buildSampleLibrary(model, clock);
    // The files are written before the window exists.
    const ImportFiles files = writeImportFiles(model, QDir(scratch.path()));
    MainWindow window(model);
    RootView& root = *window.rootView();
    show(window, {1240, 820});
    auto capture = [&](const QString& screen, const QString& state) {
        ScreenCatalog::settle();
        written = catalog.capture(window, screen, state) && written;
    };

    root.select(NavigationItem::activity());
    capture(QStringLiteral("activity"), QStringLiteral("history"));

    root.select(NavigationItem::library());
    // Settled first, so the editor exists before its name field is filled.
    root.newDeck();
    ScreenCatalog::settle();
    root.deckEditor()->nameField()->setText(QStringLiteral("Letteratura giapponese"));
    capture(QStringLiteral("deck-editor"), QStringLiteral("new"));
    root.deckEditor()->reject();
    // Reopens the editor on the first deck, the one the sample library builds first.
    root.editDeck(model.library().decks.constFirst());
    capture(QStringLiteral("deck-editor"), QStringLiteral("edit"));
    root.deckEditor()->reject();

    // Each `prepareImport` is awaited, so the preview is open when the capture settles.
    waitFor(model.prepareImport(files.deckPackage));
    capture(QStringLiteral("import"), QStringLiteral("deck"));
    root.importPreview()->reject();
    waitFor(model.prepareImport(files.csv));
    capture(QStringLiteral("import"), QStringLiteral("csv"));
    root.importPreview()->reject();
    waitFor(model.prepareImport(files.backup));
    capture(QStringLiteral("import"), QStringLiteral("backup"));
    root.importPreview()->restoreToggle()->click();
    capture(QStringLiteral("import"), QStringLiteral("backup-restore"));
    // The primary button opens the confirmation over the preview; both are then rejected, the
    // confirmation first.
    root.importPreview()->primaryButton()->click();
    capture(QStringLiteral("import"), QStringLiteral("restore-confirmation"));
    root.importPreview()->confirmation()->reject();
    root.importPreview()->reject();
    ScreenCatalog::settle();

    // The stored appearance lives in a scratch folder, so the catalog never touches the user's settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.filePath(QStringLiteral("settings")));
    // The stored value names the catalog's scheme and is written before `AppearanceController` is
    // built.
    QSettings().setValue(QStringLiteral("appearance"), catalog.scheme() == QuendaTheme::Scheme::dark
                                                           ? QStringLiteral("dark")
                                                           : QStringLiteral("light"));
    AppearanceController appearance;
    SettingsView settings(model, appearance);
    // The settings window is shown and captured as its own window at 590 × 690, not over the main
    // window.
    show(settings, {590, 690});
    written = catalog.capture(settings, QStringLiteral("settings"), QStringLiteral("window")) && written;
    return written;
}

// quenda-screens OUTDIR: the screen catalog. Pictures of every screen and state of the main window, in
// light and dark at 1240 × 820, from a fixed sample library at a fixed time, named
// `<screen>-<state>-<light|dark>.png`: the start-up states, onboarding, today, library, deck page, toast,
// alerts, review and help; the note editor sheet (NoteEditorScenes.h); the rich text editor on its own
// (EditorScenes.h), and the editor's toolbar and composers (ComposerScenes.h). Runs offscreen unless QT_QPA_PLATFORM
// says otherwise.

#include "ComposerScenes.h"
#include "EditorScenes.h"
#include "NoteEditorScenes.h"
#include "SampleLibrary.h"
#include "ScreenCatalog.h"
#include "SheetScenes.h"

#include "app/services/AppModel.h"
#include "app/ui/MainWindow.h"
#include "app/ui/QuendaApplication.h"
#include "app/ui/RootView.h"
#include "tests/support/Futures.h"
#include "tests/support/TestClock.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

void show(MainWindow& window) {
    window.resize(1240, 820);
    window.show();
}

QDialog* openDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

void closeDialog() {
    if (QDialog* dialog = openDialog())
        dialog->reject();
    ScreenCatalog::settle();
}

// The review screen's keys are window shortcuts: they need the window active, which it stops being
// offscreen once a dialog over it has closed.
void press(MainWindow& window, Qt::Key key, AppModel& model) {
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        std::fputs("the window did not become active: keys will not reach it\n", stderr);
    QTest::keyClick(&window, key);
    while (model.isWorking())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ScreenCatalog::settle();
}

// Every picture of one appearance, each state built afresh in it: on an empty folder, on a folder that
// cannot be opened, and on the sample library.
bool renderCatalog(const QDir& folder, QuendaTheme::Scheme scheme) {
    const ScreenCatalog catalog(folder, scheme);
    QTemporaryDir scratch;
    TestClock clock;
    bool written = scratch.isValid();
    {
        AppModel model(scratch.filePath(QStringLiteral("vuota")), clock);
        MainWindow window(model);
        show(window);
        // At once, before the library has had a chance to open.
        written = catalog.capture(window, QStringLiteral("startup"), QStringLiteral("loading")) && written;
        ScreenCatalog::settle();
        written = catalog.capture(window, QStringLiteral("today"), QStringLiteral("onboarding")) && written;
    }
    {
        // A file where the data folder should be: the library cannot open.
        const QString blocked = scratch.filePath(QStringLiteral("Quenda"));
        QFile(blocked).open(QIODevice::WriteOnly);
        AppModel model(blocked, clock);
        MainWindow window(model);
        show(window);
        ScreenCatalog::settle();
        written = catalog.capture(window, QStringLiteral("startup"), QStringLiteral("error")) && written;
    }

    AppModel model(scratch.filePath(QStringLiteral("campione")), clock);
    waitFor(model.start());
    buildSampleLibrary(model, clock);
    MainWindow window(model);
    RootView& root = *window.rootView();
    show(window);
    auto capture = [&](const QString& screen, const QString& state) {
        ScreenCatalog::settle();
        written = catalog.capture(window, screen, state) && written;
    };
    capture(QStringLiteral("today"), QStringLiteral("ready"));

    root.select(NavigationItem::library());
    capture(QStringLiteral("library"), QStringLiteral("decks"));
    model.setSearch(QStringLiteral("rinascimento"));
    capture(QStringLiteral("library"), QStringLiteral("search"));

    const Deck art = model.library().decks.constFirst();
    root.select(NavigationItem::deck(art.id));
    capture(QStringLiteral("deck"), QStringLiteral("notes"));
    model.notify(QStringLiteral("Carta salvata"));
    capture(QStringLiteral("toast"), QStringLiteral("shown"));
    clock.advance(4);

    root.requestDeleteNote(model.notes(art.id).constFirst());
    capture(QStringLiteral("alert"), QStringLiteral("delete-note"));
    closeDialog();
    root.requestDeleteDeck(art);
    capture(QStringLiteral("alert"), QStringLiteral("delete-deck"));
    closeDialog();
    waitFor(model.prepareImport(QUrl::fromLocalFile(scratch.filePath(QStringLiteral("Verbi irregolari.csv")))));
    capture(QStringLiteral("alert"), QStringLiteral("error"));
    closeDialog();

    root.select(NavigationItem::today());
    root.openReview(std::nullopt);
    capture(QStringLiteral("review"), QStringLiteral("hidden"));
    press(window, Qt::Key_Space, model);
    capture(QStringLiteral("review"), QStringLiteral("revealed"));
    root.showHelp();
    capture(QStringLiteral("help"), QStringLiteral("sheet"));
    closeDialog();
    // Every card rated "good" once: learning steps bring none back at a clock that stands still.
    for (qsizetype left = model.queue().size(); left > 0; --left) {
        press(window, Qt::Key_Space, model);
        press(window, Qt::Key_3, model);
    }
    capture(QStringLiteral("review"), QStringLiteral("complete"));
    root.select(NavigationItem::today());
    capture(QStringLiteral("today"), QStringLiteral("rest"));
    written = renderEditorScenes(folder, scheme) && written;
    written = renderComposerScenes(folder, scheme) && written;
    written = renderNoteEditorScenes(catalog, window, model) && written;
    written = renderSheetScenes(catalog) && written;
    return written;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Pictures show where transitions end.
    qputenv("QUENDA_REDUCE_MOTION", "1");
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: quenda-screens OUTDIR\n", stderr);
        return 2;
    }
    QuendaApplication::setUp(application);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    for (const auto scheme : {QuendaTheme::Scheme::light, QuendaTheme::Scheme::dark})
        if (!renderCatalog(folder, scheme)) {
            std::fprintf(stderr, "cannot write the pictures into %s\n", argv[1]);
            return 1;
        }
    return 0;
}

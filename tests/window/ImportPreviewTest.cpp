/*
 * Window tests for the import preview sheet. A second AppModel, source, holds the sample deck and
 * exports deck packages and backups through scripted dialogs; a CSV file is written straight to
 * disk. The main model prepares an import of such a file, and the root view then opens its
 * ImportPreview on it. The tests work the sheet's toggle, primary and cancel buttons and its
 * confirmation alert. After the model's work ends, they read deck names, the toast and the pending
 * import from the model.
 */
#include "app/ui/ImportPreview.h"
#include "app/ui/QuendaToggle.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"
#include "window/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTest>

namespace {

/// The main window's library holds the deck "Storia" with one note; the files to import come from a
/// second library holding the sample deck, written by that model's own exports.
class ImportPreviewTest : public WindowTest {
protected:
    // The Qt application must exist before the source model starts. Source shares the fixture's
    // clock and gets the sample deck before any test runs.
    ImportPreviewTest() {
        ensureApplication();
        source.setFileDialogs(&dialogs);
        waitFor(source.start());
        EXPECT_TRUE(act(source.addExampleDeck()));
    }

    QTemporaryDir sourceRoot;
    QTemporaryDir files;
    // Declared after sourceRoot, so that folder exists when the model takes its path.
    AppModel source{sourceRoot.path(), clock};
    ScriptedDialogs dialogs;

    /// The sample deck as a deck package, or the source library as a backup.
    QUrl exported(PackageKind kind) {
        // The scripted dialog answers the export's save dialog with this path. The URL is returned
        // even if the export fails, which is only an expected failure.
        const QString path = files.filePath(kind == PackageKind::backup ? "Quenda-backup.quenda" : "Scoperte.quenda");
        dialogs.answers = {QUrl::fromLocalFile(path)};
        EXPECT_TRUE(act(kind == PackageKind::backup ? source.exportBackup()
                                                    : source.exportDeck(source.library().decks.constFirst())));
        return QUrl::fromLocalFile(path);
    }

    QUrl csvFile() {
        QFile file(files.filePath("Capitali d’Europa.csv"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // A header row plus two data rows, which the preview shows as the counts {"1", "2", "2"}
        // in the cases below.
        file.write("fronte,retro\nFrancia,Parigi\nItalia,Roma\n");
        return QUrl::fromLocalFile(file.fileName());
    }

    /// Prepares the import of `file` and gives the preview the window opened on it.
    ImportPreview* preview(RootView& view, const QUrl& file) {
        EXPECT_TRUE(act(model.prepareImport(file)));
        // Returns null if no visible preview appears before the wait gives up.
        EXPECT_TRUE(waitUntil([&] { return view.importPreview() && view.importPreview()->isVisible(); }));
        return view.importPreview();
    }

    QStringList deckNames() const {
        QStringList names;
        for (const Deck& deck : model.library().decks)
            names.append(deck.name);
        // Sorted, so comparisons do not depend on the order in which decks were added.
        names.sort();
        return names;
    }

    void finishWork() {
        EXPECT_TRUE(waitUntil([this] { return !model.isWorking(); }));
    }
};

TEST_F(ImportPreviewTest, DeckPackagesAndTextFilesAreAddedToTheLibrary) {
    struct Case {
        const char* name;
        bool csv;
        QString filename;
        QStringList counts;
        QString deck;
    };
    // Each case gives the file to import, the counts the sheet shows and the deck name the import
    // adds beside "Storia".
    const Case cases[] = {
        {"deck package", false, "Scoperte.quenda", {"1", "5", "6"}, "Piccole scoperte"},
        {"CSV file", true, "Capitali d’Europa.csv", {"1", "2", "2"}, "Capitali d’Europa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a fresh view and sets up its own "Storia" deck with one note.
        auto view = openView();
        const Deck storia = addDeck();
        addNote(storia);
        ImportPreview* sheet = preview(*view, c.csv ? csvFile() : exported(PackageKind::deck));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->width(), 535);
        EXPECT_EQ(sheet->eyebrow()->text(), "PRONTO DA IMPORTARE");
        EXPECT_EQ(sheet->filename()->text(), c.filename);
        EXPECT_EQ(sheet->counts(), c.counts);
        // A deck package or CSV is never a backup, so the sheet has no restore toggle.
        EXPECT_EQ(sheet->restoreToggle(), nullptr);
        EXPECT_EQ(sheet->primaryButton()->text(), "Aggiungi alla libreria");
        EXPECT_FALSE(sheet->busyBar()->isVisible());

        QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
        EXPECT_FALSE(sheet->primaryButton()->isEnabled()); // no second import while this one runs
        EXPECT_TRUE(sheet->busyBar()->isVisible());
        finishWork();
        EXPECT_TRUE(waitUntil([&] { return !view->importPreview(); }));
        EXPECT_FALSE(model.pendingImport());
        EXPECT_EQ(deckNames(), QStringList({c.deck, "Storia"}));
        EXPECT_EQ(model.toast(), "Importazione completata");
        const QList<Deck> decks = model.library().decks; // a clean slate for the next case
        for (const Deck& deck : decks)
            EXPECT_TRUE(act(model.deleteDeck(deck)));
    }
}

// Cancelling by button and by Escape must both close the sheet and drop the pending import.
TEST_F(ImportPreviewTest, CancellingDropsThePendingImportAndImportsNothing) {
    auto view = openView();
    ImportPreview* sheet = preview(*view, csvFile());
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !view->importPreview(); }));
    EXPECT_FALSE(model.pendingImport());

    // Escape, the sheet's close request, does the same.
    sheet = preview(*view, csvFile());
    ASSERT_NE(sheet, nullptr);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !view->importPreview(); }));
    EXPECT_FALSE(model.pendingImport());
    EXPECT_TRUE(model.library().decks.isEmpty());
}

// Opening another file while a preview is on show (from the settings window or the file manager).
TEST_F(ImportPreviewTest, ANewerImportTakesThePlaceOfThePreviewOnShow) {
    auto view = openView();
    ImportPreview* first = preview(*view, csvFile());
    ASSERT_NE(first, nullptr);
    // A second import is prepared while the first sheet is still showing; the view replaces that
    // sheet with a new one.
    ASSERT_TRUE(act(model.prepareImport(exported(PackageKind::deck))));
    ASSERT_TRUE(waitUntil([&] { return view->importPreview() && view->importPreview() != first; }));
    ImportPreview* second = view->importPreview();
    EXPECT_EQ(second->filename()->text(), "Scoperte.quenda");
    ASSERT_TRUE(model.pendingImport()); // closing the first one did not drop the newer import
    // The model's pending import is the one the second sheet shows.
    EXPECT_EQ(model.pendingImport()->id, second->request().id);
    EXPECT_TRUE(second->isVisible());
}

TEST_F(ImportPreviewTest, ABackupIsRestoredOnlyAfterTheCheckBoxAndTheConfirmation) {
    auto view = openView();
    const Deck storia = addDeck();
    addNote(storia);
    ImportPreview* sheet = preview(*view, exported(PackageKind::backup));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->eyebrow()->text(), "BACKUP TROVATO");
    QuendaToggle* toggle = sheet->restoreToggle();
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(toggle->text(), "Ripristina l’intera libreria da questo backup");
    // The height before the toggle is clicked, used to check that the sheet grows once restoring
    // is on.
    const int closedHeight = sheet->height();

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(sheet->restoring());
    EXPECT_EQ(sheet->primaryButton()->text(), "Ripristina backup…");
    EXPECT_GT(sheet->height(), closedHeight); // room for the explanation that now follows the check box
    QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
    QMessageBox* alert = sheet->confirmation();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), "Sostituire la libreria attuale?");
    EXPECT_EQ(alert->informativeText(), "Verrà ripristinato il contenuto del backup selezionato.");

    // Cancelling the confirmation starts no work, keeps the same sheet in restore mode and leaves
    // the library as it was.
    clickAlertButton(alert, "Annulla");
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.isWorking());
    EXPECT_EQ(view->importPreview(), sheet);
    EXPECT_TRUE(sheet->restoring());
    EXPECT_EQ(deckNames(), QStringList({"Storia"}));

    QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
    ASSERT_NE(sheet->confirmation(), nullptr);
    clickAlertButton(sheet->confirmation(), "Ripristina");
    finishWork();
    EXPECT_TRUE(waitUntil([&] { return !view->importPreview(); }));
    EXPECT_EQ(deckNames(), QStringList({"Piccole scoperte"})); // the backup's library in place of ours
    EXPECT_EQ(model.toast(), "Backup ripristinato");
    EXPECT_FALSE(model.pendingImport());
}

// The toggle is set and the sheet closed with Escape. Reopening the same backup must start with
// restore off, and the primary button then merges the backup.
TEST_F(ImportPreviewTest, ABackupWithTheCheckBoxClearIsMergedAndAFreshPreviewStartsClear) {
    auto view = openView();
    addDeck();
    const QUrl backup = exported(PackageKind::backup);
    ImportPreview* sheet = preview(*view, backup);
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->restoreToggle(), Qt::LeftButton);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !view->importPreview(); }));

    sheet = preview(*view, backup);
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->restoring());
    EXPECT_EQ(sheet->primaryButton()->text(), "Aggiungi alla libreria");
    QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
    finishWork();
    EXPECT_TRUE(waitUntil([&] { return !view->importPreview(); }));
    EXPECT_EQ(deckNames(), QStringList({"Piccole scoperte", "Storia"}));
    EXPECT_EQ(model.toast(), "Importazione completata");
}

TEST_F(ImportPreviewTest, AFailedImportKeepsTheSheetAsItWasAndTheImportPending) {
    auto view = openView();
    addDeck();
    ImportPreview* sheet = preview(*view, exported(PackageKind::backup));
    ASSERT_NE(sheet, nullptr);
    // The safety copy written before an import cannot be made: a file stands where its folder goes.
    ASSERT_TRUE(QDir(model.backupDirectory()).removeRecursively());
    // An empty file is created at the backup folder's path, so the safety copy made before the
    // restore fails.
    QFile blocker(model.backupDirectory());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QTest::mouseClick(sheet->restoreToggle(), Qt::LeftButton);
    QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
    clickAlertButton(sheet->confirmation(), "Ripristina");
    finishWork();
    // The failure is reported in an alert. The sheet, its restore mode, its enabled button and the
    // pending import all stay in place.
    QDialog* alert = view->openDialog();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), "Non è stato possibile completare l’operazione");
    EXPECT_EQ(view->importPreview(), sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->restoring());
    EXPECT_TRUE(sheet->primaryButton()->isEnabled());
    ASSERT_TRUE(model.pendingImport());
    EXPECT_EQ(model.pendingImport()->id, sheet->request().id);
    EXPECT_EQ(deckNames(), QStringList({"Storia"}));

    // Once the folder can be written again, the same sheet restores.
    clickAlertButton(alert, "OK");
    // Replacing the file with a real folder lets the same sheet and pending import restore on the
    // next try.
    ASSERT_TRUE(QFile::remove(model.backupDirectory()));
    ASSERT_TRUE(QDir().mkpath(model.backupDirectory()));
    QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
    clickAlertButton(sheet->confirmation(), "Ripristina");
    finishWork();
    EXPECT_TRUE(waitUntil([&] { return !view->importPreview(); }));
    EXPECT_EQ(deckNames(), QStringList({"Piccole scoperte"}));
}

} // namespace

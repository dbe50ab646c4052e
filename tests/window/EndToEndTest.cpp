// The whole desktop application driven as a user drives it: menu commands, keys, mouse clicks on the
// buttons on show and the clipboard, over a real library in a temporary data folder. After every step
// the library is checked through the model.

#include "app/ui/DeckEditor.h"
#include "app/ui/DeckPage.h"
#include "app/ui/EditorToolbar.h"
#include "app/ui/FormulaComposer.h"
#include "app/ui/ImportPreview.h"
#include "app/ui/LinkComposer.h"
#include "app/ui/MainWindow.h"
#include "app/ui/NoteEditor.h"
#include "app/ui/NoteSideEditor.h"
#include "app/ui/QuendaApplication.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/QuendaPercentageSlider.h"
#include "app/ui/QuendaSegmentedControl.h"
#include "app/ui/QuendaStepper.h"
#include "app/ui/QuendaTextView.h"
#include "app/ui/QuendaToggle.h"
#include "app/ui/ReviewView.h"
#include "app/ui/RichTextEditor.h"
#include "app/ui/SettingsView.h"
#include "app/ui/Toast.h"
#include "support/QtPrinters.h"
#include "support/ScriptedFileDialogs.h"
#include "window/WindowFixture.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>

namespace {

// The fixture builds a whole QuendaApplication over a temporary data folder, with file dialogs
// answered by script. The step methods below share its state, including m_deckID and the library
// they build up. So they only work in the order the single test calls them.
class EndToEndTest : public ::testing::Test {
protected:
    // File dialogs are routed to the scripted ones before the window shows. The constructor waits
    // for loading to finish and for the window to become active, so later key presses reach it.
    EndToEndTest() {
        app.model().setFileDialogs(&dialogs);
        app.show();
        EXPECT_TRUE(waitUntil([this] { return !model().isLoading(); }));
        EXPECT_TRUE(QTest::qWaitForWindowActive(&app.window()));
    }
    // Puts the palette back to the light scheme, so a scheme applied during the run does not carry
    // into later tests in the same process.
    ~EndToEndTest() override { QApplication::setPalette(QuendaTheme::palette(QuendaTheme::Scheme::light)); }

    // A member whose only job is to call ensureApplication while it is constructed. Members are
    // built in declaration order, so placing it first runs that call ahead of every member below.
    struct Application {
        Application() { ensureApplication(); }
    } qtApplication;           // the Qt application comes before any widget
    IsolatedSettings settings; // before the application, which reads them
    // dataFolder holds the application's library, and files receives the backup that the test
    // exports.
    QTemporaryDir dataFolder;
    QTemporaryDir files;
    TestClock clock;
    ScriptedFileDialogs dialogs;
    // Declared last, so the data folder and the clock it takes are already built when it is
    // constructed.
    QuendaApplication app{dataFolder.path(), clock};

    AppModel& model() { return app.model(); }
    const LibrarySnapshot& library() { return app.model().library(); }
    RootView& root() { return *app.window().rootView(); }

    /// Chooses the command `text` from the window's menus.
    void choose(const QString& text) {
        // Searches every QAction under the menu bar, including those of its submenus, and triggers
        // the first whose text matches. A miss is a non-fatal failure, so the step goes on.
        for (QAction* action : app.window().menuBar()->findChildren<QAction*>())
            if (action->text() == text) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no menu command " << text.toStdString();
    }

    /// The button inside `area` that reads, or is named, `text`.
    static QAbstractButton* button(QWidget* area, const QString& text) {
        // Only visible buttons count. A match on accessibleName also finds buttons that show an
        // icon instead of text. On a miss it records a failure and returns null.
        for (QAbstractButton* candidate : area->findChildren<QAbstractButton*>())
            if (candidate->isVisible() && (candidate->text() == text || candidate->accessibleName() == text))
                return candidate;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    // A null target is skipped. A missing button therefore costs one recorded failure from
    // button() instead of a call on null.
    static void click(QAbstractButton* target) {
        if (target)
            QTest::mouseClick(target, Qt::LeftButton);
    }

    /// Sends a key to whatever has the keyboard focus, as typing does.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        // A fatal assertion here only returns from press. That is why the test wraps each step in
        // ASSERT_NO_FATAL_FAILURE, so the failure still stops the run.
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key), modifiers);
    }

    static void type(const char* text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // The text is read as Latin-1, so the strings typed through here are plain ASCII.
        QTest::keyClicks(focus, QString::fromLatin1(text));
    }

    bool settled() {
        return waitUntil([this] { return !model().isWorking(); });
    }

    /// A desktop's window manager hands the activation back to the window under a dialog that closed; the
    /// offscreen platform leaves no window active, so the test does what the window manager would.
    static bool reactivated(QWidget* window) {
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    }

    template <typename Dialog> static bool active(Dialog* dialog) {
        // Short-circuits in order: the dialog must exist, then become visible, and only then is
        // its activation awaited.
        return dialog && waitUntil([dialog] { return dialog->isVisible(); }) && QTest::qWaitForWindowActive(dialog);
    }

    static QuendaTextView* textView(NoteEditor* editor, EditorSide side) {
        return editor->sideEditor(side)->editor()->textView();
    }

    /// Selects `part` of the side's text, where it first occurs.
    static void select(NoteEditor* editor, EditorSide side, const QString& part) {
        const NoteEditorState& draft = editor->state();
        const RichTextDocument& document = side == EditorSide::front ? draft.frontDocument : draft.backDocument;
        // Offsets come from the document's source text, cloze markup included. For example, after
        // "Mitocondri" becomes "{{c1::Mitocondri}}", the word "energetica" is found at 18 + 2 + 9
        // = 29 with length 10. The view is then asked to select exactly those 29..38 characters.
        const qsizetype at = document.sourceText().indexOf(part);
        ASSERT_GE(at, 0) << part.toStdString();
        textView(editor, side)->select(int(at), int(part.size()));
    }

    /// Whether the keyboard came back to the front's text once a composer closed.
    static bool backInText(NoteEditor* editor) {
        // A closed composer leaves no active window offscreen. So the editor is activated first,
        // then the test waits for the focus to return to the front text view.
        return reactivated(editor) &&
               waitUntil([editor] { return QApplication::focusWidget() == textView(editor, EditorSide::front); });
    }

    // Opens the editor from the "Nuova carta" menu command. An editor that never becomes active is
    // only an expected failure, so the caller still gets the pointer.
    NoteEditor* openNoteEditor() {
        choose(QStringLiteral("Nuova carta"));
        NoteEditor* editor = root().noteEditor();
        EXPECT_TRUE(active(editor));
        return editor;
    }

    // The pointer refers into the library's note list, so callers read it straight away. It is
    // null when no note of that kind exists.
    const Note* storedNote(NoteKind kind) {
        for (const Note& note : library().notes)
            if (note.kind == kind)
                return &note;
        return nullptr;
    }

    // Returns the first run that satisfies match, or null when the optional document is empty or
    // no run matches.
    static const RichTextRun* run(const std::optional<RichTextDocument>& document,
                                  const std::function<bool(const RichTextRun&)>& match) {
        if (document)
            for (const RichTextRun& candidate : document->runs)
                if (match(candidate))
                    return &candidate;
        return nullptr;
    }

    // Each step asserts internally and relies on the state left by the steps before it.
    void createDeck();
    void writeBasicNoteWithPastedBold();
    void writeClozeNote();
    void studyAndUndo();
    void backUpAndRestore();
    void changeSettings();

    // Set by createDeck. Later steps check that new notes land in this deck.
    Uuid m_deckID;
};

// The menu command opens the deck editor with the focus in its name field. Return saves, and the
// step waits for the editor to close and the model to settle before it reads the library.
void EndToEndTest::createDeck() {
    choose(QStringLiteral("Nuovo mazzo"));
    DeckEditor* editor = root().deckEditor();
    ASSERT_TRUE(active(editor));
    ASSERT_EQ(QApplication::focusWidget(), editor->nameField());
    type("Biologia");
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return !root().deckEditor(); }));
    ASSERT_TRUE(settled());

    ASSERT_EQ(library().decks.size(), 1);
    m_deckID = library().decks[0].id;
    EXPECT_EQ(library().decks[0].name, "Biologia");
    // The clock has not moved since the start, so the deck's creation time is exactly the current
    // test time.
    EXPECT_EQ(library().decks[0].createdAt, clock.now());
    EXPECT_TRUE(library().notes.isEmpty());
    EXPECT_TRUE(library().cards.isEmpty());
    EXPECT_EQ(model().selection(), NavigationItem::deck(m_deckID));
}

// Rich text copied in another application arrives as HTML (with a plain-text twin) and keeps its bold.
void EndToEndTest::writeBasicNoteWithPastedBold() {
    // Moving the clock a minute gives this note a creation time distinct from the deck's.
    clock.advance(60);
    NoteEditor* editor = openNoteEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), textView(editor, EditorSide::front));
    type("Che cosa contiene il nucleo?");
    // Ctrl+2 moves the keyboard to the back side's text, as the following assertion checks.
    press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), textView(editor, EditorSide::back));
    type("Il DNA, ");
    auto* copied = new QMimeData;
    copied->setHtml(QStringLiteral("<meta charset=\"utf-8\"><b>forte</b>"));
    copied->setText(QStringLiteral("forte"));
    // The clipboard holds both an HTML form and a plain form of the same word. The paste must take
    // the HTML so the bold survives.
    QGuiApplication::clipboard()->setMimeData(copied);
    press(Qt::Key_V, Qt::ControlModifier);
    // Ctrl+Return saves the note and closes the editor.
    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([this] { return !root().noteEditor(); }));
    ASSERT_TRUE(settled());

    ASSERT_EQ(library().notes.size(), 1);
    const Note& note = library().notes[0];
    EXPECT_EQ(note.kind, NoteKind::basic);
    EXPECT_EQ(note.deckID, m_deckID);
    EXPECT_EQ(note.front, "Che cosa contiene il nucleo?");
    EXPECT_EQ(note.back, "Il DNA, forte");
    EXPECT_EQ(note.createdAt, clock.now());
    const RichTextRun* bold = run(note.backDocument, [](const RichTextRun& r) { return r.bold; });
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->text, "forte");
    // Bold must cover only the pasted word, never the typed "Il DNA, " before it.
    EXPECT_EQ(run(note.backDocument, [](const RichTextRun& r) { return r.bold && r.text.contains("DNA"); }), nullptr);
    ASSERT_EQ(library().cards.size(), 1);
    EXPECT_EQ(library().cards[0].noteID, note.id);
    // A basic note yields exactly one card, and that card starts in the new stage.
    EXPECT_EQ(library().cards[0].memory.stage, MemoryStage::new_);
}

void EndToEndTest::writeClozeNote() {
    clock.advance(60);
    NoteEditor* editor = openNoteEditor();
    ASSERT_NE(editor, nullptr);
    // Switches the editor to a cloze note through the segmented control's cloze option, then
    // Ctrl+1 returns the keyboard to the front.
    click(editor->kindControl()->optionButton(int(NoteKind::cloze)));
    press(Qt::Key_1, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), textView(editor, EditorSide::front));
    type("Mitocondri: centrale energetica, vedi sito ");

    select(editor, EditorSide::front, QStringLiteral("Mitocondri"));
    // The toolbar button wraps the selection in the first cloze marker, as the source-text check
    // below shows.
    click(button(editor, QStringLiteral("Crea cloze")));
    EXPECT_EQ(editor->state().frontDocument.sourceText(), "{{c1::Mitocondri}}: centrale energetica, vedi sito ");

    select(editor, EditorSide::front, QStringLiteral("energetica"));
    press(Qt::Key_B, Qt::ControlModifier);

    select(editor, EditorSide::front, QStringLiteral("sito"));
    // Ctrl+K opens the link composer with its label already filled from the selected text.
    press(Qt::Key_K, Qt::ControlModifier);
    auto* link = qobject_cast<LinkComposer*>(editor->composer());
    ASSERT_TRUE(active(link));
    EXPECT_EQ(link->labelField()->text(), "sito");
    link->addressField()->setFocus();
    type("esempio.it/cellula");
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !editor->composer(); }));
    ASSERT_TRUE(backInText(editor));

    // Ctrl+End puts the cursor at the end of the front, so the formula is inserted after "sito ".
    press(Qt::Key_End, Qt::ControlModifier);
    click(button(editor->toolbar(), QStringLiteral("Inserisci o modifica formula LaTeX")));
    auto* formula = qobject_cast<FormulaComposer*>(editor->composer());
    ASSERT_TRUE(active(formula));
    QTest::keyClicks(formula->sourceEditor(), QStringLiteral("E = mc^2"));
    // The step waits until the composer enables its primary button before it clicks.
    ASSERT_TRUE(waitUntil([&] { return formula->primaryButton()->isEnabled(); }));
    click(formula->primaryButton());
    ASSERT_TRUE(waitUntil([&] { return !editor->composer(); }));
    ASSERT_TRUE(backInText(editor));

    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([this] { return !root().noteEditor(); }));
    ASSERT_TRUE(settled());

    ASSERT_EQ(library().notes.size(), 2);
    const Note* note = storedNote(NoteKind::cloze);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->deckID, m_deckID);
    // Only the start is compared, because the inserted formula follows "sito ".
    EXPECT_TRUE(note->front.startsWith("{{c1::Mitocondri}}: centrale energetica, vedi sito "))
        << note->front.toStdString();
    const RichTextRun* bold = run(note->frontDocument, [](const RichTextRun& r) { return r.bold; });
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->text, "energetica");
    const RichTextRun* linked = run(note->frontDocument, [](const RichTextRun& r) { return r.link.has_value(); });
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->text, "sito");
    EXPECT_EQ(*linked->link, "https://esempio.it/cellula");
    const RichTextRun* typeset = run(note->frontDocument, [](const RichTextRun& r) { return r.latex.has_value(); });
    ASSERT_NE(typeset, nullptr);
    EXPECT_EQ(*typeset->latex, "E = mc^2");
    ASSERT_EQ(library().cards.size(), 2);
    const auto clozeCards = std::count_if(library().cards.begin(), library().cards.end(),
                                          [&](const Flashcard& card) { return card.noteID == note->id; });
    // Two cards in all: one for the basic note and one for the single c1 cloze.
    EXPECT_EQ(clozeCards, 1);
}

// Ctrl+Z undoes on the card panel; the completion panel offers its own button for the same.
void EndToEndTest::studyAndUndo() {
    clock.advance(3600);
    // The note editor closing left no active window offscreen, so the main window is activated
    // before its button is clicked.
    ASSERT_TRUE(reactivated(&app.window()));
    click(root().deckPage()->reviewButton());
    ReviewView* review = root().reviewView();
    ASSERT_NE(review, nullptr);
    ASSERT_TRUE(waitUntil([&] { return review->isVisible(); }));
    // A copy of the cards before any rating, used to check that an undo puts a card back exactly.
    const QList<Flashcard> unstudied = library().cards;
    // Counts the reviews that have not been undone.
    const auto standing = [this] {
        return std::ranges::count_if(library().reviews, [](const ReviewEvent& e) { return !e.undoneAt; });
    };
    // Space then 3 rates the shown card; the checks tie that key to a good rating. The clock then
    // moves 10 so each review and undo gets its own time.
    const auto rate = [&](qsizetype expected) {
        press(Qt::Key_Space);
        press(Qt::Key_3);
        ASSERT_TRUE(waitUntil([&] { return standing() == expected && !model().isWorking(); }));
        const ReviewEvent& event = library().reviews.constLast();
        EXPECT_EQ(event.rating, ReviewRating::good);
        EXPECT_EQ(event.reviewedAt, clock.now());
        EXPECT_EQ(event.before.stage, MemoryStage::new_);
        EXPECT_NE(event.after.stage, MemoryStage::new_);
        clock.advance(10);
    };
    // The last review must gain an undo time equal to the current clock. Its card must equal its
    // copy from before any rating.
    const auto undone = [&](const std::function<void()>& undo) {
        const ReviewEvent last = library().reviews.constLast();
        undo();
        ASSERT_TRUE(waitUntil([&] { return library().reviews.constLast().undoneAt.has_value(); }));
        ASSERT_TRUE(settled());
        EXPECT_EQ(*library().reviews.constLast().undoneAt, clock.now());
        // The card is back as it was before its rating.
        EXPECT_EQ(*std::ranges::find(library().cards, last.cardID, &Flashcard::id),
                  *std::ranges::find(unstudied, last.cardID, &Flashcard::id));
    };

    // Trace: the first rating gives 1 standing review, and Ctrl+Z drops it to 0. Two more ratings
    // give 2 standing and study both cards. The button undo leaves 1 standing out of 3 recorded
    // reviews.
    ASSERT_NO_FATAL_FAILURE(rate(1));
    ASSERT_NO_FATAL_FAILURE(undone([] { press(Qt::Key_Z, Qt::ControlModifier); }));
    EXPECT_EQ(standing(), 0);
    ASSERT_NO_FATAL_FAILURE(rate(1));
    ASSERT_NO_FATAL_FAILURE(rate(2));
    for (const Flashcard& card : library().cards)
        EXPECT_NE(card.memory.stage, MemoryStage::new_);
    ASSERT_NO_FATAL_FAILURE(undone([&] { click(button(review, QStringLiteral("Annulla l’ultimo ripasso"))); }));
    EXPECT_EQ(standing(), 1);
    EXPECT_EQ(library().reviews.size(), 3); // undone reviews stay in the library

    click(button(review, QStringLiteral("Esci dal ripasso")));
    ASSERT_TRUE(waitUntil([this] { return !root().reviewView(); }));
}

// The backup holds the library as it was; restoring it throws away what came after.
void EndToEndTest::backUpAndRestore() {
    // The snapshot is copied, so later changes to the library cannot alter it.
    const LibrarySnapshot backedUp = library();
    const QString file = files.filePath(QStringLiteral("Quenda-backup.quenda"));
    // The scripted dialog answers the save dialog with this path; dialogs.saved then records the
    // save.
    dialogs.answers = {QUrl::fromLocalFile(file)};
    choose(QStringLiteral("Esporta backup…"));
    ASSERT_TRUE(waitUntil([&] { return dialogs.saved.size() == 1 && !model().isWorking(); }));
    ASSERT_TRUE(QFileInfo(file).size() > 0);
    // Exporting must leave the library unchanged.
    EXPECT_EQ(library(), backedUp);

    clock.advance(60);
    // A deck added after the backup, which the restore must throw away.
    choose(QStringLiteral("Nuovo mazzo"));
    ASSERT_TRUE(active(root().deckEditor()));
    type("Da buttare");
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return library().decks.size() == 2 && !model().isWorking(); }));

    dialogs.answers = {QUrl::fromLocalFile(file)};
    choose(QStringLiteral("Importa…"));
    ASSERT_TRUE(waitUntil([this] { return root().importPreview() && root().importPreview()->isVisible(); }));
    ImportPreview* preview = root().importPreview();
    ASSERT_TRUE(active(preview));
    ASSERT_NE(preview->restoreToggle(), nullptr);
    // The restore toggle switches the sheet's primary button to the restore command, which then
    // asks for confirmation.
    click(preview->restoreToggle());
    click(button(preview, QStringLiteral("Ripristina backup…")));
    ASSERT_TRUE(waitUntil([&] { return preview->confirmation() != nullptr; }));
    clickAlertButton(preview->confirmation(), QStringLiteral("Ripristina"));
    ASSERT_TRUE(waitUntil([this] { return !root().importPreview(); }));
    ASSERT_TRUE(settled());

    EXPECT_EQ(model().toast(), "Backup ripristinato");
    EXPECT_FALSE(model().pendingImport());
    // Each part of the library is compared with the backed-up copy; the extra deck must be gone.
    EXPECT_EQ(library().decks, backedUp.decks);
    EXPECT_EQ(library().notes, backedUp.notes);
    EXPECT_EQ(library().cards, backedUp.cards);
    EXPECT_EQ(library().reviews, backedUp.reviews);
    EXPECT_EQ(library().preferences, backedUp.preferences);
}

void EndToEndTest::changeSettings() {
    const LibrarySnapshot before = library();
    choose(QStringLiteral("Impostazioni…"));
    SettingsView* view = nullptr;
    // The settings window is a top-level widget of its own, so it is looked up among the visible
    // top-level widgets.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<SettingsView*>(window); found && found->isVisible())
                view = found;
        return view != nullptr;
    }));
    // One step up on the stepper adds 5 to the daily new-card limit, as checked below.
    click(view->newLimitStepper()->increaseButton());
    // The slider takes the focus as Tab would give it, and Left then lowers the retention by 0.01.
    view->retentionSlider()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Left);
    click(view->saveButton());
    ASSERT_TRUE(waitUntil([this] { return root().toast()->text() == "Impostazioni salvate"; }));
    ASSERT_TRUE(settled());

    EXPECT_EQ(library().preferences.dailyNewLimit, before.preferences.dailyNewLimit + 5);
    // The retention is a floating-point value, so it is compared within a tolerance rather than
    // exactly.
    EXPECT_NEAR(library().preferences.desiredRetention, before.preferences.desiredRetention - 0.01, 1e-9);
    EXPECT_EQ(library().decks, before.decks);
    EXPECT_EQ(library().notes, before.notes);
    EXPECT_EQ(library().reviews, before.reviews);
    view->close();
}

// One test runs the steps in order. Each one stops the run on a fatal failure, since every later
// step depends on the library the earlier ones left.
TEST_F(EndToEndTest, AUserBuildsADeckStudiesItBacksItUpRestoresItAndChangesTheSettings) {
    ASSERT_NO_FATAL_FAILURE(createDeck());
    ASSERT_NO_FATAL_FAILURE(writeBasicNoteWithPastedBold());
    ASSERT_NO_FATAL_FAILURE(writeClozeNote());
    ASSERT_NO_FATAL_FAILURE(studyAndUndo());
    ASSERT_NO_FATAL_FAILURE(backUpAndRestore());
    ASSERT_NO_FATAL_FAILURE(changeSettings());
}

} // namespace

/*
 * Drives the application's note editor sheet through a scripted sequence and captures the main
 * window after each step. Scenes holds the catalog, the window, the root view and the model. It
 * opens the sheet from the root view, writes rich documents into a side as a paste would, and
 * folds each capture's result into written. One stored picture is shared by every image run, and
 * each scenario closes its sheet before the next one opens it again. The last scenario saves a
 * note with a plain-text back and an attached image, then opens it.
 */
#include "NoteEditorScenes.h"

#include "ScreenCatalog.h"

#include "app/services/AppModel.h"
#include "app/services/MediaStore.h"
#include "app/services/RichEditorSession.h"
#include "app/ui/MainWindow.h"
#include "app/ui/NoteEditor.h"
#include "app/ui/NoteSideEditor.h"
#include "app/ui/QuendaSegmentedControl.h"
#include "app/ui/QuendaTextView.h"
#include "app/ui/RichTextEditor.h"
#include "app/ui/RootView.h"
#include "tests/support/Futures.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

namespace {

// Formula and image runs hold the object replacement character as their only text, with the
// formula source or the media identifier alongside it.
RichTextRun plain(const QString& text) {
    return {.text = text};
}

RichTextRun formula(const QString& latex) {
    return {.text = QString(QChar::ObjectReplacementCharacter), .latex = latex};
}

RichTextRun image(const QString& identifier) {
    return {.text = QString(QChar::ObjectReplacementCharacter), .imageID = identifier};
}

// A small landscape picture stored in the library's media folder, for the image runs.
QString storedPicture(const AppModel& model) {
    QImage picture(320, 150, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 150);
    sky.setColorAt(0, QColor(0x9F, 0xC9, 0xF0));
    sky.setColorAt(1, QColor(0xE9, 0xF3, 0xE1));
    painter.fillRect(picture.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xF2, 0xC1, 0x4E));
    painter.drawEllipse(QPointF(250, 42), 22, 22);
    painter.setBrush(QColor(0x4E, 0x8A, 0x4B));
    painter.drawEllipse(QRectF(-60, 100, 260, 120));
    painter.drawEllipse(QRectF(120, 112, 280, 110));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Importing into the model's own media folder makes the returned identifier resolve when notes
    // open in the editor.
    return MediaStore(model.mediaDirectory()).importImage(png, QStringLiteral("png"));
}

class Scenes {
public:
    Scenes(const ScreenCatalog& catalog, MainWindow& window, AppModel& model)
        : m_catalog(catalog), m_window(window), m_root(*window.rootView()), m_model(model) {}

    bool written = true;

    // With a note the sheet edits that note; without one it starts a new card. Settling before
    // reading noteEditor gives the sheet time to exist.
    NoteEditor* open(const std::optional<Note>& note = std::nullopt) {
        note ? m_root.editNote(*note) : m_root.newCard();
        ScreenCatalog::settle();
        return m_root.noteEditor();
    }

    // Writes `document` into `side` as a paste would.
    static void write(NoteEditor* editor, EditorSide side, const RichTextDocument& document) {
        // Selecting the side first makes that side the one in view while the document is inserted,
        // so the last side written is the one left showing.
        editor->selectSide(side);
        editor->session(side).insertDocument(document, QStringLiteral("Incolla"));
    }

    // Uses the kind's integer value as the segment index, so NoteKind's order must match the order
    // of the control's segments.
    static void setKind(NoteEditor* editor, NoteKind kind) { editor->kindControl()->setSelection(int(kind)); }

    void capture(const QString& state) {
        ScreenCatalog::settle();
        // Capturing before && keeps later pictures coming after a failed one.
        written = m_catalog.capture(m_window, QStringLiteral("noteeditor"), state) && written;
    }

    // Closes the sheet without asking, with whatever is open over it.
    static void close(NoteEditor* editor) {
        // Rejecting closes the sheet without the unsaved-changes question that requestClose
        // raises.
        editor->done(QDialog::Rejected);
        ScreenCatalog::settle();
    }

    AppModel& model() { return m_model; }

private:
    const ScreenCatalog& m_catalog;
    MainWindow& m_window;
    RootView& m_root;
    AppModel& m_model;
};

RichTextDocument photosynthesisQuestion() {
    return {{{.text = QStringLiteral("La fotosintesi\n"), .style = RichTextStyle::heading},
             plain(QStringLiteral("Come trasformano le piante la ")),
             {.text = QStringLiteral("luce"), .bold = true},
             plain(QStringLiteral(" in energia chimica?\n")),
             formula(QStringLiteral("6CO_{2}+6H_{2}O \\rightarrow C_{6}H_{12}O_{6}+6O_{2}"))}};
}

RichTextDocument photosynthesisAnswer(const QString& picture) {
    return {{plain(QStringLiteral("Con la ")),
             {.text = QStringLiteral("clorofilla"), .italic = true},
             plain(QStringLiteral(", che cattura la luce nelle foglie.\n")),
             image(picture)}};
}

} // namespace

bool renderNoteEditorScenes(const ScreenCatalog& catalog, MainWindow& window, AppModel& model) {
    Scenes scenes(catalog, window, model);
    const QString picture = storedPicture(model);

    NoteEditor* editor = scenes.open();
    scenes.capture(QStringLiteral("empty"));
    Scenes::write(editor, EditorSide::front, photosynthesisQuestion());
    Scenes::write(editor, EditorSide::back, photosynthesisAnswer(picture));
    editor->tagsField()->setText(QStringLiteral("biologia, piante"));
    editor->selectSide(EditorSide::front);
    scenes.capture(QStringLiteral("basic"));

    editor->setShowingPreview(true);
    scenes.capture(QStringLiteral("preview-question"));
    editor->selectSide(EditorSide::back);
    scenes.capture(QStringLiteral("preview-answer"));
    editor->setShowingPreview(false);

    editor->selectSide(EditorSide::front);
    // The selection offsets below come from this source text: first the four characters of "luce",
    // then the final character, where photosynthesisQuestion places its formula run.
    const QString question = editor->state().frontDocument.sourceText();
    editor->sideEditor(EditorSide::front)
        ->editor()
        ->textView()
        ->select(int(question.indexOf(QStringLiteral("luce"))), 4);
    editor->openLinkComposer();
    scenes.capture(QStringLiteral("link"));
    // Each composer is rejected and the events are settled, so the sheet is back on its editor
    // before the next composer opens or the close is requested.
    editor->composer()->reject();
    ScreenCatalog::settle();
    editor->sideEditor(EditorSide::front)->editor()->textView()->select(int(question.size()) - 1, 1);
    editor->openFormulaComposer();
    scenes.capture(QStringLiteral("formula"));
    editor->composer()->reject();
    ScreenCatalog::settle();
    // The sheet still holds unsaved edits, so closing asks first; the next picture shows that
    // question.
    editor->requestClose();
    scenes.capture(QStringLiteral("unsaved"));
    Scenes::close(editor);

    editor = scenes.open();
    Scenes::setKind(editor, NoteKind::reversed);
    Scenes::write(
        editor, EditorSide::front,
        {{{.text = QStringLiteral("Buongiorno"), .bold = true}, plain(QStringLiteral(" · saluto del mattino"))}});
    Scenes::write(
        editor, EditorSide::back,
        {{{.text = QStringLiteral("Good morning"), .bold = true},
          plain(QStringLiteral("\n")),
          {.text = QStringLiteral("Si usa fino a mezzogiorno."), .italic = true, .style = RichTextStyle::caption}}});
    editor->tagsField()->setText(QStringLiteral("inglese, saluti"));
    scenes.capture(QStringLiteral("reversed"));
    Scenes::close(editor);

    editor = scenes.open();
    Scenes::setKind(editor, NoteKind::cloze);
    // The back is written before the front so that the front side stays selected for the capture.
    Scenes::write(editor, EditorSide::back,
                  {{plain(QStringLiteral("Il bilancio della reazione: ")),
                    formula(QStringLiteral("6CO_{2}+6H_{2}O \\rightarrow C_{6}H_{12}O_{6}+6O_{2}"))}});
    Scenes::write(editor, EditorSide::front,
                  {{plain(QStringLiteral("La ")),
                    {.text = QStringLiteral("{{c1::clorofilla}}"), .bold = true},
                    plain(QStringLiteral(" cattura la luce; l’energia diventa {{c2::glucosio}}.\n")),
                    image(picture)}});
    scenes.capture(QStringLiteral("cloze"));
    Scenes::close(editor);

    editor = scenes.open();
    Scenes::setKind(editor, NoteKind::cloze);
    Scenes::write(editor, EditorSide::front, {{plain(QStringLiteral("Un testo senza parole nascoste"))}});
    // The front has no cloze marks, so the save is refused and the sheet shows its message instead
    // of closing.
    editor->save(false);
    scenes.capture(QStringLiteral("validation"));
    Scenes::close(editor);

    // Opens the first cloze note found in the library and stops there; if the library has no cloze
    // note, no existing-cloze picture is written.
    for (const Note& note : model.library().notes)
        if (note.kind == NoteKind::cloze) {
            editor = scenes.open(note);
            scenes.capture(QStringLiteral("existing-cloze"));
            Scenes::close(editor);
            break;
        }

    // A note written before documents could hold images, with its picture attached beside the text.
    Note older{.id = Uuid::createRandom(),
               .deckID = model.library().decks.constFirst().id,
               .front = QStringLiteral("Che cosa mostra la foto?"),
               .back = QStringLiteral("Un paesaggio di **collina** al mattino."),
               .imageID = picture,
               .createdAt = model.clock().now(),
               .updatedAt = model.clock().now()};
    // The note keeps plain front and back text and holds the picture in imageID rather than in an
    // image run. The library needs at least one deck for constFirst above. If the save is refused,
    // the whole run ends with false.
    if (!waitFor(model.saveNote(older)).result())
        return false;
    editor = scenes.open(older);
    scenes.capture(QStringLiteral("legacy-image"));
    editor->setShowingPreview(true);
    scenes.capture(QStringLiteral("legacy-image-preview"));
    Scenes::close(editor);
    return scenes.written;
}

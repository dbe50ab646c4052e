/*
 * Builds an editor pane (a toolbar over a rich text editor, both on one session) and fills it with
 * a formatted sentence that ends in a formula. It then photographs the pane in several states: a
 * selection inside the bold link, the paragraph style popup, and the toolbar disabled. Last come
 * the link and formula composers, each opened over a chosen selection. One lambda settles pending
 * events and grabs every picture, and the later selections rely on the character offsets of the
 * document set at the start.
 */
#include "ComposerScenes.h"

#include "ScreenCatalog.h"

#include "app/services/RichEditorSession.h"
#include "app/ui/EditorToolButton.h"
#include "app/ui/EditorToolbar.h"
#include "app/ui/FormulaComposer.h"
#include "app/ui/LinkComposer.h"
#include "app/ui/ParagraphStylePopover.h"
#include "app/ui/QuendaTextView.h"
#include "app/ui/RichTextEditor.h"

#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// The toolbar over its editor, as the note editor's right column shows them.
class EditorPane : public QWidget {
public:
    EditorPane() : editor(new RichTextEditor(session)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(10);
        column->addWidget(toolbar);
        column->addWidget(editor);
        toolbar->setSession(&session);
        resize(620, 230);
    }

    // Declared before editor so that it is built first: members initialize in declaration order,
    // and the initializer list hands this session to the new editor.
    RichEditorSession session;
    EditorToolbar* toolbar = new EditorToolbar;
    RichTextEditor* editor;

protected:
    // Fills the whole pane with the scheme's background, read from the palette, so the grabbed
    // picture has a solid backdrop instead of an unpainted one.
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QuendaTheme::background(QuendaTheme::scheme(palette())));
    }
};

} // namespace

bool renderComposerScenes(const QDir& folder, QuendaTheme::Scheme scheme) {
    const QString appearance = scheme == QuendaTheme::Scheme::light ? QStringLiteral("light") : QStringLiteral("dark");
    bool written = true;
    auto save = [&](QWidget& widget, const QString& screen, const QString& state) {
        ScreenCatalog::settle();
        // The save comes before && so that every picture is still written after an earlier
        // failure, while written stays false once any save has failed.
        written = widget.grab().save(folder.filePath(QStringLiteral("%1-%2-%3.png").arg(screen, state, appearance))) &&
                  written;
    };

    EditorPane pane;
    pane.editor->setDocument(
        {{{.text = QStringLiteral("Il teorema"), .style = RichTextStyle::heading},
          {.text = QStringLiteral("\nLa somma dei quadrati dei cateti è uguale al "), .bold = true},
          {.text = QStringLiteral("quadrato dell’ipotenusa"),
           .bold = true,
           .link = QStringLiteral("https://example.com/")},
          {.text = QStringLiteral(": ")},
          {.text = QString(QChar::ObjectReplacementCharacter), .latex = QStringLiteral("a^{2}+b^{2}=c^{2}")}}});
    pane.show();
    pane.editor->textView()->setFocus();
    // Offset 60 lies inside the bold, linked run, which spans offsets 56 to 78, so this selection
    // carries both of those formats.
    pane.editor->textView()->select(60, 8);
    save(pane, QStringLiteral("toolbar"), QStringLiteral("highlighted"));

    // A caret in the heading makes the session report the heading style, and the popover starts
    // from that style.
    pane.editor->textView()->select(2, 0);
    // The popup deletes itself once closed.
    auto* styles = new ParagraphStylePopover(pane.session.state().style);
    styles->popUp(pane.toolbar->tool(QStringLiteral("paragraph.style")));
    save(*styles, QStringLiteral("toolbar"), QStringLiteral("styles"));
    styles->close();

    pane.toolbar->setEnabled(false);
    save(pane, QStringLiteral("toolbar"), QStringLiteral("disabled"));
    pane.toolbar->setEnabled(true);

    // Offsets 24 to 31 cover "quadrati" in the bold run, which has no link, so the link composer
    // opens with an empty address.
    pane.editor->textView()->select(24, 8);
    {
        LinkComposer composer(pane.session, &pane);
        composer.show();
        save(composer, QStringLiteral("link-composer"), QStringLiteral("empty"));
        composer.addressField()->setText(QStringLiteral("it.wikipedia.org/wiki/Teorema_di_Pitagora"));
        save(composer, QStringLiteral("link-composer"), QStringLiteral("valid"));
        composer.addressField()->setText(QStringLiteral("mario.rossi@esempio.it"));
        save(composer, QStringLiteral("link-composer"), QStringLiteral("invalid"));
    }
    // Offset 81 is the formula's object character: it follows 10 heading characters, 46 bold ones,
    // 23 linked ones and 2 plain ones.
    pane.editor->textView()->select(81, 1);
    {
        FormulaComposer composer(pane.session, &pane);
        composer.show();
        save(composer, QStringLiteral("formula-composer"), QStringLiteral("valid"));
        composer.sourceEditor()->setPlainText(QStringLiteral("\\frac{a}{"));
        save(composer, QStringLiteral("formula-composer"), QStringLiteral("error"));
    }
    return written;
}

/*
 * Drives the link and formula composer dialogs against the fixture's session. Each test loads a
 * document and sets a selection. It then builds a composer over the session and window, types,
 * clicks or presses keys, and checks the dialog's fields, status, buttons and result. It also
 * checks the session's last document and the undo text. Two tests walk the keyboard focus chain to
 * check the order and accessible names of the reachable controls.
 */
#include "ToolbarFixture.h"

#include "app/ui/ButtonFeedback.h"
#include "app/ui/FormulaComposer.h"
#include "app/ui/LinkComposer.h"
#include "app/ui/MathFormulaView.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/ThemedLabel.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The completed form of "example.com/"; the composer is expected to turn that bare address into
// this one.
const QString kSite = QStringLiteral("https://example.com/");

class ComposerTest : public ToolbarFixture {
protected:
    // The composer's widgets that the keyboard reaches, from its focus widget on, once round.
    static QList<QWidget*> tabChain(QDialog& dialog) {
        // Needs a focus widget to start from, so callers show the dialog first. Hidden, disabled
        // and click-only widgets are skipped, and the walk stops on coming back to the start or on
        // a null link, so each widget is listed once.
        QList<QWidget*> chain;
        QWidget* start = dialog.focusWidget();
        QWidget* widget = start;
        do {
            if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus))
                chain.append(widget);
            widget = widget->nextInFocusChain();
        } while (widget && widget != start);
        return chain;
    }

    // Accessible names rather than visible texts, so an order check also fails when a control has
    // no name.
    static QStringList names(const QList<QWidget*>& widgets) {
        QStringList names;
        for (const QWidget* widget : widgets)
            names.append(widget->accessibleName());
        return names;
    }

    static void typeInto(QWidget* field, const QString& text) { QTest::keyClicks(field, text); }
};

// Link composer

TEST_F(ComposerTest, ANewLinkGoesOnTheSelectedTextWithItsAddressCompleted) {
    load(plain(QStringLiteral("vedi il sito")));
    // Characters 5 to 11 are "il sito"; with a selection the composer prefills the label and
    // starts on the address.
    select(5, 7);
    LinkComposer composer(session, window.get());
    composer.show();
    EXPECT_EQ(composer.labelField()->text(), QStringLiteral("il sito"));
    EXPECT_EQ(composer.focusWidget(), composer.addressField()) << "the label is already there";
    // A new link gets no remove button; the editing test below gets one.
    EXPECT_EQ(composer.removeButton(), nullptr);
    EXPECT_EQ(composer.primaryButton()->text(), QStringLiteral("Inserisci link"));
    EXPECT_FALSE(composer.primaryButton()->isEnabled());
    // The disabled look is checked through the feedback target's opacity of 0.55, not only through
    // isEnabled.
    EXPECT_DOUBLE_EQ(composer.primaryButton()->feedback()->target().opacity, 0.55);
    EXPECT_EQ(composer.statusText(), QStringLiteral("Inserisci l’indirizzo del collegamento."));

    // The space makes the address invalid, so the Return that follows must leave the dialog open
    // and not accepted.
    typeInto(composer.addressField(), QStringLiteral("example.com/a b"));
    EXPECT_EQ(composer.statusText(), QStringLiteral("Il collegamento non è valido."));
    EXPECT_FALSE(composer.primaryButton()->isEnabled());
    QTest::keyClick(composer.addressField(), Qt::Key_Return);
    EXPECT_EQ(composer.result(), QDialog::Rejected) << "Return inserts only a valid link";
    EXPECT_TRUE(composer.isVisible());

    // A bare host is completed with https and the status names the address that will be stored;
    // Return then accepts even from the label field.
    composer.addressField()->setText(QStringLiteral("example.com/"));
    EXPECT_EQ(composer.statusText(), QStringLiteral("Verrà usato https://example.com/"));
    EXPECT_TRUE(composer.primaryButton()->isEnabled());
    QTest::keyClick(composer.labelField(), Qt::Key_Return);
    EXPECT_EQ(composer.result(), QDialog::Accepted);
    // The selection becomes its own linked run while the untouched "vedi " stays plain.
    EXPECT_EQ(session.lastDocument(), (RichTextDocument{{{.text = QStringLiteral("vedi ")},
                                                         {.text = QStringLiteral("il sito"), .link = kSite}}}));
    EXPECT_EQ(undo().undoText(), QStringLiteral("Inserisci link"));
}

TEST_F(ComposerTest, TheStatusLineTellsWhatWillHappen) {
    LinkComposer composer(session, window.get());
    EXPECT_EQ(composer.focusWidget(), composer.labelField()) << "nothing was selected";
    const struct {
        const char* address;
        const char* status;
        ThemedLabel::Tone tone;
    } cases[] = {
        {"", "Inserisci l’indirizzo del collegamento.", ThemedLabel::Tone::muted},
        {"ftp://example.com", "Usa un collegamento http, https o mailto valido.", ThemedLabel::Tone::error},
        {"//example.com/x", "Verrà usato https://example.com/x", ThemedLabel::Tone::muted},
        {"https://example.com/", "Il collegamento verrà aggiunto al testo selezionato.", ThemedLabel::Tone::muted},
    };
    // Each address is set directly, then the status text, its tone and the label's accessible name
    // are read back: "//example.com/x" is completed to https while ftp is refused in the error
    // tone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        composer.addressField()->setText(QString::fromUtf8(c.address));
        EXPECT_EQ(composer.statusText(), QString::fromUtf8(c.status));
        EXPECT_EQ(composer.statusLabel()->tone(), c.tone);
        EXPECT_EQ(composer.statusLabel()->accessibleName(), composer.statusText());
    }

    // With no label the address becomes the linked text.
    composer.addressField()->setText(QStringLiteral("example.com/"));
    QTest::mouseClick(composer.primaryButton(), Qt::LeftButton);
    EXPECT_EQ(session.lastDocument(), (RichTextDocument{{{.text = kSite, .link = kSite}}}));
}

TEST_F(ComposerTest, AnExistingLinkIsEditedWhole_OrRemoved) {
    load({{{.text = QStringLiteral("vedi ")}, {.text = QStringLiteral("il sito"), .link = kSite}}});
    // A caret at 8 sits inside "il sito" (5 to 12); the link tool widens it to the whole link, so
    // the composer opens on its label and address.
    select(8, 0);
    click("link");
    {
        LinkComposer composer(session, window.get());
        EXPECT_EQ(composer.labelField()->text(), QStringLiteral("il sito"));
        EXPECT_EQ(composer.addressField()->text(), kSite);
        EXPECT_EQ(composer.primaryButton()->text(), QStringLiteral("Salva link"));
        ASSERT_NE(composer.removeButton(), nullptr);
        composer.labelField()->setText(QStringLiteral("la pagina"));
        composer.addressField()->setText(QStringLiteral("https://example.org/"));
        QTest::mouseClick(composer.primaryButton(), Qt::LeftButton);
        EXPECT_EQ(composer.result(), QDialog::Accepted);
    }
    EXPECT_EQ(
        session.lastDocument(),
        (RichTextDocument{{{.text = QStringLiteral("vedi ")},
                           {.text = QStringLiteral("la pagina"), .link = QStringLiteral("https://example.org/")}}}));

    // The caret at 7 is inside "la pagina" (5 to 14). Remove drops the link, leaving one plain
    // run, and still closes the dialog as accepted.
    select(7, 0);
    click("link");
    LinkComposer composer(session, window.get());
    QTest::mouseClick(composer.removeButton(), Qt::LeftButton);
    EXPECT_EQ(composer.result(), QDialog::Accepted);
    EXPECT_EQ(session.lastDocument(), plain(QStringLiteral("vedi la pagina")));

    // Annulla changes nothing.
    LinkComposer cancelled(session, window.get());
    // An address is typed before cancelling to show that pending input is dropped.
    cancelled.addressField()->setText(kSite);
    QTest::mouseClick(cancelled.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_EQ(session.lastDocument(), plain(QStringLiteral("vedi la pagina")));
}

TEST_F(ComposerTest, EveryControlOfTheLinkComposerIsReachedByTabAndNamed) {
    load({{{.text = QStringLiteral("sito"), .link = kSite}}});
    select(0, 4);
    LinkComposer composer(session, window.get());
    composer.show();
    // A valid address enables Salva link, which a disabled state would leave out of the chain.
    composer.addressField()->setText(kSite);
    // The walk starts on the address field, which holds focus since the label is prefilled, and
    // wraps round to the label last.
    EXPECT_EQ(
        names(tabChain(composer)),
        (QStringList{QStringLiteral("Indirizzo"), QStringLiteral("Rimuovi collegamento"), QStringLiteral("Annulla"),
                     QStringLiteral("Salva link"), QStringLiteral("Testo da mostrare")}));
}

// Formula composer

TEST_F(ComposerTest, AFormulaIsInsertedOnlyWhenItCanBeTypeset) {
    load(plain(QStringLiteral("area: ")));
    // The caret is at the end of "area: ", so the formula is appended there.
    select(6, 0);
    FormulaComposer composer(session, window.get());
    composer.show();
    EXPECT_EQ(composer.focusWidget(), composer.sourceEditor());
    EXPECT_EQ(composer.primaryButton()->text(), QStringLiteral("Inserisci formula"));
    EXPECT_FALSE(composer.primaryButton()->isEnabled()) << "an empty source";

    // An unclosed brace cannot be typeset. The preview shows the same message, the button stays
    // off, and calling insert() directly still changes nothing.
    typeInto(composer.sourceEditor(), QStringLiteral("\\frac{a"));
    ASSERT_TRUE(composer.validationMessage());
    EXPECT_EQ(composer.preview()->message(), composer.validationMessage());
    EXPECT_FALSE(composer.primaryButton()->isEnabled());
    composer.insert();
    EXPECT_EQ(composer.result(), QDialog::Rejected);
    EXPECT_EQ(text(), QStringLiteral("area: "));

    // Closing the brace and adding the denominator gives "\frac{a}{b}", which clears the message
    // and gives the preview a picture.
    typeInto(composer.sourceEditor(), QStringLiteral("}{b}"));
    EXPECT_EQ(composer.validationMessage(), std::nullopt);
    EXPECT_TRUE(composer.preview()->picture());
    QTest::mouseClick(composer.primaryButton(), Qt::LeftButton);
    EXPECT_EQ(composer.result(), QDialog::Accepted);
    EXPECT_EQ(session.lastDocument(),
              (RichTextDocument{{{.text = QStringLiteral("area: ")}, formula(QStringLiteral("\\frac{a}{b}"))}}));
    EXPECT_EQ(undo().undoText(), QStringLiteral("Inserisci formula"));
}

TEST_F(ComposerTest, ASelectedFormulaIsEditedAndExamplesReplaceTheWholeSource) {
    load({{{.text = QStringLiteral("x ")}, formula(QStringLiteral("y^{3}"))}});
    // The formula is one object-replacement character at 2, so a selection of length 1 covers it
    // and the composer opens on its source in edit mode.
    select(2, 1);
    FormulaComposer composer(session, window.get());
    EXPECT_EQ(composer.source(), QStringLiteral("y^{3}"));
    EXPECT_EQ(composer.primaryButton()->text(), QStringLiteral("Salva formula"));

    const struct {
        const char* name;
        const char* source;
    } examples[] = {{"Frazione", "\\frac{a}{b}"}, {"Potenza", "x^{2}"}, {"Integrale", "\\int_{0}^{1} x^{2}\\,dx"}};
    ASSERT_EQ(composer.exampleButtons().size(), std::size(examples));
    for (size_t i = 0; i < std::size(examples); ++i) {
        QuendaButton* button = composer.exampleButtons()[qsizetype(i)];
        const QString name = QString::fromUtf8(examples[i].name);
        EXPECT_EQ(button->text(), name);
        EXPECT_EQ(button->toolTip(), QStringLiteral("Sostituisci il sorgente con un esempio: ") + name);
        EXPECT_EQ(button->accessibleName(), QStringLiteral("Esempio di ") + name);
        // Each example replaces the whole source, and every example can be typeset, so the button
        // stays enabled.
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(composer.source(), QString::fromUtf8(examples[i].source));
        EXPECT_TRUE(composer.primaryButton()->isEnabled());
    }
    QTest::mouseClick(composer.exampleButtons()[1], Qt::LeftButton);
    QTest::mouseClick(composer.primaryButton(), Qt::LeftButton);
    EXPECT_EQ(session.lastDocument(),
              (RichTextDocument{{{.text = QStringLiteral("x ")}, formula(QStringLiteral("x^{2}"))}}));
    // This is "x " plus one replacement character; an added formula beside the old one would make
    // it 4.
    EXPECT_EQ(text().size(), 3) << "the formula was replaced, not added";
}

TEST_F(ComposerTest, EveryControlOfTheFormulaComposerIsReachedByTabAndNamed) {
    FormulaComposer composer(session, window.get());
    composer.show();
    typeInto(composer.sourceEditor(), QStringLiteral("x"));
    EXPECT_EQ(names(tabChain(composer)),
              (QStringList{QStringLiteral("Sorgente LaTeX della formula"), QStringLiteral("Esempio di Frazione"),
                           QStringLiteral("Esempio di Potenza"), QStringLiteral("Esempio di Integrale"),
                           QStringLiteral("Annulla"), QStringLiteral("Inserisci formula")}));
    // Tab moves focus out of the source editor instead of inserting a tab, so the source stays
    // "x".
    QTest::keyClick(composer.sourceEditor(), Qt::Key_Tab);
    EXPECT_EQ(composer.focusWidget(), composer.exampleButtons()[0]) << "Tab leaves the source editor";
    EXPECT_EQ(composer.source(), QStringLiteral("x"));

    // Escape closes the dialog as rejected, and the empty document gets no formula.
    QTest::keyClick(composer.sourceEditor(), Qt::Key_Escape);
    EXPECT_FALSE(composer.isVisible());
    EXPECT_EQ(composer.result(), QDialog::Rejected);
    EXPECT_EQ(text(), QString());
}

} // namespace

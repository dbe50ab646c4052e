/*
 * Builds the formula sheet: a monospace source editor prefilled from the session's selected
 * formula, example buttons, a live preview, and an error label that takes the preview's slot.
 * Every text change runs refresh. refresh asks FormulaRenderer for an error and, when there is
 * none, validates a one-object RichTextDocument holding the formula. The outcome sets m_message,
 * chooses between the preview and the error label, and enables or disables the primary button.
 * insert checks m_message again before handing the source to the session.
 */
#include "app/ui/FormulaComposer.h"

#include "app/services/FormulaRenderer.h"
#include "app/services/RichEditorSession.h"
#include "app/ui/FieldStyle.h"
#include "app/ui/Fonts.h"
#include "app/ui/MathFormulaView.h"
#include "app/ui/QuendaButton.h"
#include "app/ui/ThemedLabel.h"
#include "core/QuendaError.h"
#include "core/RichTextDocument.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

constexpr int sheetWidth = 520;
constexpr int previewHeight = 132;

} // namespace

FormulaComposer::FormulaComposer(RichEditorSession& session, QWidget* parent)
    : ComposerSheet(QStringLiteral("Formula LaTeX"), QStringLiteral("Un’idea, anche in simboli"), sheetWidth, parent),
      m_session(&session), m_source(new QPlainTextEdit), m_preview(new MathFormulaView),
      m_documentError(new ThemedLabel(ThemedLabel::Tone::error, Fonts::system(12))) {
    // The selected formula is read once here; it decides the initial source and, further down,
    // whether the footer says save or insert.
    const std::optional<QString> existing = session.state().selectedFormula;
    content()->addWidget(new ThemedLabel(ThemedLabel::Tone::muted, Fonts::system(13),
                                         QStringLiteral("Scrivi la formula. Potrai modificarla anche dopo averla "
                                                        "inserita.")));
    content()->addSpacing(6);

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(13);
    m_source->setFont(mono);
    m_source->setPlainText(existing.value_or(QString()));
    // The caret starts at the end of any existing source.
    m_source->moveCursor(QTextCursor::End);
    m_source->setAccessibleName(QStringLiteral("Sorgente LaTeX della formula"));
    m_source->setTabChangesFocus(true);
    m_source->setFixedHeight(84);
    FieldStyle::apply(m_source);
    content()->addWidget(m_source);
    content()->addSpacing(4);

    auto* examples = new QHBoxLayout;
    examples->setSpacing(8);
    examples->addWidget(caption(QStringLiteral("Esempi")));
    examples->addSpacing(4);
    for (auto [name, latex] : {std::pair{"Frazione", "\\frac{a}{b}"}, std::pair{"Potenza", "x^{2}"},
                               std::pair{"Integrale", "\\int_{0}^{1} x^{2}\\,dx"}}) {
        auto* button = new QuendaButton(QuendaButton::Style::quiet, QString::fromUtf8(name));
        button->setToolTip(QStringLiteral("Sostituisci il sorgente con un esempio: ") + button->text());
        button->setAccessibleName(QStringLiteral("Esempio di ") + button->text());
        const QString source = QString::fromUtf8(latex);
        connect(button, &QAbstractButton::clicked, this, [this, source] {
            // Through the cursor, so the example can be undone in the source editor.
            QTextCursor cursor(m_source->document());
            cursor.select(QTextCursor::Document);
            cursor.insertText(source);
            m_source->setTextCursor(cursor);
        });
        examples->addWidget(button);
        m_examples.append(button);
    }
    examples->addStretch(1);
    content()->addLayout(examples);
    content()->addSpacing(10);

    content()->addWidget(caption(QStringLiteral("Anteprima")));
    m_preview->setFixedHeight(previewHeight);
    content()->addWidget(m_preview);
    // The error label takes the preview's height, so swapping one for the other leaves the sheet's
    // height unchanged.
    m_documentError->setFixedHeight(previewHeight);
    m_documentError->setAlignment(Qt::AlignCenter);
    content()->addWidget(m_documentError);

    addFooter(existing ? QStringLiteral("Salva formula") : QStringLiteral("Inserisci formula"));
    connect(primaryButton(), &QAbstractButton::clicked, this, &FormulaComposer::insert);
    connect(m_source, &QPlainTextEdit::textChanged, this, &FormulaComposer::refresh);
    // refresh runs once before fitHeight, so the visibility of the preview and the error label and
    // the button's state are set before the sheet measures itself.
    refresh();
    fitHeight();
    m_source->setFocus(Qt::OtherFocusReason);
}

QString FormulaComposer::source() const {
    return m_source->toPlainText();
}

void FormulaComposer::insert() {
    // insert is public, so it checks the message itself rather than relying on the disabled
    // button.
    if (m_message)
        return;
    // A session destroyed while the sheet was open leaves the QPointer null; the sheet still
    // accepts.
    if (m_session)
        m_session->insertFormula(source());
    accept();
}

void FormulaComposer::refresh() {
    const QString latex = source();
    m_message = FormulaRenderer::error(latex);
    // The typesetter's own messages show in the preview box; a formula it can draw but a note cannot hold
    // takes the box's place with the document's message.
    bool documentRefused = false;
    if (!m_message) {
        try {
            // A one-fragment document whose text is the object replacement character and whose
            // latex is the source. validate throws QuendaError when a note cannot hold it, and
            // that message becomes m_message.
            RichTextDocument{{{.text = QString(QChar(kObjectReplacementCharacter)), .latex = latex}}}.validate();
        } catch (const QuendaError& error) {
            m_message = error.message();
            documentRefused = true;
        }
    }
    m_preview->setLatex(latex);
    // Only the typesetter's errors keep the preview visible, so the preview can show them itself;
    // a document refusal swaps in the error label.
    m_preview->setVisible(!documentRefused);
    m_documentError->setVisible(documentRefused);
    m_documentError->setText(documentRefused ? *m_message : QString());
    primaryButton()->setEnabled(!m_message);
}

#pragma once

#include "app/ui/ComposerSheet.h"

#include <QPointer>

#include <optional>

class MathFormulaView;
class QPlainTextEdit;
class QuendaButton;
class RichEditorSession;
class ThemedLabel;

/// The sheet that writes a LaTeX formula into one side's editor, or changes the selected one. It opens
/// with the selected formula's source (empty without one) in the source editor, which has the focus.
///
/// Three examples ("Frazione", "Potenza", "Integrale") replace the whole source. The preview under
/// "Anteprima" renders the source as it is typed, or says why it cannot be inserted: the typesetter's
/// message, or the one the document check gives. The primary button ("Salva formula" over a selected
/// formula, else "Inserisci formula") inserts it through the session and accepts; it is disabled and
/// dimmed while there is a message. "Annulla" and Escape reject.
class FormulaComposer : public ComposerSheet {
    Q_OBJECT

public:
    FormulaComposer(RichEditorSession& session, QWidget* parent);

    QPlainTextEdit* sourceEditor() const { return m_source; }
    QString source() const;
    /// The example buttons, in their order.
    QList<QuendaButton*> exampleButtons() const { return m_examples; }
    MathFormulaView* preview() const { return m_preview; }
    /// Why the source cannot be inserted, or nothing when it can.
    std::optional<QString> validationMessage() const { return m_message; }

    /// Inserts the formula and accepts, unless there is a validation message.
    void insert();

private:
    void refresh();

    QPointer<RichEditorSession> m_session;
    QPlainTextEdit* m_source;
    QList<QuendaButton*> m_examples;
    MathFormulaView* m_preview;
    ThemedLabel* m_documentError;
    std::optional<QString> m_message;
};

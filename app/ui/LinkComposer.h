#pragma once

#include "app/ui/ComposerSheet.h"

#include <QPointer>

#include <optional>

class QLineEdit;
class QuendaButton;
class RichEditorSession;
class ThemedLabel;

/// The sheet that links the selected text, or inserts a new link, in one side's editor. It opens on the
/// session's state: the selected text as the label and the selected link (if any) as the address, with
/// the focus in the label field when that is empty, else in the address field.
///
/// The status line under the fields tells what will happen: why the link cannot be inserted (red once an
/// address is typed, muted while the field is empty), "Verrà usato …" when the address will be completed,
/// or that the link goes on the selected text. The primary button ("Salva link" over an existing link,
/// else "Inserisci link") and Return in either field insert the link through the session and accept; they
/// do nothing while the status line shows a reason. "Rimuovi collegamento", offered over an existing link,
/// removes it from the selection and accepts. "Annulla" and Escape reject.
class LinkComposer : public ComposerSheet {
    Q_OBJECT

public:
    LinkComposer(RichEditorSession& session, QWidget* parent);

    QLineEdit* labelField() const { return m_label; }
    QLineEdit* addressField() const { return m_address; }
    /// The "Rimuovi collegamento" button; nullptr when no link was selected.
    QuendaButton* removeButton() const { return m_remove; }
    /// What the status line says now (shortened in the middle when it is too long to show whole).
    QString statusText() const { return m_statusText; }
    ThemedLabel* statusLabel() const { return m_status; }
    /// Why the link cannot be inserted, or nothing when it can.
    std::optional<QString> validationMessage() const;

    /// Inserts the link and accepts, unless there is a validation message.
    void insert();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void showStatus();

    QPointer<RichEditorSession> m_session;
    QLineEdit* m_label;
    QLineEdit* m_address;
    ThemedLabel* m_status;
    QString m_statusText;
    QuendaButton* m_remove = nullptr;
};

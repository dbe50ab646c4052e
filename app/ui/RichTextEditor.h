#pragma once

#include "app/services/RichClipboard.h"
#include "app/services/RichEditorSession.h"
#include "app/ui/QuendaTheme.h"
#include "core/RichTextDocument.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QuendaTextView;

/// The rich text editor of one side of a note: a QuendaTextView kept in step with a document and wired to
/// an editing session.
///
/// The document is a two-way binding: `setDocument` brings one in, `documentEdited` sends out every
/// document the editor publishes after typing, a command, undo or redo. A document that comes back
/// unchanged (equal to the session's `lastDocument`) leaves the text view alone, so the caret and the undo
/// history survive the round trip; any other document replaces the text, keeps the selection clamped to
/// it and starts a fresh undo history. A change of appearance re-renders the text (formula pictures and
/// colours follow it) and keeps the history. A disabled editor refuses changes but stays selectable.
class RichTextEditor : public QWidget {
    Q_OBJECT

public:
    explicit RichTextEditor(RichEditorSession& session, QWidget* parent = nullptr);
    /// Detaches the session and forgets the undo history; the session's callbacks are cleared.
    ~RichTextEditor() override;

    const RichTextDocument& document() const { return m_document; }
    void setDocument(const RichTextDocument& document);

    /// The accessible name of the text view.
    void setLabel(const QString& label);
    /// The library's media folder, where the images of documents are found.
    void setMediaDirectory(const QString& directory);
    void setImageImporters(const ImageImporters& importers);

    /// Called when the editor gains focus.
    std::function<void()> onFocus;
    /// Receives the messages of refused links and failed pastes.
    std::function<void(const QString&)> onError;
    /// Called on a double click on a formula (the formula is selected).
    std::function<void()> onEditFormula;

    QuendaTextView* textView() const { return m_view; }

signals:
    void documentEdited(const RichTextDocument& document);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void configure();
    void update();
    void load(const RichTextDocument& document);

    QPointer<RichEditorSession> m_session;
    QuendaTextView* m_view;
    RichTextDocument m_document;
    QString m_mediaDirectory = QStringLiteral("/");
    std::optional<QuendaTheme::Scheme> m_scheme;
    bool m_applyingModel = false;
};

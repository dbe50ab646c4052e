#pragma once

#include <QPointer>
#include <QWidget>

class EditorToolButton;
class QLabel;
class RichEditorSession;
class ThemedLabel;

/// The row of formatting and insertion tools over the note editor's active side, acting on that side's
/// session: bold, italic and underline; the paragraph style (a popup of "Testo", "Titolo", "Nota") and the
/// bulleted list; the three alignments; link, image and formula; then the muted reminder that pasting works
/// too, shown only while it fits beside the tools. Tools that reflect a state are highlighted while the session's state
/// holds it (bold selection, the paragraph's alignment, a link or a formula in the selection).
///
/// Ctrl+B, Ctrl+I, Ctrl+U and Ctrl+K are shortcuts of the toolbar's window; they act while the toolbar is
/// shown and enabled, also from inside the editor. A disabled toolbar ignores clicks and keys and is drawn
/// dimmed. Link, image and formula only ask for their composer or chooser through signals; every other
/// tool acts on the session itself. User-interface thread only.
class EditorToolbar : public QWidget {
    Q_OBJECT

public:
    explicit EditorToolbar(QWidget* parent = nullptr);

    /// The session the tools act on and follow (nullptr for none: the tools then do nothing).
    void setSession(RichEditorSession* session);
    RichEditorSession* session() const;

    /// The tools, for keyboard navigation and tests.
    EditorToolButton* tool(const QString& symbol) const;
    QList<EditorToolButton*> tools() const { return m_tools; }

signals:
    /// Emitted after the toolbar selected the whole link under the caret (`selectLinkAtCursor`).
    void linkRequested();
    void imageRequested();
    void formulaRequested();
    /// After every tool action: the note editor gives its editor the focus back one turn later.
    void toolUsed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    EditorToolButton* addTool(const QString& symbol, const QString& name, const QString& detail = {});
    void addSeparator();
    void addShortcut(const QKeySequence& keys, EditorToolButton* tool);
    void refresh();
    void openStylePopover();
    void requestLink();

    QPointer<RichEditorSession> m_session;
    QPointer<QWidget> m_editorView;
    QMetaObject::Connection m_stateConnection;
    QList<EditorToolButton*> m_tools;
    QList<QKeySequence> m_shortcuts;
    EditorToolButton* m_styleTool = nullptr;
    ThemedLabel* m_pasteNote = nullptr;
};

#pragma once

#include <QWidget>

class QLabel;
struct RichTextDocument;
class RichEditorSession;
class RichTextEditor;

/// One side's rich text editor in the note editor, with its placeholder: a line saying what to write
/// and, under it, the muted reminder of what the side may hold. The placeholder stands where the text
/// begins while the side is empty and lets clicks through to the editor.
class NoteSideEditor : public QWidget {
    Q_OBJECT

public:
    NoteSideEditor(RichEditorSession& session, QWidget* parent = nullptr);

    RichTextEditor* editor() const { return m_editor; }
    /// Loads `document` into the editor (see RichTextEditor::setDocument).
    void setDocument(const RichTextDocument& document);
    void setPlaceholder(const QString& text);
    QLabel* placeholder() const { return m_placeholder; }
    bool showsPlaceholder() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    RichTextEditor* m_editor;
    QWidget* m_overlay;
    QLabel* m_placeholder;
};

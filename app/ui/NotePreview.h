#pragma once

#include "app/ui/NoteEditorState.h"

#include <QWidget>

class CardContentView;
class QLabel;

/// The note editor's preview of a draft, as the review screen will show it: the note's older attached
/// image first (when it loads, at most 160 points high), then the first card's question (front side) or
/// answer (back side). A draft that makes no card shows the side's own text, or a muted line when the
/// side is empty.
class NotePreview : public QWidget {
    Q_OBJECT

public:
    explicit NotePreview(QWidget* parent = nullptr);

    /// Shows `draft` for `side`, checking it at `now`; images are found in `mediaDirectory`.
    void display(const Note& draft, EditorSide side, const QString& mediaDirectory, Instant now);

    QLabel* image() const { return m_image; }
    CardContentView* content() const { return m_content; }
    QLabel* emptyLine() const { return m_empty; }

private:
    QLabel* m_image;
    CardContentView* m_content;
    QLabel* m_empty;
};

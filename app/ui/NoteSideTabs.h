#pragma once

#include "app/ui/NoteEditorState.h"

#include <QWidget>

class QAbstractButton;
class QLabel;

/// The two side tabs of the note editor ("Domanda", "Risposta") with a hint on the right. A tab shows
/// whether its side already has text with a dot, and the active one is underlined in the accent colour.
/// Accessibility: each tab is a page tab, selected while its side is the active one.
class NoteSideTabs : public QWidget {
    Q_OBJECT

public:
    explicit NoteSideTabs(QWidget* parent = nullptr);

    void setTitle(EditorSide side, const QString& title);
    void setFilled(EditorSide side, bool filled);
    void setActive(EditorSide side);
    void setHint(const QString& hint);

    QAbstractButton* tab(EditorSide side) const;
    QLabel* hint() const { return m_hint; }

signals:
    /// The user clicked a tab.
    void sideRequested(EditorSide side);

private:
    QAbstractButton* m_front;
    QAbstractButton* m_back;
    QLabel* m_hint;
};

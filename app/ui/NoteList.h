#pragma once

#include "core/LibraryRecords.h"

#include <QListView>
#include <QSet>

class QMenu;

/// Note rows, 10 pixels apart, as one list that paints only the rows in view, so a library of thousands
/// of notes costs no widget per note. The list is as tall as its rows; the page around it scrolls.
/// Clicking a row (or Return) asks to open the note; the ellipsis (or the context-menu key) opens the
/// row's menu with "Modifica", "Metti in pausa" or "Riprendi il ripasso", and "Elimina…".
class NoteList : public QListView {
    Q_OBJECT

public:
    explicit NoteList(QWidget* parent = nullptr);

    /// Shows `notes` in their order; those in `pausedNoteIDs` are dimmed and marked "In pausa".
    void setNotes(QList<Note> notes, QSet<Uuid> pausedNoteIDs);
    qsizetype count() const;
    const Note& note(qsizetype row) const;
    /// The second line of a row: the kind, the tags and "In pausa" for a paused note.
    QString detailText(qsizetype row) const;
    bool isPaused(qsizetype row) const;

    /// Opens the menu of `row` at its ellipsis, without blocking, and gives it.
    QMenu* openMenu(qsizetype row);

    QSize sizeHint() const override;

signals:
    void openRequested(const Note& note);
    void pauseToggleRequested(const Note& note);
    void deleteRequested(const Note& note);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class Model;
    Model* m_model;
};

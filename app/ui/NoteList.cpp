/*
 * Shows notes as rows of a QListView backed by a private list model, whose data is computed for a
 * row only when the delegate paints it or accessibility asks. `setNotes` resets the model and
 * fixes the view's height to the row count times NoteRowDelegate::rowHeight, so the view itself
 * never scrolls. Mouse, keyboard and context-menu events become `openRequested`, or open a popup
 * menu whose actions emit `openRequested`, `pauseToggleRequested` or `deleteRequested` with a copy
 * of the row's note.
 */
#include "app/ui/NoteList.h"

#include "app/ui/LibraryFigures.h"
#include "app/ui/NoteRowDelegate.h"

#include <QAbstractListModel>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace {

// Maps each kind to the icon name that the delegate passes to Icons::pixmap. A value outside the
// enum gives an empty name.
QString kindSymbol(NoteKind kind) {
    switch (kind) {
    case NoteKind::basic:
        return QStringLiteral("rectangle.on.rectangle");
    case NoteKind::reversed:
        return QStringLiteral("arrow.left.arrow.right");
    case NoteKind::cloze:
        return QStringLiteral("text.word.spacing");
    }
    return {};
}

} // namespace

// The rows' data, computed when a row is drawn rather than for every note up front.
class NoteList::Model : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void reset(QList<Note> notes, QSet<Uuid> paused) {
        // This is a full reset rather than row inserts: views drop their indexes and re-query
        // rowCount and data.
        beginResetModel();
        m_notes = std::move(notes);
        m_paused = std::move(paused);
        endResetModel();
    }
    const QList<Note>& notes() const { return m_notes; }
    // `row` must be a valid index into the current notes. The pause state is looked up by note id,
    // so it follows the note rather than its position.
    bool isPaused(qsizetype row) const { return m_paused.contains(m_notes[row].id); }

    QString detail(qsizetype row) const {
        const Note& note = m_notes[row];
        // E.g. a paused note tagged "a" and "b" reads as the kind's title, then "· a · b", then "·
        // In pausa", all joined by spaces.
        QStringList parts{title(note.kind)};
        if (!note.tags.isEmpty())
            parts.append(QStringLiteral("· ") + note.tags.join(QStringLiteral(" · ")));
        if (isPaused(row))
            parts.append(QStringLiteral("· In pausa"));
        return parts.join(QLatin1Char(' '));
    }

    // The list is flat: only the invisible root has children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_notes.size()); }

    QVariant data(const QModelIndex& index, int role) const override {
        // Returns nothing for an index that no longer fits the current notes, such as one left
        // over from before a reset.
        if (!index.isValid() || index.row() >= m_notes.size())
            return {};
        const Note& note = m_notes[index.row()];
        switch (role) {
        case Qt::DisplayRole:
            return LibraryFigures::frontText(note);
        case Qt::AccessibleTextRole:
            return LibraryFigures::frontText(note);
        // Screen readers hear the same second line that the delegate paints.
        case Qt::AccessibleDescriptionRole:
        case NoteRowDelegate::detailRole:
            return detail(index.row());
        case NoteRowDelegate::kindSymbolRole:
            return kindSymbol(note.kind);
        case NoteRowDelegate::pausedRole:
            return isPaused(index.row());
        default:
            return {};
        }
    }

private:
    QList<Note> m_notes;
    QSet<Uuid> m_paused;
};

NoteList::NoteList(QWidget* parent) : QListView(parent), m_model(new Model(this)) {
    setModel(m_model);
    setItemDelegate(new NoteRowDelegate(this));
    setUniformItemSizes(true);
    // There is no selection: a row is activated by a click or a key, and the delegate only
    // emphasises the hovered or focused row.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Mouse tracking and hover let the delegate receive State_MouseOver, so it can outline the row
    // under the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Carte"));
}

void NoteList::setNotes(QList<Note> notes, QSet<Uuid> pausedNoteIDs) {
    m_model->reset(std::move(notes), std::move(pausedNoteIDs));
    // The height is fixed to fit every row, e.g. 3 notes give 222 pixels. The surrounding page
    // scrolls instead, which is why both scroll bars are off.
    setFixedHeight(int(m_model->notes().size()) * NoteRowDelegate::rowHeight);
}

qsizetype NoteList::count() const {
    return m_model->notes().size();
}

const Note& NoteList::note(qsizetype row) const {
    return m_model->notes()[row];
}

QString NoteList::detailText(qsizetype row) const {
    return m_model->detail(row);
}

bool NoteList::isPaused(qsizetype row) const {
    return m_model->isPaused(row);
}

QSize NoteList::sizeHint() const {
    // Keeps the hint in step with the fixed height, so layouts reserve room for all rows.
    return QSize(QListView::sizeHint().width(), int(count()) * NoteRowDelegate::rowHeight);
}

QMenu* NoteList::openMenu(qsizetype row) {
    // The note is copied by value so the lambdas below keep their own copy, even if `setNotes`
    // replaces the model's list while the menu is open.
    const Note note = m_model->notes()[row];
    auto* menu = new QMenu(this);
    // The menu deletes itself when closed, so the returned pointer is valid only until then.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(QStringLiteral("Modifica")), &QAction::triggered, this,
            [this, note] { emit openRequested(note); });
    const QString pauseTitle = isPaused(row) ? QStringLiteral("Riprendi il ripasso") : QStringLiteral("Metti in pausa");
    connect(menu->addAction(pauseTitle), &QAction::triggered, this, [this, note] { emit pauseToggleRequested(note); });
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Elimina…")), &QAction::triggered, this,
            [this, note] { emit deleteRequested(note); });
    const QRect rowRect = visualRect(m_model->index(int(row)));
    // The menu is anchored at the bottom-left corner of the row's ellipsis, mapped from viewport
    // to screen coordinates.
    menu->popup(viewport()->mapToGlobal(NoteRowDelegate::ellipsisRect(rowRect).bottomLeft()));
    return menu;
}

void NoteList::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Acts on the release, not the press. A release outside any row, or with another button, does
    // nothing here.
    if (event->button() == Qt::LeftButton && index.isValid()) {
        if (NoteRowDelegate::ellipsisRect(visualRect(index)).contains(event->position().toPoint()))
            openMenu(index.row());
        else
            emit openRequested(m_model->notes()[index.row()]);
    }
    // The base handler still runs, so the view's own click handling stays in place.
    QListView::mouseReleaseEvent(event);
}

void NoteList::keyPressEvent(QKeyEvent* event) {
    const QModelIndex index = currentIndex();
    // Return and Enter are consumed for the current row. Other keys, such as the arrows that move
    // the current row, fall through to QListView.
    if (index.isValid() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        emit openRequested(m_model->notes()[index.row()]);
        return;
    }
    if (index.isValid() && event->key() == Qt::Key_Menu) {
        openMenu(index.row());
        return;
    }
    QListView::keyPressEvent(event);
}

void NoteList::contextMenuEvent(QContextMenuEvent* event) {
    // A right-click outside any row shows no menu.
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid())
        openMenu(index.row());
}

#pragma once

#include <QStyledItemDelegate>

/// Draws one note row of a `NoteList`: the kind's icon, the question, a second line with the kind, the
/// tags and "In pausa", and the menu's ellipsis on the right; a paused note is drawn dimmed.
class NoteRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    /// Data roles the rows read besides the display role (the question).
    enum Role { detailRole = Qt::UserRole + 1, kindSymbolRole, pausedRole };

    /// Height of a row including the 10 pixels that separate it from the next.
    static constexpr int rowHeight = 74;

    using QStyledItemDelegate::QStyledItemDelegate;

    /// Where the ellipsis of the row in `rowRect` is drawn; a click there opens the row's menu.
    static QRect ellipsisRect(const QRect& rowRect);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

#pragma once

#include "core/RichTextDocument.h"

#include <QFrame>
#include <QList>

class QAbstractButton;

/// The name a paragraph style goes by in the toolbar: "Testo", "Titolo", "Nota".
QString paragraphStyleName(RichTextStyle style);

/// The popup of the toolbar's paragraph style tool: the three styles, one row each, with a check mark at
/// the current one. The current row has the focus when it opens; the up and down arrows move the focus,
/// Return, Space or a click chooses, Escape closes. Choosing emits `styleChosen` and closes the popup,
/// which deletes itself once closed.
class ParagraphStylePopover : public QFrame {
    Q_OBJECT

public:
    ParagraphStylePopover(RichTextStyle current, QWidget* parent = nullptr);

    /// Shows the popup under `anchor`.
    void popUp(QWidget* anchor);
    /// The rows in the order of the styles: body, heading, caption.
    QList<QAbstractButton*> rows() const { return m_rows; }

signals:
    void styleChosen(RichTextStyle style);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void moveFocus(int delta);

    RichTextStyle m_current;
    QList<QAbstractButton*> m_rows;
};

#pragma once

#include <QAbstractButton>

/// One tool of the editor toolbar: a symbol (and, for a menu-like tool, a text and a chevron) on a rounded
/// square that turns `soft` with the symbol in the accent colour while its state holds ("highlighted").
/// It takes focus from the keyboard only, so a click leaves the editor's caret and selection alone; Space
/// and Return activate it. A tool that reflects a state is checkable for accessibility: its checked state
/// is the highlight, which only `setHighlighted` changes, never a click.
class EditorToolButton : public QAbstractButton {
    Q_OBJECT

public:
    /// `name` is the accessible name; the tooltip is `name`, or `name · detail` with a detail.
    EditorToolButton(const QString& symbol, const QString& name, const QString& detail = {}, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    /// Makes the tool reflect a state (checkable) or not.
    void setReflectsState(bool reflects);
    bool isHighlighted() const { return isChecked(); }
    void setHighlighted(bool highlighted);
    /// The text shown before a chevron, for the paragraph style tool; empty for a plain symbol tool.
    void setMenuText(const QString& text);
    QString menuText() const { return m_menuText; }

    QSize sizeHint() const override;

protected:
    void nextCheckState() override {}
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QString m_menuText;
};

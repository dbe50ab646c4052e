#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

/// One row of the sidebar: a symbol, a title and, optionally, a count badge on the right. The row of the
/// current selection is highlighted; a deck row draws its symbol in the deck's colour and its title in
/// bold while the deck is selected.
class SidebarRow : public QAbstractButton {
    Q_OBJECT

public:
    SidebarRow(const QString& symbol, const QString& title, QWidget* parent = nullptr);

    /// Draws the symbol in `color` instead of the muted colour (deck rows).
    void setSymbolColor(const QColor& color);
    /// The number in the badge; absent hides the badge.
    void setBadge(std::optional<qsizetype> count);
    std::optional<qsizetype> badge() const { return m_badge; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    /// Bold title (the selected deck).
    void setStrong(bool strong);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    std::optional<QColor> m_symbolColor;
    std::optional<qsizetype> m_badge;
    bool m_highlighted = false;
};

#pragma once

#include <QAbstractButton>

/// A small borderless button showing one symbol in the muted colour (the accent colour while its menu or
/// action is active), on a faint rounded background while hovered or focused. Its tooltip names it.
class IconButton : public QAbstractButton {
    Q_OBJECT

public:
    /// A square of `size` logical pixels showing `symbol`, labelled `tooltip` for people and
    /// accessibility.
    IconButton(const QString& symbol, const QString& tooltip, int size = 30, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_size;
};

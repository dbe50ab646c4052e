#pragma once

#include <QLabel>

/// A symbol as a label, tinted with a theme colour and redrawn when the appearance changes.
class SymbolLabel : public QLabel {
    Q_OBJECT

public:
    /// Which theme colour tints the symbol.
    enum class Tint { accent, muted, ink, background, green };

    SymbolLabel(const QString& symbol, qreal size, Tint tint, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void redraw();

    QString m_symbol;
    qreal m_size;
    Tint m_tint;
};

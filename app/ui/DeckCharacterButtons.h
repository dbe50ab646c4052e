#pragma once

#include <QAbstractButton>

/// One choice of a deck's look in the deck editor: a symbol or a colour. It is a checkable button that only
/// the editor checks (a click does not toggle it, and none is checked for a deck whose symbol or colour is
/// not offered), so that it follows the editor's state. To accessibility it is a selectable item, selected
/// while checked. It takes the keyboard focus from Tab, shows the shared press, hover and focus feedback,
/// and is activated by Space or Return.
class DeckLookChoice : public QAbstractButton {
    Q_OBJECT

public:
    /// The symbol name or the colour text the choice stands for.
    QString value() const { return m_value; }
    QSize sizeHint() const override;

protected:
    /// A square of `side` points labelled `name`, whose focus ring has corners of `ringRadius`.
    DeckLookChoice(const QString& value, const QString& name, int side, qreal ringRadius, QWidget* parent);

    void keyPressEvent(QKeyEvent* event) override;
    void nextCheckState() override {}

private:
    QString m_value;
    int m_side;
};

/// A 43-point square showing a symbol: the accent colour on the soft colour when chosen, the muted colour
/// on the surface colour otherwise. Labelled "Icona " and the symbol's name.
class SymbolChoiceButton : public DeckLookChoice {
    Q_OBJECT

public:
    explicit SymbolChoiceButton(const QString& symbol, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// A 23-point disc filled with a deck colour, ringed (1.5 points, in its own colour) when chosen.
/// Labelled "Colore " and the hexadecimal text.
class ColorSwatchButton : public DeckLookChoice {
    Q_OBJECT

public:
    explicit ColorSwatchButton(const QString& colorHex, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

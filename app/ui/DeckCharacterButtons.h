#pragma once

#include <QAbstractButton>

/// The choices of a deck's look in the deck editor. Both are checkable buttons that only the editor checks
/// (a click does not toggle them; none is checked for a deck whose symbol or colour is not offered),
/// so that they follow the editor's state; to accessibility each
/// is a selectable item, selected while checked. Both take the keyboard focus from Tab, show the shared
/// press, hover and focus feedback, and are activated by Space or Return.

/// A 43-point square showing a symbol: the accent colour on the soft colour when chosen, the muted colour
/// on the surface colour otherwise. Labelled "Icona " and the symbol's name.
class SymbolChoiceButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit SymbolChoiceButton(const QString& symbol, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void nextCheckState() override {}

private:
    QString m_symbol;
};

/// A 23-point disc filled with a deck colour, ringed (1.5 points, in its own colour) when chosen.
/// Labelled "Colore " and the hexadecimal text.
class ColorSwatchButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit ColorSwatchButton(const QString& colorHex, QWidget* parent = nullptr);

    QString colorHex() const { return m_colorHex; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void nextCheckState() override {}

private:
    QString m_colorHex;
};

#pragma once

#include <QLineEdit>

class QAction;

/// A one-line text field on the surface colour with a rounded outline (accent while focused) and a muted
/// symbol before the text, following the appearance of its window (the search field, a note's tags).
class SymbolField : public QLineEdit {
    Q_OBJECT

public:
    explicit SymbolField(const QString& symbol, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QString m_symbol;
    QAction* m_icon;
};

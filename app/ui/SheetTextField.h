#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

/// A one-line text field of a sheet's form: its caption above a rounded field on the surface colour,
/// outlined in the line colour (the accent colour while it has the focus). The caption is the field's
/// accessible name.
class SheetTextField : public QWidget {
    Q_OBJECT

public:
    SheetTextField(const QString& caption, const QString& placeholder, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QLabel* m_caption;
    QLineEdit* m_edit;
};

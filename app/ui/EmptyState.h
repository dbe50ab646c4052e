#pragma once

#include <QWidget>

class QLabel;

/// A centred column for an empty page or list: the symbol on a soft rounded square, a title and a muted
/// detail.
class EmptyState : public QWidget {
    Q_OBJECT

public:
    EmptyState(const QString& symbol, const QString& title, const QString& detail, QWidget* parent = nullptr);

    QString title() const;
    QString detail() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QString m_symbol;
    QLabel* m_badge;
    QLabel* m_title;
    QLabel* m_detail;
};

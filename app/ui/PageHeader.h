#pragma once

#include <QWidget>

class AppModel;
class IconButton;
class QLabel;
class QLineEdit;
class QuendaButton;

/// The row above the pages: the title, the search field (library and deck pages only) bound both ways
/// to the model's search, the import button and "Nuova carta".
class PageHeader : public QWidget {
    Q_OBJECT

public:
    explicit PageHeader(AppModel& model, QWidget* parent = nullptr);

    /// Follows the model's selection: the deck's name, "Il tuo spazio di studio", "La tua libreria" or
    /// "Il tuo percorso"; the search field on the library and deck pages.
    void refresh();

    QString title() const;
    QLineEdit* searchField() const { return m_search; }
    IconButton* importButton() const { return m_import; }
    QuendaButton* newCardButton() const { return m_newCard; }

signals:
    void newCardRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setTitle(const QString& title);
    void elideTitle();

    AppModel& m_model;
    QLabel* m_title;
    QString m_fullTitle;
    QLineEdit* m_search;
    IconButton* m_import;
    QuendaButton* m_newCard;
};

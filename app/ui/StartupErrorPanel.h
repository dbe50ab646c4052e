#pragma once

#include <QWidget>

class QLabel;
class QuendaButton;

/// What the detail area shows when the library could not be opened: a warning, the title "L’archivio non
/// si è aperto", the reason, "Riprova" and "Mostra i file della libreria".
class StartupErrorPanel : public QWidget {
    Q_OBJECT

public:
    explicit StartupErrorPanel(QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    QuendaButton* retryButton() const { return m_retry; }
    QuendaButton* showFilesButton() const { return m_showFiles; }

signals:
    void retryRequested();
    void showFilesRequested();

private:
    QLabel* m_message;
    QuendaButton* m_retry;
    QuendaButton* m_showFiles;
};

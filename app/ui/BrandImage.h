#pragma once

#include <QString>
#include <QWidget>

/// One of the application's brand pictures ("symbol", "wordmark", "app-icon-preview" and their "-white"
/// variants), scaled to fit the widget; nothing is drawn when the picture is missing or unreadable.
class BrandImage : public QWidget {
    Q_OBJECT

public:
    explicit BrandImage(const QString& name, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    /// Whether the picture was found and read.
    bool isLoaded() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
};

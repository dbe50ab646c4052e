#pragma once

#include <QWidget>

/// What the detail area shows while the library opens: a busy indicator and "Apro la tua libreria…".
class LoadingPanel : public QWidget {
    Q_OBJECT

public:
    explicit LoadingPanel(QWidget* parent = nullptr);
};

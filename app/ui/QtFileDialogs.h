#pragma once

#include "app/services/FileDialogs.h"

#include <QPointer>
#include <QWidget>

/// The import and export flows' dialogs as Qt file dialogs over the main window. A request's message,
/// which the desktop's own dialogs have no place for, is shown above the file list.
class QtFileDialogs final : public FileDialogs {
public:
    /// Dialogs are modal to `window` while it lives.
    explicit QtFileDialogs(QWidget* window = nullptr) : m_window(window) {}

    std::optional<QUrl> chooseFileToOpen(const OpenRequest& request) override;
    std::optional<QUrl> chooseSaveLocation(const SaveRequest& request) override;

private:
    QPointer<QWidget> m_window;
};

#pragma once

#include "app/services/FileDialogs.h"

#include <QList>

/// Answers every dialog with the next prepared location, or with a cancel when none is left, and records
/// what each dialog asked.
class ScriptedFileDialogs final : public FileDialogs {
public:
    QList<QUrl> answers;
    QList<OpenRequest> opened;
    QList<SaveRequest> saved;

    std::optional<QUrl> chooseFileToOpen(const OpenRequest& request) override {
        opened.append(request);
        return next();
    }
    std::optional<QUrl> chooseSaveLocation(const SaveRequest& request) override {
        saved.append(request);
        return next();
    }

private:
    std::optional<QUrl> next() { return answers.isEmpty() ? std::nullopt : std::optional(answers.takeFirst()); }
};

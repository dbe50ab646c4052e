/*
 * Implements the FileDialogs service with a modal QFileDialog over the window that starts in the
 * home folder. Both choosers build a dialog from the request and hand it to run. run adds the
 * request's message, if any, and returns the first selected URL, or nothing on cancel.
 */
#include "app/ui/QtFileDialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>

namespace {

std::optional<QUrl> run(QFileDialog& dialog, const QString& message) {
    if (!message.isEmpty()) {
        // Only Qt's own dialog has room for a message: the desktop's would drop it.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The label is added only when the dialog's layout is a grid; it goes in a new bottom row
        // that spans all columns.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* label = new QLabel(message, &dialog);
            label->setWordWrap(true);
            grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    // Cancelling and accepting with no selection both give nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return std::nullopt;
    return dialog.selectedUrls().constFirst();
}

QString home() {
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

} // namespace

std::optional<QUrl> QtFileDialogs::chooseFileToOpen(const OpenRequest& request) {
    // An empty request title falls back to a default that depends on imagesOnly.
    const QString fallbackTitle = request.imagesOnly ? QStringLiteral("Scegli un’immagine") : QStringLiteral("Apri");
    QFileDialog dialog(m_window, request.title.isEmpty() ? fallbackTitle : request.title, home());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (request.imagesOnly)
        dialog.setNameFilter(QStringLiteral("Immagini (*.png *.jpg *.jpeg *.gif *.tif *.tiff *.webp *.heic *.heif)"));
    return run(dialog, request.message);
}

std::optional<QUrl> QtFileDialogs::chooseSaveLocation(const SaveRequest& request) {
    QFileDialog dialog(m_window, request.title.isEmpty() ? QStringLiteral("Salva") : request.title, home());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Prefills the name field with the suggested name, which may be empty.
    dialog.selectFile(request.suggestedName);
    return run(dialog, request.message);
}

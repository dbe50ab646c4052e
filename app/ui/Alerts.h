#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

/// The alerts of the main window. Each opens window-modal over `window` without blocking, calls `done`
/// once when it closes (by a button, Escape or the window manager) and then deletes itself.
namespace Alerts {

/// Asks to confirm an action that deletes or replaces data: the bold `title`, the `message`, "Annulla"
/// (the default, also Escape) and the destructive `action` in the platform's red. `done` learns whether
/// the action was confirmed.
QMessageBox* confirmDeletion(QWidget* window, const QString& title, const QString& message, const QString& action,
                             std::function<void(bool confirmed)> done);

/// What the user chose in the alert about unsaved changes.
enum class UnsavedChoice { keepEditing, discard, save };

/// Asks what to do with unsaved changes: the bold `title`, the `message`, `keep` (the default, also
/// Escape), the destructive `discard` in the platform's red, and `save`. `done` learns the choice.
QMessageBox* confirmUnsavedChanges(QWidget* window, const QString& title, const QString& message, const QString& keep,
                                   const QString& discard, const QString& save,
                                   std::function<void(UnsavedChoice choice)> done);

/// Tells that an operation failed: "Non è stato possibile completare l’operazione", the `message` and "OK".
QMessageBox* failure(QWidget* window, const QString& message, std::function<void()> done);

} // namespace Alerts

#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

/// How the custom-painted controls describe themselves to accessibility clients beyond their name and
/// description: a role, and a value text (the stepper's count, the slider's percentage, the chosen deck).
namespace ControlAccessibility {

/// Presents `widget` with `role`. Call it first in the constructor: setting a name or a text earlier makes
/// Qt describe the widget in its own way for good.
void setRole(QWidget* widget, QAccessible::Role role);

/// The value announced for `widget`; clients are told when it changes.
void setValue(QWidget* widget, const QString& value);
QString value(const QWidget* widget);

} // namespace ControlAccessibility

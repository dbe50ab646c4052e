/*
 * Gives custom-painted widgets an accessible role and value through dynamic properties. The first
 * call to setRole installs a factory. Qt then asks that factory for each widget's interface. Any
 * widget carrying the role property gets a ControlInterface, which reports the role, reads its
 * value text from the value property, reports whether list items and tabs are selected, and adds a
 * press action to buttons. setValue updates the property and notifies clients.
 */
#include "app/ui/ControlAccessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

const char* const roleProperty = "quendaAccessibleRole";
const char* const valueProperty = "quendaAccessibleValue";

class ControlInterface : public QAccessibleWidget {
public:
    ControlInterface(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text kind) const override {
        // The value is empty when the property was never set.
        if (kind == QAccessible::Value)
            return widget()->property(valueProperty).toString();
        return QAccessibleWidget::text(kind);
    }

    // A selectable row or tab tells whether it is the current choice.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // Applies only when the widget is a button; "selected" follows its checked state.
        if ((role() == QAccessible::ListItem || role() == QAccessible::PageTab) && button()) {
            state.selectable = true;
            state.selected = button()->isChecked();
        }
        return state;
    }

    // Buttons keep the press action Qt's own interface would give them.
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (button())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override {
        // Pressing a disabled button does nothing; any other action goes to the base class.
        if (name == pressAction() && button() && button()->isEnabled())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton* button() const { return qobject_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* createInterface(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(roleProperty);
    // Widgets without a role get null, which leaves them to Qt's other factories.
    return role.isValid() ? new ControlInterface(widget, QAccessible::Role(role.toInt())) : nullptr;
}

} // namespace

namespace ControlAccessibility {

void setRole(QWidget* widget, QAccessible::Role role) {
    // The static initializer installs the factory once per process, on the first call.
    static const bool installed = [] {
        QAccessible::installFactory(createInterface);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(roleProperty, int(role));
}

void setValue(QWidget* widget, const QString& value) {
    // An unchanged value sends no event, so clients hear only real changes.
    if (widget->property(valueProperty).toString() == value)
        return;
    widget->setProperty(valueProperty, value);
    QAccessibleValueChangeEvent event(widget, value);
    QAccessible::updateAccessibility(&event);
}

QString value(const QWidget* widget) {
    return widget->property(valueProperty).toString();
}

} // namespace ControlAccessibility

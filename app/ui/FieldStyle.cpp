/*
 * Gives a text field a style sheet built from its palette's scheme and keeps it current. apply
 * installs a Restyler, parented to the field, that rebuilds the sheet on each palette change.
 */
#include "app/ui/FieldStyle.h"

#include "app/ui/QuendaTheme.h"

#include <QEvent>
#include <QWidget>

namespace {

void restyle(QWidget* field) {
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(field->palette());
    // The selector names the field's runtime class, such as QPlainTextEdit, so the rules apply to
    // that widget's own type.
    const char* type = field->metaObject()->className();
    const QString sheet = QStringLiteral("%1 { background: %2; color: %3; border: 1px solid %4; border-radius: 9px; "
                                         "padding: 6px 8px; selection-background-color: %6; selection-color: %3; }"
                                         "%1:focus { border-color: %5; }")
                              .arg(QLatin1String(type), QuendaTheme::surface(scheme).name(),
                                   QuendaTheme::ink(scheme).name(), QuendaTheme::line(scheme).name(),
                                   QuendaTheme::accent(scheme).name(), QuendaTheme::soft(scheme).name());
    // Setting a style sheet raises another palette change; stop once it is the same.
    if (field->styleSheet() != sheet)
        field->setStyleSheet(sheet);
}

class Restyler : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange)
            restyle(static_cast<QWidget*>(watched));
        // Returning false lets the field handle the palette change as usual.
        return false;
    }
};

} // namespace

void FieldStyle::apply(QWidget* field) {
    field->installEventFilter(new Restyler(field));
    restyle(field);
}

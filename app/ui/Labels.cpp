#include "app/ui/Labels.h"

#include <QLabel>

namespace Labels {

QLabel* ink(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setForegroundRole(QPalette::WindowText);
    return label;
}

QLabel* muted(const QString& text, const QFont& font, QWidget* parent) {
    QLabel* label = ink(text, font, parent);
    // The theme's palette keeps the muted colour in the placeholder role.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace Labels

/*
 * Provides a fixed-width dialog that blocks only its parent's window and paints its whole area in
 * the theme background for the current scheme.
 */
#include "app/ui/SheetDialog.h"

#include "app/ui/QuendaTheme.h"

#include <QPainter>

SheetDialog::SheetDialog(int width, QWidget* parent) : QDialog(parent) {
    setWindowModality(Qt::WindowModal);
    setFixedWidth(width);
}

void SheetDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QuendaTheme::background(QuendaTheme::scheme(palette())));
}

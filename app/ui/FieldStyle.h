#pragma once

class QWidget;

/// The theme's look for Qt's text fields (QLineEdit, QPlainTextEdit): `surface` with ink text, a one-point
/// `line` outline that turns `accent` with the focus, corner radius 9. Applied now and again whenever the
/// field's palette changes, so the field follows its window's appearance.
namespace FieldStyle {

void apply(QWidget* field);

} // namespace FieldStyle

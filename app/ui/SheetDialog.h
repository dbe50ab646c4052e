#pragma once

#include <QDialog>

/// The frame of a sheet: a dialog of a fixed width, window-modal over its parent's window, on the theme's
/// background colour. Escape closes it, as any dialog's close request does.
class SheetDialog : public QDialog {
    Q_OBJECT

public:
    SheetDialog(int width, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

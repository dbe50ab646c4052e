#pragma once

#include <QDialog>

/// The sheet that explains the rating scale: how to study a card, the four ratings with their keys and
/// meanings, and the keys of the review screen. Window-modal over its parent; Return ("Ho capito") and
/// Escape close it.
class StudyHelpView : public QDialog {
    Q_OBJECT

public:
    explicit StudyHelpView(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

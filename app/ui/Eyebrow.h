#pragma once

#include <QLabel>

/// The small upper-case label above page and section titles: 10-point semibold, widely spaced, muted.
class Eyebrow : public QLabel {
    Q_OBJECT

public:
    explicit Eyebrow(const QString& text = {}, QWidget* parent = nullptr);

    /// Shows `text` in upper case.
    void setEyebrowText(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
};

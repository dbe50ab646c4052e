#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

/// Plain-text labels of the pages, in the ink or the muted colour of the window's appearance.
namespace Labels {

QLabel* ink(const QString& text, const QFont& font, QWidget* parent);
QLabel* muted(const QString& text, const QFont& font, QWidget* parent);

} // namespace Labels

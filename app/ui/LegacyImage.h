#pragma once

#include <QSize>
#include <QString>

#include <optional>

class QLabel;

/// The image notes could carry before documents held images, as the review screen and the note editor's
/// preview show it.
namespace LegacyImage {

/// Where the image `identifier` is read from: its stored file, or a name in `mediaDirectory` that does not
/// load when the store has none.
QString path(const QString& mediaDirectory, const QString& identifier);

/// Shows the image at `path` in `label`, scaled down to fit `largest` at the label's pixel ratio; hides the
/// label when there is no path or the file does not load. Gives whether the image is shown.
bool show(QLabel* label, const std::optional<QString>& path, QSize largest);

} // namespace LegacyImage

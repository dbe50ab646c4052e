#pragma once

#include <functional>

class QWidget;

/// Swaps what an area shows with a short fade and slide: `change` puts the new content in place at
/// once, while a picture of the old content fades out over it and slides by `slide` pixels vertically.
/// Without animation when motion is reduced or the area is not on screen.
namespace FadeTransition {

void run(QWidget* area, const std::function<void()>& change, int slide);

} // namespace FadeTransition

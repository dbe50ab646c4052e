#pragma once

class QWidget;

/// The entrance of whatever the review screen swaps in (a card side, a panel, a row of buttons): it fades
/// in from the colour it sits on, with an ease-in-out of 0.22 seconds, and a card side also rises a few
/// points into place. With reduce motion it simply appears.
namespace ReviewTransition {

/// The theme colour under the widget, which the fade starts from.
enum class Ground { background, surface };

void enter(QWidget* widget, Ground ground, bool rise = false);

} // namespace ReviewTransition

#pragma once

class QWidget;

/// The entrance of whatever the review screen swaps in (a card side, a panel): it fades in while rising
/// a few points into place, with an ease-in-out of 0.22 seconds. With reduce motion it simply appears.
namespace ReviewTransition {

void enter(QWidget* widget);

} // namespace ReviewTransition

#pragma once

class QAbstractButton;
class QKeyEvent;

/// Qt's buttons take only Space; ours take Return and Enter too. Clicks `button` and gives true when
/// `event` is one of them without modifiers (the keypad's Enter included); otherwise leaves it alone.
bool clickOnReturn(QAbstractButton& button, const QKeyEvent& event);

/*
 * Lets a button be clicked with Return or Enter as well as Space; the keypad flag is the only
 * modifier allowed.
 */
#include "app/ui/ButtonKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>

bool clickOnReturn(QAbstractButton& button, const QKeyEvent& event) {
    const bool plain = (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if ((event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) || !plain)
        return false;
    button.click();
    return true;
}

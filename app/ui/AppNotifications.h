#pragma once

#include <QObject>

/// The in-process notifications that connect the menu commands to the main window. They carry no
/// payload; anyone may emit them, the main window reacts.
class AppNotifications : public QObject {
    Q_OBJECT

public:
    /// The one instance of the application, created on first use on the user-interface thread.
    static AppNotifications& instance();

signals:
    /// Open the deck editor for a new deck.
    void newDeck();
    /// Run the new-card rule: the note editor when the library has a deck, else the deck editor.
    void newCard();
    /// Open the help sheet about how reviewing works.
    void help();

private:
    AppNotifications() = default;
};

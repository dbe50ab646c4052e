#pragma once

#include "app/services/AppModel.h"
#include "app/ui/QuendaTheme.h"
#include "app/ui/RootView.h"
#include "support/Futures.h"
#include "support/RecordingDesktopServices.h"
#include "support/TestApplication.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

/// Runs the event loop until `done` holds, for at most five seconds; gives whether it came to hold.
inline bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    return done();
}

/// The button of an alert whose text is `text`, or null.
inline QAbstractButton* alertButton(QDialog* dialog, const QString& text) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    if (!box)
        return nullptr;
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

/// Clicks the button of an alert whose text is `text`; a missing alert or button fails the test rather than
/// crashing it.
inline void clickAlertButton(QDialog* dialog, const QString& text) {
    QAbstractButton* button = alertButton(dialog, text);
    if (!button) {
        ADD_FAILURE() << "no alert with the button " << text.toStdString();
        return;
    }
    QTest::mouseClick(button, Qt::LeftButton);
}

/// User settings in a temporary folder, with the appearance stored as light; made before the controller
/// that reads them.
struct IsolatedSettings {
    IsolatedSettings() {
        QCoreApplication::setOrganizationName(QStringLiteral("Quenda"));
        QCoreApplication::setApplicationName(QStringLiteral("Quenda"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        QSettings().setValue("appearance", "light");
    }
    QTemporaryDir folder;
};

/// A real model on a temporary data folder with a hand-driven clock, and helpers that fill its library
/// through its own actions.
class WindowTest : public ::testing::Test {
protected:
    WindowTest() {
        ensureApplication();
        QApplication::setPalette(QuendaTheme::palette(QuendaTheme::Scheme::light));
    }

    QTemporaryDir root;
    TestClock clock;
    AppModel model{root.path(), clock};
    RecordingDesktopServices desktop;

    /// A shown root view at the window's default size, with the library loaded.
    std::unique_ptr<RootView> openView() {
        auto view = std::make_unique<RootView>(model, desktop);
        view->resize(1240, 820);
        view->show();
        EXPECT_TRUE(waitUntil([this] { return !model.isLoading(); }));
        return view;
    }

    bool act(QFuture<bool> action) { return waitFor(action).result(); }

    Deck addDeck(const QString& name = QStringLiteral("Storia"), const QString& subtitle = {}) {
        const Deck deck{Uuid::createRandom(),     name,        subtitle,   QStringLiteral("book"),
                        QStringLiteral("4F5FE7"), clock.now(), clock.now()};
        EXPECT_TRUE(act(model.saveDeck(deck)));
        return deck;
    }

    Note addNote(const Deck& deck, const QString& front = QStringLiteral("Domanda"), NoteKind kind = NoteKind::basic,
                 QStringList tags = {}) {
        const Note note{.id = Uuid::createRandom(),
                        .deckID = deck.id,
                        .kind = kind,
                        .front = front,
                        .back = QStringLiteral("Risposta"),
                        .tags = std::move(tags),
                        .createdAt = clock.now(),
                        .updatedAt = clock.now()};
        EXPECT_TRUE(act(model.saveNote(note)));
        clock.advance(1); // distinct update times keep the lists' order predictable
        return note;
    }
};

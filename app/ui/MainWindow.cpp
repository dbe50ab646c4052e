/*
 * Sets up the main window around the root view, builds the Archivio and Aiuto menus, and brings
 * the model's current date up to the clock whenever the application becomes active. Menu commands
 * either call the model directly (import, backup export) or are emitted through the
 * AppNotifications singleton (new deck, new card, help), and both settings paths end in this
 * window's single signal.
 */
#include "app/ui/MainWindow.h"

#include "app/services/AppModel.h"
#include "app/services/DesktopServices.h"
#include "app/ui/AppNotifications.h"
#include "app/ui/RootView.h"

#include <QApplication>
#include <QMenuBar>

// Delegates with the system desktop services, so the real handlers are used whenever no
// replacement is given.
MainWindow::MainWindow(AppModel& model, QWidget* parent) : MainWindow(model, DesktopServices::system(), parent) {}

MainWindow::MainWindow(AppModel& model, DesktopServices& desktop, QWidget* parent)
    : QMainWindow(parent), m_model(model), m_root(new RootView(model, desktop, this)) {
    setWindowTitle(QStringLiteral("Quenda"));
    setCentralWidget(m_root);
    setMinimumSize(1040, 720);
    resize(1240, 820);
    buildMenus();
    // The root view's request and the menu entry both surface as this window's one
    // settingsRequested signal.
    connect(m_root, &RootView::settingsRequested, this, &MainWindow::settingsRequested);
    // Due counts follow the clock; returning to the application (or waking the computer) refreshes them.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_model.setCurrentDate(m_model.clock().now());
    });
}

void MainWindow::buildMenus() {
    AppNotifications& notifications = AppNotifications::instance();
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Archivio"));
    QAction* newDeck = file->addAction(QStringLiteral("Nuovo mazzo"), &notifications, &AppNotifications::newDeck);
    newDeck->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_N));
    QAction* newCard = file->addAction(QStringLiteral("Nuova carta"), &notifications, &AppNotifications::newCard);
    newCard->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    file->addSeparator();
    QAction* import = file->addAction(QStringLiteral("Importa…"), this, [this] { m_model.importFile(); });
    import->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_I));
    file->addAction(QStringLiteral("Esporta backup…"), this, [this] { m_model.exportBackup(); });
    file->addSeparator();
    QAction* settings = file->addAction(QStringLiteral("Impostazioni…"), this, &MainWindow::settingsRequested);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    file->addSeparator();
    // closeAllWindows lets each window accept or refuse its close event instead of ending the
    // application outright.
    QAction* quit = file->addAction(QStringLiteral("Esci"), qApp, &QApplication::closeAllWindows);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* help = menuBar()->addMenu(QStringLiteral("A&iuto"));
    help->addAction(QStringLiteral("Come funziona il ripasso"), &notifications, &AppNotifications::help);
}

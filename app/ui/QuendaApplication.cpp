/*
 * Wires up the desktop application. setUp sets the application-wide names, the Italian locale,
 * Qt's translations and the display face. The QuendaApplication object owns the model, the main
 * window and the file dialogs. Files passed to activate queue in m_waitingFiles and are handed to
 * the model one at a time by openWaitingFile. openWaitingFile runs again whenever loading, work or
 * the pending import changes state. The window's geometry is saved to QSettings on destruction and
 * restored by show.
 */
#include "app/ui/QuendaApplication.h"

#include "app/ui/Fonts.h"
#include "app/ui/MainWindow.h"
#include "app/ui/SettingsView.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>

namespace {

const QString kGeometryKey = QStringLiteral("mainWindow/geometry");

} // namespace

void QuendaApplication::setUp(QApplication& application) {
    QCoreApplication::setOrganizationName(QStringLiteral("Quenda"));
    QCoreApplication::setApplicationName(QStringLiteral("Quenda"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUENDA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("app.quenda.Quenda"));
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // Qt's own texts (standard buttons, file dialogs, key names in shortcut hints) in Italian too.
    auto* translator = new QTranslator(&application);
    // If Qt's translations cannot be loaded, the translator is not installed and Qt's texts keep
    // their default language.
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    Fonts::registerDisplayFace();
}

QuendaApplication::QuendaApplication(const QString& dataDirectory, Clock& clock, QObject* parent)
    : QObject(parent), m_model(dataDirectory, clock), m_window(std::make_unique<MainWindow>(m_model)),
      m_dialogs(m_window.get()) {
    m_model.setFileDialogs(&m_dialogs);
    connect(m_window.get(), &MainWindow::settingsRequested, this, [this] {
        // Created on the first request and reused on later ones.
        if (!m_settings)
            m_settings = std::make_unique<SettingsView>(m_model, m_appearance);
        m_settings->present();
    });
    // Each of these changes can lift a condition that blocked openWaitingFile, so it retries after
    // every one.
    for (auto change : {&AppModel::isLoadingChanged, &AppModel::isWorkingChanged, &AppModel::pendingImportChanged})
        connect(&m_model, change, this, &QuendaApplication::openWaitingFile);
}

QuendaApplication::~QuendaApplication() {
    QSettings().setValue(kGeometryKey, m_window->saveGeometry());
}

void QuendaApplication::show() {
    m_window->restoreGeometry(QSettings().value(kGeometryKey).toByteArray());
    m_window->show();
}

void QuendaApplication::activate(const std::optional<QUrl>& file) {
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    if (file) {
        m_waitingFiles.append(*file);
        openWaitingFile();
    }
}

void QuendaApplication::openWaitingFile() {
    // The queue waits while the library loads, another action runs, startup failed or an import is
    // pending. Only one file is taken per call; the next waits for the following state change.
    if (m_waitingFiles.isEmpty() || m_model.isLoading() || m_model.isWorking() || m_model.startupError() ||
        m_model.pendingImport())
        return;
    m_model.prepareImport(m_waitingFiles.takeFirst());
}

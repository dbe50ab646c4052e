// quenda: the desktop application. Its one argument, when given, is a file to import (a package or a
// CSV/TSV file), as the desktop passes it when the user opens such a file with Quenda.

#include "app/ui/QuendaApplication.h"
#include "app/ui/SingleInstance.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QuendaApplication::setUp(application);

    const QStringList arguments = QCoreApplication::arguments();
    std::optional<QUrl> file;
    if (arguments.size() > 1)
        file = QUrl::fromUserInput(arguments.at(1), QDir::currentPath(), QUrl::AssumeLocalFile);

    const QString dataDirectory = AppModel::defaultRootDirectory();
    SingleInstance instance(dataDirectory);
    if (!instance.claim()) {
        if (instance.handOff(file))
            return 0;
        std::fputs("Quenda è già aperto su questa cartella ma non risponde.\n", stderr);
        return 1;
    }

    QuendaApplication quenda(dataDirectory);
    QObject::connect(&instance, &SingleInstance::activationRequested, &quenda, &QuendaApplication::activate);
    quenda.show();
    if (file)
        quenda.activate(file);
    return QApplication::exec();
}

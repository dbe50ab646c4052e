#include "ScreenCatalog.h"

#include "app/ui/MainWindow.h"
#include "app/ui/QuendaTheme.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMessageBox>
#include <QPainter>

namespace {

// Alerts sit in the middle of the window, sheets hang from just below its top edge.
QPoint placement(const QWidget& window, const QDialog& dialog) {
    const int x = (window.width() - dialog.width()) / 2;
    if (qobject_cast<const QMessageBox*>(&dialog))
        return {x, (window.height() - dialog.height()) / 2};
    return {x, 40};
}

QPixmap picture(MainWindow& window) {
    QPixmap shot = window.grab();
    QPainter painter(&shot);
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(window.palette());
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (!dialog || !dialog->isVisible())
            continue;
        const QRect frame(placement(window, *dialog), dialog->size());
        painter.fillRect(frame.adjusted(-1, 2, 1, 4), QColor(0, 0, 0, 40));
        painter.drawPixmap(frame.topLeft(), dialog->grab());
        painter.setPen(QuendaTheme::line(scheme));
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
    }
    return shot;
}

} // namespace

void ScreenCatalog::settle() {
    const QDeadlineTimer deadline(150);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool ScreenCatalog::capture(MainWindow& window, const QString& screen, const QString& state) {
    bool written = true;
    for (const auto scheme : {QuendaTheme::Scheme::light, QuendaTheme::Scheme::dark}) {
        // Widgets take the new palette from a posted event; nothing else may run, so that a picture
        // of a passing state (the loading one) stays one.
        QApplication::setPalette(QuendaTheme::palette(scheme));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
        const QString name =
            QStringLiteral("%1-%2-%3.png")
                .arg(screen, state,
                     scheme == QuendaTheme::Scheme::light ? QStringLiteral("light") : QStringLiteral("dark"));
        written = picture(window).save(m_folder.filePath(name)) && written;
    }
    return written;
}

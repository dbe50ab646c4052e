/*
 * Pictures the main window in one appearance. Each picture is the window's own grab, with every
 * visible dialog's grab painted over it at a spot computed from the window and dialog sizes, not
 * from the dialog's real position. `settle` lets queued work finish before a capture. The
 * constructor applies the scheme's palette to the whole application.
 */
#include "ScreenCatalog.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMessageBox>
#include <QPainter>

#include <algorithm>

namespace {

// Alerts sit in the middle of the window, sheets hang from just below its top edge.
QPoint placement(const QWidget& window, const QDialog& dialog) {
    // Centred across, e.g. a 1240-wide window and a 600-wide dialog give x = 320.
    const int x = (window.width() - dialog.width()) / 2;
    if (qobject_cast<const QMessageBox*>(&dialog))
        return {x, (window.height() - dialog.height()) / 2};
    return {x, 40};
}

QPixmap picture(QWidget& window) {
    QPixmap shot = window.grab();
    QPainter painter(&shot);
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(window.palette());
    // Dialogs over dialogs (a composer over a sheet, an alert over it) are drawn after those they cover.
    QList<QDialog*> dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            dialogs.append(dialog);
    // Counts parent widgets, so a dialog with no parent sorts first; the stable sort keeps the
    // top-level order among dialogs of equal depth.
    auto depth = [](const QWidget* widget) {
        int levels = 0;
        for (const QWidget* window = widget->parentWidget(); window; window = window->parentWidget())
            ++levels;
        return levels;
    };
    std::ranges::stable_sort(dialogs, {}, depth);
    for (QDialog* dialog : dialogs) {
        const QRect frame(placement(window, *dialog), dialog->size());
        // A translucent shadow, one pixel wider on each side and shifted two pixels down at the
        // top and four at the bottom.
        painter.fillRect(frame.adjusted(-1, 2, 1, 4), QColor(0, 0, 0, 40));
        painter.drawPixmap(frame.topLeft(), dialog->grab());
        painter.setPen(QuendaTheme::line(scheme));
        // The outline sits one pixel inside the frame, in the scheme's line colour.
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
    }
    return shot;
}

} // namespace

void ScreenCatalog::settle() {
    // Always runs the full 150 ms, handing out events in slices of at most 10 ms.
    const QDeadlineTimer deadline(150);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

ScreenCatalog::ScreenCatalog(QDir folder, QuendaTheme::Scheme scheme) : m_folder(std::move(folder)), m_scheme(scheme) {
    QApplication::setPalette(QuendaTheme::palette(scheme));
    // Widgets take the new palette from a posted event.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
}

bool ScreenCatalog::capture(QWidget& window, const QString& screen, const QString& state) const {
    const QString appearance =
        m_scheme == QuendaTheme::Scheme::light ? QStringLiteral("light") : QStringLiteral("dark");
    // E.g. "deck-editor", "new" in dark gives `deck-editor-new-dark.png`; false when `save` cannot
    // write the file.
    return picture(window).save(m_folder.filePath(QStringLiteral("%1-%2-%3.png").arg(screen, state, appearance)));
}

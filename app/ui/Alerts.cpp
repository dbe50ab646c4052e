#include "app/ui/Alerts.h"

#include "app/ui/Fonts.h"
#include "app/ui/QuendaTheme.h"

#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace {

// The message box sizes itself from its texts alone: they are given at least `width`, so that the title
// stays on its line and the buttons keep their room.
void widenText(QMessageBox* box, int width) {
    const char* const property = "quendaTextWidth";
    if (width <= box->property(property).toInt())
        return;
    box->setProperty(property, width);
    box->setStyleSheet(box->styleSheet() + QStringLiteral("QLabel { min-width: %1px; }").arg(width));
}

QMessageBox* alert(QWidget* window, const QString& title, const QString& message) {
    auto* box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::NoIcon);
    // The body text of every other screen; the style's default is too small for a question that matters.
    box->setFont(Fonts::system(13));
    box->setWindowTitle(title);
    box->setTextFormat(Qt::RichText);
    box->setText(QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped()));
    box->setInformativeText(message);
    const QuendaTheme::Scheme scheme = QuendaTheme::scheme(window->palette());
    box->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; "
                                      "border-radius: 8px; padding: 7px 18px; min-width: 70px; }"
                                      "QPushButton:focus { border-color: %4; }")
                           .arg(QuendaTheme::surface(scheme).name(), QuendaTheme::ink(scheme).name(),
                                QuendaTheme::line(scheme).name(), QuendaTheme::accent(scheme).name()));
    QFont bold = box->font();
    bold.setBold(true);
    widenText(box, std::max(340, QFontMetrics(bold).horizontalAdvance(title)));
    return box;
}

// A button in the alert's own size: the application's font for buttons would otherwise win over the box's.
QPushButton* addButton(QMessageBox* box, const QString& text, QMessageBox::ButtonRole role) {
    QPushButton* button = box->addButton(text, role);
    button->setFont(box->font());
    return button;
}

// The texts take the width the row of buttons needs, so that no button is squeezed.
void fitButtons(QMessageBox* box) {
    int width = 0;
    for (QAbstractButton* button : box->buttons()) {
        button->ensurePolished();
        width += button->sizeHint().width() + box->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    }
    widenText(box, width);
}

// A button in the platform's red for an action that destroys something.
QPushButton* addDestructiveButton(QMessageBox* box, QWidget* window, const QString& text) {
    QPushButton* button = addButton(box, text, QMessageBox::DestructiveRole);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                         "font-weight: 600; }")
                              .arg(QuendaTheme::systemRed(QuendaTheme::scheme(window->palette())).name()));
    return button;
}

} // namespace

namespace Alerts {

QMessageBox* confirmDeletion(QWidget* window, const QString& title, const QString& message, const QString& action,
                             std::function<void(bool confirmed)> done) {
    QMessageBox* box = alert(window, title, message);
    QPushButton* cancel = addButton(box, QStringLiteral("Annulla"), QMessageBox::RejectRole);
    QPushButton* destroy = addDestructiveButton(box, window, action);
    fitButtons(box);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, destroy, done = std::move(done)] { done(box->clickedButton() == destroy); });
    return box;
}

QMessageBox* confirmUnsavedChanges(QWidget* window, const QString& title, const QString& message, const QString& keep,
                                   const QString& discard, const QString& save,
                                   std::function<void(UnsavedChoice choice)> done) {
    QMessageBox* box = alert(window, title, message);
    QPushButton* keepEditing = addButton(box, keep, QMessageBox::RejectRole);
    QPushButton* destroy = addDestructiveButton(box, window, discard);
    QPushButton* store = addButton(box, save, QMessageBox::AcceptRole);
    fitButtons(box);
    box->setDefaultButton(keepEditing);
    box->setEscapeButton(keepEditing);
    QObject::connect(box, &QMessageBox::finished, box, [box, destroy, store, done = std::move(done)] {
        const QAbstractButton* clicked = box->clickedButton();
        done(clicked == destroy ? UnsavedChoice::discard
             : clicked == store ? UnsavedChoice::save
                                : UnsavedChoice::keepEditing);
    });
    return box;
}

QMessageBox* failure(QWidget* window, const QString& message, std::function<void()> done) {
    QMessageBox* box = alert(window, QStringLiteral("Non è stato possibile completare l’operazione"), message);
    QPushButton* ok = addButton(box, QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    QObject::connect(box, &QMessageBox::finished, box, [done = std::move(done)] { done(); });
    return box;
}

} // namespace Alerts

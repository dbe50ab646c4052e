#include "app/ui/Alerts.h"

#include "app/ui/Fonts.h"
#include "app/ui/QuendaTheme.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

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
    box->setStyleSheet(QStringLiteral("QLabel { min-width: 340px; }"
                                      "QPushButton { background: %1; color: %2; border: 1px solid %3; "
                                      "border-radius: 8px; padding: 7px 18px; min-width: 70px; }"
                                      "QPushButton:focus { border-color: %4; }")
                           .arg(QuendaTheme::surface(scheme).name(), QuendaTheme::ink(scheme).name(),
                                QuendaTheme::line(scheme).name(), QuendaTheme::accent(scheme).name()));
    return box;
}

// A button in the platform's red for an action that destroys something.
QPushButton* addDestructiveButton(QMessageBox* box, QWidget* window, const QString& text) {
    QPushButton* button = box->addButton(text, QMessageBox::DestructiveRole);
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
    QPushButton* cancel = box->addButton(QStringLiteral("Annulla"), QMessageBox::RejectRole);
    QPushButton* destroy = addDestructiveButton(box, window, action);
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
    // Three buttons need more room than the message box gives by itself on a small screen.
    box->setStyleSheet(box->styleSheet() + QStringLiteral("QLabel { min-width: 430px; }"));
    QPushButton* keepEditing = box->addButton(keep, QMessageBox::RejectRole);
    QPushButton* destroy = addDestructiveButton(box, window, discard);
    QPushButton* store = box->addButton(save, QMessageBox::AcceptRole);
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
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    QObject::connect(box, &QMessageBox::finished, box, [done = std::move(done)] { done(); });
    return box;
}

} // namespace Alerts

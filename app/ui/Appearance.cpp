#include "app/ui/Appearance.h"

#include <QApplication>
#include <QSettings>
#include <QStyle>

namespace Appearance {

AppearanceChoice choiceFromSetting(const QString& text) {
    if (text == QLatin1String("light"))
        return AppearanceChoice::light;
    if (text == QLatin1String("dark"))
        return AppearanceChoice::dark;
    return AppearanceChoice::system;
}

QString settingText(AppearanceChoice choice) {
    switch (choice) {
    case AppearanceChoice::light:
        return QStringLiteral("light");
    case AppearanceChoice::dark:
        return QStringLiteral("dark");
    case AppearanceChoice::system:
        break;
    }
    return QStringLiteral("system");
}

namespace {

const char* const settingKey = "appearance";

// The desktop's scheme as the style's own palette shows it.
QuendaTheme::Scheme desktopScheme() {
    return QuendaTheme::scheme(QApplication::style()->standardPalette());
}

} // namespace

} // namespace Appearance

AppearanceController::AppearanceController(QObject* parent)
    : QObject(parent), m_choice(Appearance::choiceFromSetting(QSettings().value(Appearance::settingKey).toString())) {
    apply();
}

void AppearanceController::setChoice(AppearanceChoice choice) {
    QSettings().setValue(Appearance::settingKey, Appearance::settingText(choice));
    if (choice == m_choice)
        return;
    m_choice = choice;
    apply();
    emit choiceChanged(choice);
}

void AppearanceController::apply() {
    QuendaTheme::Scheme scheme = m_choice == AppearanceChoice::dark    ? QuendaTheme::Scheme::dark
                                 : m_choice == AppearanceChoice::light ? QuendaTheme::Scheme::light
                                                                       : Appearance::desktopScheme();
    QApplication::setPalette(QuendaTheme::palette(scheme));
    if (scheme != m_scheme) {
        m_scheme = scheme;
        emit schemeChanged(scheme);
    }
}

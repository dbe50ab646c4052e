/*
 * Maps the stored appearance choice to a colour scheme and installs the matching application
 * palette. The controller reads the choice from settings and the desktop's colour-scheme
 * preference from the portal, and follows later portal changes. apply resolves light, dark or
 * system into a scheme, replaces the application palette, and emits schemeChanged only when the
 * scheme differs.
 */
#include "app/ui/Appearance.h"

#include "app/ui/DesktopPortal.h"

#include <QApplication>
#include <QPalette>
#include <QSettings>

namespace Appearance {

// Any text other than light or dark, an absent setting included, means system.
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

} // namespace Appearance

namespace {

const char* const settingKey = "appearance";
const QString portalNamespace = QStringLiteral("org.freedesktop.appearance");
const QString portalKey = QStringLiteral("color-scheme");

// The portal's values: 1 prefers dark, 2 prefers light, 0 (or anything else) states no preference.
std::optional<QuendaTheme::Scheme> portalScheme(const QVariant& value) {
    switch (value.toUInt()) {
    case 1:
        return QuendaTheme::Scheme::dark;
    case 2:
        return QuendaTheme::Scheme::light;
    default:
        return std::nullopt;
    }
}

// The platform's palette as it was before the first controller replaced it with the theme's.
const QPalette& platformPalette() {
    // Copied once on the first call; later calls return that copy even after the application
    // palette is replaced.
    static const QPalette palette = QGuiApplication::palette();
    return palette;
}

} // namespace

AppearanceController::AppearanceController(QObject* parent)
    : QObject(parent), m_choice(Appearance::choiceFromSetting(QSettings().value(settingKey).toString())) {
    // Called before apply replaces the application palette, so the copy holds the platform's own
    // colours rather than the theme's.
    platformPalette();
    DesktopPortal& portal = DesktopPortal::instance();
    // When the portal gives no value, m_portalScheme is not assigned here.
    if (auto value = portal.read(portalNamespace, portalKey))
        m_portalScheme = portalScheme(*value);
    connect(&portal, &DesktopPortal::settingChanged, this,
            [this](const QString& settingsNamespace, const QString& key, const QVariant& value) {
                if (settingsNamespace != portalNamespace || key != portalKey)
                    return;
                m_portalScheme = portalScheme(value);
                apply();
            });
    apply();
}

void AppearanceController::setChoice(AppearanceChoice choice) {
    // The setting is written even when the choice is unchanged; only a different choice reapplies
    // and notifies.
    QSettings().setValue(settingKey, Appearance::settingText(choice));
    if (choice == m_choice)
        return;
    m_choice = choice;
    apply();
    emit choiceChanged(choice);
}

QuendaTheme::Scheme AppearanceController::desktopScheme() const {
    // A portal preference wins; with none, the scheme of the platform palette decides, so a dark
    // platform palette gives dark.
    return m_portalScheme.value_or(QuendaTheme::scheme(platformPalette()));
}

void AppearanceController::apply() {
    const QuendaTheme::Scheme scheme = m_choice == AppearanceChoice::dark    ? QuendaTheme::Scheme::dark
                                       : m_choice == AppearanceChoice::light ? QuendaTheme::Scheme::light
                                                                             : desktopScheme();
    QApplication::setPalette(QuendaTheme::palette(scheme));
    if (scheme != m_scheme) {
        m_scheme = scheme;
        emit schemeChanged(scheme);
    }
}

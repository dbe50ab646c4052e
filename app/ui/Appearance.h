#pragma once

#include "app/ui/QuendaTheme.h"

#include <QObject>
#include <QString>

#include <optional>

/// The user's choice of appearance, stored in the user settings under "appearance".
enum class AppearanceChoice { system, light, dark };

namespace Appearance {

/// "light" and "dark" force that scheme; every other text follows the desktop.
AppearanceChoice choiceFromSetting(const QString& text);
QString settingText(AppearanceChoice choice);

} // namespace Appearance

/// Applies the stored appearance to every window of the application at once, as the application palette,
/// and follows the desktop's colour scheme while the choice is "system". One per application, on the
/// user-interface thread; widgets resolve their colours with `QuendaTheme::scheme(palette())`.
///
/// The desktop's scheme is the desktop portal's "color-scheme" (followed while running); without a portal,
/// or when it states no preference, it is the scheme of the palette the platform gave the application
/// before Quenda set its own.
class AppearanceController : public QObject {
    Q_OBJECT

public:
    /// Reads the stored choice and applies it.
    explicit AppearanceController(QObject* parent = nullptr);

    AppearanceChoice choice() const { return m_choice; }
    /// Stores the choice and applies it to every window.
    void setChoice(AppearanceChoice choice);
    QuendaTheme::Scheme scheme() const { return m_scheme; }

signals:
    void choiceChanged(AppearanceChoice choice);
    void schemeChanged(QuendaTheme::Scheme scheme);

private:
    void apply();
    QuendaTheme::Scheme desktopScheme() const;

    AppearanceChoice m_choice = AppearanceChoice::system;
    QuendaTheme::Scheme m_scheme = QuendaTheme::Scheme::light;
    std::optional<QuendaTheme::Scheme> m_portalScheme;
};

#pragma once

#include <QStringList>

#include <optional>

/// The options of quenda-cli that apply to every command. They stand before the command name: what
/// follows the name belongs to the command, so a command's values are never read as global options.
struct GlobalOptions {
    std::optional<QString> dataDir; ///< --data-dir DIR
    std::optional<QString> now;     ///< --now ISTANTE
    std::optional<QString> tz;      ///< --tz ZONA
    bool json = false;              ///< --json

    /// Takes the global options from the front of `arguments`, leaving the command name and its
    /// arguments. Throws UsageError when an option's value is missing.
    static GlobalOptions take(QStringList& arguments);
    /// Whether `argument` is the name of a global option.
    static bool isGlobalOption(QStringView argument);
};

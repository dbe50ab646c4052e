/*
 * Reads quenda-cli's global options from the front of the argument list. One table maps each
 * valued option to its GlobalOptions member, and both take and isGlobalOption read it.
 */
#include "app/cli/GlobalOptions.h"

#include "app/cli/CliContext.h"

#include <algorithm>

namespace {

struct ValuedOption {
    QStringView name;
    std::optional<QString> GlobalOptions::*value;
};

// Each entry holds a member pointer, so take can assign any valued option through one line.
constexpr ValuedOption kValuedOptions[] = {
    {u"--data-dir", &GlobalOptions::dataDir}, {u"--now", &GlobalOptions::now}, {u"--tz", &GlobalOptions::tz}};

const ValuedOption* valuedOption(QStringView argument) {
    const auto found = std::ranges::find(kValuedOptions, argument, &ValuedOption::name);
    return found == std::end(kValuedOptions) ? nullptr : found;
}

} // namespace

GlobalOptions GlobalOptions::take(QStringList& arguments) {
    GlobalOptions options;
    qsizetype i = 0;
    for (; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (const ValuedOption* valued = valuedOption(argument)) {
            if (i + 1 >= arguments.size())
                throw UsageError{QStringLiteral("manca il valore di %1").arg(argument)};
            // A repeated option overwrites the earlier value.
            options.*valued->value = arguments[++i];
        } else if (argument == u"--json") {
            options.json = true;
        } else {
            // Parsing stops at the first argument that is not global, which is the command name.
            // For example, ["--json", "status", "--json"] sets json and leaves ["status",
            // "--json"].
            break;
        }
    }
    arguments.remove(0, i);
    return options;
}

bool GlobalOptions::isGlobalOption(QStringView argument) {
    return argument == u"--json" || valuedOption(argument);
}

/*
 * Picks a command by the first argument and hands it the rest; the command's return value becomes
 * the exit code. A missing or unknown command and a UsageError thrown inside a command reach the
 * same handler, which prints the text to standard error and returns CliExit::usage. The
 * application object and its identity are set up before any command runs.
 */
#include "cli/CartCommand.h"
#include "cli/CliCommand.h"
#include "cli/CredentialsCommand.h"
#include "cli/SearchCommand.h"
#include "cli/SuppliersCommand.h"
#include "suppliers/BuildSettings.h"

#include <QCoreApplication>
#include <cstdio>
#include <functional>
#include <map>

namespace {

const char* const commandsUsage = "usage: korvala-cli search ARTICLE [--json] | suppliers [--enable|--disable "
                          "NAME]... | credentials set ACCOUNT|status | cart [quantity ID N|remove ID|check] [--json]";

using Command = std::function<int(const QStringList&)>;

const std::map<QString, Command>& commands()
{
    // Built on the first call and kept, so the iterators main gets from find and end belong to one
    // map.
    static const std::map<QString, Command> table{
        {QStringLiteral("search"), runSearchCommand},
        {QStringLiteral("suppliers"), runSuppliersCommand},
        {QStringLiteral("credentials"), runCredentialsCommand},
        {QStringLiteral("cart"), runCartCommand},
    };
    return table;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    BuildSettings::applyApplicationIdentity();

    QStringList arguments = QCoreApplication::arguments().mid(1);
    try {
        if (arguments.isEmpty())
            throw UsageError(QString::fromLatin1(commandsUsage));
        // Removes the name from the list, so for "cart remove 5" the command receives only
        // "remove" and "5".
        const QString name = arguments.takeFirst();
        const auto command = commands().find(name);
        if (command == commands().end())
            throw UsageError(QStringLiteral("unknown command: ") + name + QStringLiteral("; ") +
                             QString::fromLatin1(commandsUsage));
        return command->second(arguments);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "korvala-cli: %s\n", error.what());
        return CliExit::usage;
    }
}

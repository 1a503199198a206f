#include "cli/SuppliersCommand.h"

#include "cli/CliCommand.h"
#include "suppliers/SupplierPreferences.h"

#include <utility>
#include <vector>

namespace {

using Setter = void (SupplierPreferences::*)(bool);

Setter setterFor(const QString& name)
{
    if (name == QLatin1String("autoeuro"))
        return &SupplierPreferences::setAutoEuroEnabled;
    if (name == QLatin1String("autopiter"))
        return &SupplierPreferences::setAutopiterEnabled;
    if (name == QLatin1String("autoliga"))
        return &SupplierPreferences::setAutoligaEnabled;
    throw UsageError(QStringLiteral("unknown supplier: ") + name +
                     QStringLiteral(" (autoeuro, autopiter, autoliga)"));
}

} // namespace

int runSuppliersCommand(const QStringList& arguments)
{
    // Everything is checked before anything is written.
    std::vector<std::pair<Setter, bool>> writes;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        const bool enable = option == QLatin1String("--enable");
        if (!enable && option != QLatin1String("--disable"))
            throw UsageError(QStringLiteral("unknown option for suppliers: ") + option);
        if (i + 1 >= arguments.size())
            throw UsageError(option + QStringLiteral(" needs a supplier name"));
        writes.emplace_back(setterFor(arguments[++i]), enable);
    }

    SupplierPreferences& preferences = SupplierPreferences::shared();
    for (const auto& [setter, enabled] : writes)
        (preferences.*setter)(enabled);

    const auto state = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
    QTextStream& out = standardOutput();
    out << "autoeuro  " << state(preferences.autoEuroEnabled()) << '\n';
    out << "autopiter " << state(preferences.autopiterEnabled()) << '\n';
    out << "autoliga  " << state(preferences.autoligaEnabled()) << '\n';
    out.flush();
    return CliExit::ran;
}

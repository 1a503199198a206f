/*
 * Turns option pairs into a list of supplier switches, applies them through the shared preferences
 * and prints the resulting state of the suppliers. Parsing throws UsageError, while an unreadable
 * store or a failed write returns CliExit::failed before the table is printed. With no arguments
 * the list stays empty and only the table is shown.
 */
#include "cli/SuppliersCommand.h"

#include "cli/CliCommand.h"
#include "cli/SettingsFileReport.h"
#include "suppliers/SupplierPreferences.h"

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace {

SupplierKind kindFor(const QString& name)
{
    if (const auto kind = SupplierTable::kindForId(name))
        return *kind;
    QStringList names;
    for (const SupplierTableEntry& supplier : SupplierTable::all())
        names.append(supplier.id);
    throw UsageError(QStringLiteral("unknown supplier: ") + name + QStringLiteral(" (") +
                     names.join(QStringLiteral(", ")) + u')');
}

} // namespace

int runSuppliersCommand(const QStringList& arguments)
{
    // Everything is checked before anything is written.
    std::vector<std::pair<SupplierKind, bool>> writes;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        const bool enable = option == QLatin1String("--enable");
        if (!enable && option != QLatin1String("--disable"))
            throw UsageError(QStringLiteral("unknown option for suppliers: ") + option);
        if (i + 1 >= arguments.size())
            throw UsageError(option + QStringLiteral(" needs a supplier name"));
        // The increment takes the name too, so the loop moves by pairs: in "--enable a --disable
        // b" the options are read at i = 0 and i = 2.
        writes.emplace_back(kindFor(arguments[++i]), enable);
    }

    SupplierPreferences& preferences = SupplierPreferences::shared();
    if (reportUnreadableSettings(preferences))
        return CliExit::failed;
    // Switches are applied in the order given, so for a supplier named twice the later one is
    // written last.
    for (const auto& [kind, enabled] : writes) {
        if (const std::optional<QString> failure = preferences.setEnabled(kind, enabled)) {
            std::fprintf(stderr, "korvala-cli: %s\n", failure->toLocal8Bit().constData());
            return CliExit::failed;
        }
    }

    const auto state = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
    QTextStream& out = standardOutput();
    for (const SupplierTableEntry& supplier : SupplierTable::all())
        out << supplier.id.leftJustified(10) << state(preferences.isEnabled(supplier.kind)) << '\n';
    out.flush();
    return CliExit::ran;
}

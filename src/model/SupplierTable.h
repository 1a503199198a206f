#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The three suppliers as the rest of the code knows them. Every name, switch key and credential account
// of a supplier is spelled here and nowhere else; code that treats the suppliers alike iterates over
// SupplierTable::all().
enum class SupplierKind { autoEuro, autopiter, autoliga };

struct SupplierTableEntry {
    SupplierKind kind;
    // SupplierOffer::supplierID of its offers; also the supplier's name on the command line.
    QString id;
    // SupplierOffer::supplierName of its offers, and the supplier filter's choice.
    QString displayName;
    // How the search names the supplier in its status texts and the performance log.
    QString runName;
    // Settings-store key of the on/off switch.
    QString preferenceKey;
    // Credential-store accounts, in the order the settings screen asks for them.
    QStringList credentialAccounts;
    // Its search asks with the brand the others' offers name most (phase 2 of a search) instead of
    // starting at once (phase 1).
    bool waitsForBrandHint = false;
};

namespace SupplierTable {

// In the order a search merges their results: AutoEuro, Autopiter, Autoliga.
[[nodiscard]] const QList<SupplierTableEntry>& all();
[[nodiscard]] const SupplierTableEntry& entry(SupplierKind kind);
// The entry whose id equals the text, compared after lower-casing.
[[nodiscard]] std::optional<SupplierKind> kindForId(const QString& id);
// Every credential account of every supplier, in table order.
[[nodiscard]] QStringList credentialAccounts();

} // namespace SupplierTable

// Credential-store accounts, by meaning.
namespace CredentialAccounts {
[[nodiscard]] QString autoEuroAPIKey();
[[nodiscard]] QString autopiterUserID();
[[nodiscard]] QString autopiterPassword();
[[nodiscard]] QString autoligaLogin();
[[nodiscard]] QString autoligaPassword();
} // namespace CredentialAccounts

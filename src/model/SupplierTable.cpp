#include "model/SupplierTable.h"

namespace SupplierTable {

const QList<SupplierTableEntry>& all()
{
    static const QList<SupplierTableEntry> table{
        {SupplierKind::autoEuro,
         QStringLiteral("autoeuro"),
         QStringLiteral("AutoEuro"),
         QStringLiteral("AutoEuro"),
         QStringLiteral("supplier.autoeuro.enabled"),
         {QStringLiteral("autoeuro-api-key")}},
        {SupplierKind::autopiter,
         QStringLiteral("autopiter"),
         QStringLiteral("Autopiter"),
         QStringLiteral("Autopiter"),
         QStringLiteral("supplier.autopiter.enabled"),
         {QStringLiteral("autopiter-user-id"), QStringLiteral("autopiter-password")}},
        {SupplierKind::autoliga,
         QStringLiteral("autoliga"),
         QStringLiteral("Автолига"),
         QStringLiteral("Автолига (портал)"),
         QStringLiteral("supplier.autoliga.enabled"),
         {QStringLiteral("autoliga-login"), QStringLiteral("autoliga-password")},
         true},
    };
    return table;
}

const SupplierTableEntry& entry(SupplierKind kind)
{
    return all()[qsizetype(kind)];
}

std::optional<SupplierKind> kindForId(const QString& id)
{
    const QString lowered = id.toLower();
    for (const SupplierTableEntry& supplier : all()) {
        if (supplier.id == lowered)
            return supplier.kind;
    }
    return std::nullopt;
}

QStringList credentialAccounts()
{
    QStringList accounts;
    for (const SupplierTableEntry& supplier : all())
        accounts.append(supplier.credentialAccounts);
    return accounts;
}

} // namespace SupplierTable

namespace CredentialAccounts {

QString autoEuroAPIKey()
{
    return SupplierTable::entry(SupplierKind::autoEuro).credentialAccounts[0];
}

QString autopiterUserID()
{
    return SupplierTable::entry(SupplierKind::autopiter).credentialAccounts[0];
}

QString autopiterPassword()
{
    return SupplierTable::entry(SupplierKind::autopiter).credentialAccounts[1];
}

QString autoligaLogin()
{
    return SupplierTable::entry(SupplierKind::autoliga).credentialAccounts[0];
}

QString autoligaPassword()
{
    return SupplierTable::entry(SupplierKind::autoliga).credentialAccounts[1];
}

} // namespace CredentialAccounts

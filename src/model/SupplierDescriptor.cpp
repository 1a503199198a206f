/*
 * Builds the fixed descriptions of two suppliers and the hashes that go with their equality. Ids,
 * names and credential accounts are taken from SupplierTable and CredentialAccounts, so a
 * credential field and the table refer to the same account name. The hashes take in the members
 * that the defaulted operator== compares, so equal values hash equally.
 */
#include "model/SupplierDescriptor.h"

#include "model/SupplierTable.h"

#include <QHash>

SupplierDescriptor SupplierDescriptor::autoEuro()
{
    // Values follow the declaration order of the members; the closing false is
    // requiresIPWhitelist.
    return {
        SupplierTable::entry(SupplierKind::autoEuro).id,
        SupplierTable::entry(SupplierKind::autoEuro).displayName,
        {SupplierCapabilities::all},
        {{QStringLiteral("api-key"), QStringLiteral("API-key"), SupplierCredentialField::Kind::secret,
          CredentialAccounts::autoEuroAPIKey()}},
        false,
    };
}

SupplierDescriptor SupplierDescriptor::autopiter()
{
    return {
        SupplierTable::entry(SupplierKind::autopiter).id,
        SupplierTable::entry(SupplierKind::autopiter).displayName,
        {SupplierCapabilities::all},
        {{QStringLiteral("user-id"), QStringLiteral("User ID"), SupplierCredentialField::Kind::text,
          CredentialAccounts::autopiterUserID()},
         {QStringLiteral("password"), QStringLiteral("Пароль"), SupplierCredentialField::Kind::secret,
          CredentialAccounts::autopiterPassword()}},
        true,
    };
}

size_t qHash(const SupplierCapabilities& capabilities, size_t seed) noexcept
{
    return qHash(capabilities.rawValue, seed);
}

size_t qHash(const SupplierCredentialField& field, size_t seed) noexcept
{
    return qHashMulti(seed, field.id, field.title, int(field.kind), field.keychainAccount);
}

size_t qHash(const SupplierDescriptor& descriptor, size_t seed) noexcept
{
    // Each result seeds the next step, so the order of the credential fields counts, as it does
    // when two lists are compared.
    seed = qHashMulti(seed, descriptor.id, descriptor.displayName, descriptor.capabilities);
    seed = qHashRange(descriptor.credentialFields.cbegin(), descriptor.credentialFields.cend(), seed);
    return qHash(descriptor.requiresIPWhitelist, seed);
}

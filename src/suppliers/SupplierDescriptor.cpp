/*
 * Builds the fixed descriptions of two suppliers and lets descriptors serve as keys in Qt's hash
 * containers. The hashes nest: a descriptor's hash draws on those of its capabilities and its
 * credential fields. Anything equality ignores must stay out of them, or equal values would hash
 * apart.
 */
#include "suppliers/SupplierDescriptor.h"

#include <QHash>

SupplierDescriptor SupplierDescriptor::autoEuro()
{
    // Values are matched to members by position, so reordering the struct's members would shift
    // them; the closing bool is requiresIPWhitelist.
    return {
        QStringLiteral("autoeuro"),
        QStringLiteral("AutoEuro"),
        {SupplierCapabilities::all},
        {{QStringLiteral("api-key"), QStringLiteral("API-key"), SupplierCredentialField::Kind::secret,
          QString::fromLatin1(CredentialAccounts::autoEuroAPIKey)}},
        false,
    };
}

SupplierDescriptor SupplierDescriptor::autopiter()
{
    return {
        QStringLiteral("autopiter"),
        QStringLiteral("Autopiter"),
        {SupplierCapabilities::all},
        {{QStringLiteral("user-id"), QStringLiteral("User ID"), SupplierCredentialField::Kind::text,
          QString::fromLatin1(CredentialAccounts::autopiterUserID)},
         {QStringLiteral("password"), QStringLiteral("Пароль"), SupplierCredentialField::Kind::secret,
          QString::fromLatin1(CredentialAccounts::autopiterPassword)}},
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
    seed = qHashMulti(seed, descriptor.id, descriptor.displayName, descriptor.capabilities);
    // Continues from the seed above, so both steps count. qHashRange depends on order: user-id
    // before password generally hashes differently from the reverse.
    seed = qHashRange(descriptor.credentialFields.cbegin(), descriptor.credentialFields.cend(), seed);
    return qHash(descriptor.requiresIPWhitelist, seed);
}

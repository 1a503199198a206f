#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

// A set of capability flags over a 64-bit raw value. Nothing tests a single flag yet; both described
// suppliers carry all seven.
struct SupplierCapabilities {
    enum Flag : quint64 {
        searchByArticle = 1U << 0,
        crossReferences = 1U << 1,
        prices = 1U << 2,
        stock = 1U << 3,
        deliveryTerms = 1U << 4,
        refusalRate = 1U << 5,
        connectionCheck = 1U << 6,
    };
    static constexpr quint64 all = 127;

    quint64 rawValue = 0;

    [[nodiscard]] bool contains(SupplierCapabilities other) const
    {
        return (rawValue & other.rawValue) == other.rawValue;
    }
    [[nodiscard]] SupplierCapabilities united(SupplierCapabilities other) const
    {
        return {rawValue | other.rawValue};
    }
    [[nodiscard]] SupplierCapabilities intersected(SupplierCapabilities other) const
    {
        return {rawValue & other.rawValue};
    }

    friend bool operator==(const SupplierCapabilities&, const SupplierCapabilities&) = default;
};

// One credential input of a supplier and the credential-store account its value is kept under.
struct SupplierCredentialField {
    enum class Kind { text, secret };

    QString id;
    QString title;
    Kind kind = Kind::text;
    QString keychainAccount;

    friend bool operator==(const SupplierCredentialField&, const SupplierCredentialField&) = default;
};

// The fixed description of one supplier.
struct SupplierDescriptor {
    QString id;
    QString displayName;
    SupplierCapabilities capabilities;
    QList<SupplierCredentialField> credentialFields;
    bool requiresIPWhitelist = false;

    [[nodiscard]] static SupplierDescriptor autoEuro();
    [[nodiscard]] static SupplierDescriptor autopiter();

    friend bool operator==(const SupplierDescriptor&, const SupplierDescriptor&) = default;
};

size_t qHash(const SupplierCapabilities& capabilities, size_t seed = 0) noexcept;
size_t qHash(const SupplierCredentialField& field, size_t seed = 0) noexcept;
size_t qHash(const SupplierDescriptor& descriptor, size_t seed = 0) noexcept;

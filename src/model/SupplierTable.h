#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The suppliers as the rest of the code knows them. Every name, colour, switch key, credential field,
// build setting and stored key of a supplier is spelled here and nowhere else; code that treats the
// suppliers alike iterates over SupplierTable::all(), and the screens and settings are built from it.
enum class SupplierKind { autoEuro, autopiter, autoliga };

// A set of capability flags over a 64-bit raw value. Nothing tests a single flag yet.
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
    // A text is shown again when the settings open (a user ID, a login); a secret never is.
    enum class Kind { text, secret };

    // With the supplier's id it names the input on screen: "autopiter-user".
    QString id;
    QString title;
    Kind kind = Kind::text;
    QString keychainAccount;
    // What the settings input shows while empty.
    QString placeholder;
    // An API key or a login loses the white space around it; a password is stored exactly as typed.
    bool trimmed = false;
    // Secrets only: how the supplier's status line names it ("API-ключ", "Пароль портала").
    QString statusName;

    friend bool operator==(const SupplierCredentialField&, const SupplierCredentialField&) = default;
};

// The fixed description of one supplier that its adapter hands out.
struct SupplierDescriptor {
    QString id;
    QString displayName;
    SupplierCapabilities capabilities;
    QList<SupplierCredentialField> credentialFields;
    bool requiresIPWhitelist = false;

    // Taken from the supplier's table row.
    [[nodiscard]] static SupplierDescriptor of(SupplierKind kind);
    [[nodiscard]] static SupplierDescriptor autoEuro() { return of(SupplierKind::autoEuro); }
    [[nodiscard]] static SupplierDescriptor autopiter() { return of(SupplierKind::autopiter); }

    friend bool operator==(const SupplierDescriptor&, const SupplierDescriptor&) = default;
};

size_t qHash(const SupplierCapabilities& capabilities, size_t seed = 0) noexcept;
size_t qHash(const SupplierCredentialField& field, size_t seed = 0) noexcept;
size_t qHash(const SupplierDescriptor& descriptor, size_t seed = 0) noexcept;

// A key a supplier keeps in the settings file for itself, and how the user knows what it holds.
struct SupplierStoredKey {
    const char* key;
    QString userName;
};

// The texts of a supplier's section of the settings sheet.
struct SupplierSettingsTexts {
    // The section's header ("Автолига (портал)").
    QString header;
    // The name as the object of a verb: "Использовать Автолигу", "Сохранить Автолигу".
    QString accusativeName;
    // The status line after a save that stored something, and after one that had nothing to store.
    QString savedText;
    QString nothingToSaveText;
};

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
    // Credential inputs, in the order the settings sheet asks for them.
    QList<SupplierCredentialField> credentialFields;
    SupplierCapabilities capabilities;
    bool requiresIPWhitelist = false;
    // Its name ("#rrggbb") in the results, the cart, the filter menu and the outcomes line, in the light
    // and the dark appearance; each reads on every row colour of its appearance.
    QString nameColor;
    QString darkNameColor;
    // Its settings section's header, switch and save button.
    QString accentColor;
    QString darkAccentColor;
    // Its name is set in italics wherever it is drawn.
    bool italicName = false;
    SupplierSettingsTexts settings;
    // The build setting (a CMake cache variable, overridable by the environment variable of the same
    // name) that holds its address.
    const char* addressSetting;
    // Its search waits for the brand the first phase of the search found.
    bool waitsForBrandHint = false;
    // What it keeps in the settings file besides its switch.
    QList<SupplierStoredKey> storedKeys;
    // Its offers may carry a row highlight colour of their own (SupplierOffer::rowHighlightColor).
    bool highlightsRows = false;
    // A delivery it once stored as the delivery point's raw local date-time ("2026-01-05 09:00") is read
    // at this shift from Moscow, in hours; none for a supplier that never stored one.
    std::optional<int> storedDeliveryHoursFromMoscow;

    [[nodiscard]] QStringList credentialAccounts() const;
    [[nodiscard]] SupplierDescriptor descriptor() const;
};

namespace SupplierTable {

// In the order a search merges their results: AutoEuro, Autopiter, Autoliga.
[[nodiscard]] const QList<SupplierTableEntry>& all();
[[nodiscard]] const SupplierTableEntry& entry(SupplierKind kind);
// The entry whose id equals the text, compared after lower-casing.
[[nodiscard]] std::optional<SupplierKind> kindForId(const QString& id);
// The entry whose id or display name equals the name, compared trimmed and lower-cased, as names come
// back from offers and stored carts.
[[nodiscard]] const SupplierTableEntry* entryForName(const QString& name);
// Every credential account of every supplier, in table order.
[[nodiscard]] QStringList credentialAccounts();

} // namespace SupplierTable

// Settings-file keys that suppliers keep for themselves (each also listed in its table row).
namespace SupplierStoredKeys {
inline constexpr const char* portalOfferOrigins = "Korvala.Autoliga.PortalOfferOrigins.v1";
} // namespace SupplierStoredKeys

// Credential-store accounts, by meaning.
namespace CredentialAccounts {
[[nodiscard]] QString autoEuroAPIKey();
[[nodiscard]] QString autopiterUserID();
[[nodiscard]] QString autopiterPassword();
[[nodiscard]] QString autoligaLogin();
[[nodiscard]] QString autoligaPassword();
} // namespace CredentialAccounts

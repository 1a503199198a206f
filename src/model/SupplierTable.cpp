/*
 * Builds one constant row of data per supplier and answers look-ups over those rows. The look-ups
 * start from all(): entry() uses the kind as a row number, while kindForId() and entryForName()
 * walk the rows comparing text. A row's descriptor() copies out the part that describes the
 * supplier, and the CredentialAccounts functions pick an account by its position among the row's
 * credentialFields. Both the order of the rows and the order of the fields within a row therefore
 * carry meaning. The rows are const once built, so callers share them by reference.
 */
#include "model/SupplierTable.h"

#include "model/DeliveryDate.h"

#include <QHash>

namespace {

using Field = SupplierCredentialField;

} // namespace

namespace SupplierTable {

// The rows must stand in the order of the SupplierKind enumerators, because entry() indexes with
// the enumerator's value. A new supplier needs its enumerator and its row at the same position.
const QList<SupplierTableEntry>& all()
{
    // Built on the first call, which C++ guarantees to happen once even when threads race for it,
    // and kept until the program ends; references and pointers to rows stay valid that long.
    // Capabilities are sums of flag bits: all is 127, the seven flags from 1 to 64 together, while
    // the portal's row has 1 + 4 + 8 + 16 = 29, which leaves out crossReferences (2), refusalRate
    // (32) and connectionCheck (64).
    static const QList<SupplierTableEntry> table{
        {
            .kind = SupplierKind::autoEuro,
            .id = QStringLiteral("autoeuro"),
            .displayName = QStringLiteral("AutoEuro"),
            .runName = QStringLiteral("AutoEuro"),
            .preferenceKey = QStringLiteral("supplier.autoeuro.enabled"),
            .credentialFields = {{.id = QStringLiteral("key"),
                                  .title = QStringLiteral("API-key"),
                                  .kind = Field::Kind::secret,
                                  .keychainAccount = QStringLiteral("autoeuro-api-key"),
                                  .placeholder = QStringLiteral("Новый API-ключ AutoEuro"),
                                  .trimmed = true,
                                  .statusName = QStringLiteral("API-ключ")}},
            .capabilities = {SupplierCapabilities::all},
            .requiresIPWhitelist = false,
            .nameColor = QStringLiteral("#1d57e7"),
            .darkNameColor = QStringLiteral("#91adf3"),
            .accentColor = QStringLiteral("#1d57e7"),
            .darkAccentColor = QStringLiteral("#91adf3"),
            .italicName = false,
            .settings = {.header = QStringLiteral("AutoEuro"),
                         .accusativeName = QStringLiteral("AutoEuro"),
                         .savedText = QStringLiteral("Новый API-ключ AutoEuro сохранён."),
                         .nothingToSaveText =
                             QStringLiteral("Новых данных нет. Сохранённый API-ключ не изменён.")},
            .addressSetting = "KORVALA_AUTOEURO_URL",
            .waitsForBrandHint = false,
            .storedKeys = {},
            .highlightsRows = false,
            // Every search asks the Chelyabinsk point, so a stored date-time was that point's local time.
            .storedDeliveryHoursFromMoscow = DeliveryDate::chelyabinskHoursFromMoscow,
        },
        {
            .kind = SupplierKind::autopiter,
            .id = QStringLiteral("autopiter"),
            .displayName = QStringLiteral("Autopiter"),
            .runName = QStringLiteral("Autopiter"),
            .preferenceKey = QStringLiteral("supplier.autopiter.enabled"),
            .credentialFields = {{.id = QStringLiteral("user"),
                                  .title = QStringLiteral("User ID"),
                                  .kind = Field::Kind::text,
                                  .keychainAccount = QStringLiteral("autopiter-user-id"),
                                  .placeholder = QStringLiteral("User ID"),
                                  .trimmed = true,
                                  .statusName = {}},
                                 {.id = QStringLiteral("password"),
                                  .title = QStringLiteral("Пароль"),
                                  .kind = Field::Kind::secret,
                                  .keychainAccount = QStringLiteral("autopiter-password"),
                                  .placeholder = QStringLiteral("Новый пароль"),
                                  .trimmed = false,
                                  .statusName = QStringLiteral("Пароль")}},
            .capabilities = {SupplierCapabilities::all},
            .requiresIPWhitelist = true,
            .nameColor = QStringLiteral("#c51d28"),
            .darkNameColor = QStringLiteral("#ef959b"),
            .accentColor = QStringLiteral("#c51d28"),
            .darkAccentColor = QStringLiteral("#ef959b"),
            .italicName = false,
            .settings = {.header = QStringLiteral("Autopiter"),
                         .accusativeName = QStringLiteral("Autopiter"),
                         .savedText = QStringLiteral("Изменённые данные Autopiter сохранены."),
                         .nothingToSaveText =
                             QStringLiteral("Изменений нет. Сохранённые данные не затронуты.")},
            .addressSetting = "KORVALA_AUTOPITER_URL",
            .waitsForBrandHint = false,
            .storedKeys = {},
            .highlightsRows = false,
            .storedDeliveryHoursFromMoscow = std::nullopt,
        },
        {
            .kind = SupplierKind::autoliga,
            .id = QStringLiteral("autoliga"),
            .displayName = QStringLiteral("Автолига"),
            .runName = QStringLiteral("Автолига (портал)"),
            .preferenceKey = QStringLiteral("supplier.autoliga.enabled"),
            .credentialFields = {{.id = QStringLiteral("login"),
                                  .title = QStringLiteral("Логин"),
                                  .kind = Field::Kind::text,
                                  .keychainAccount = QStringLiteral("autoliga-login"),
                                  .placeholder = QStringLiteral("Логин портала"),
                                  .trimmed = true,
                                  .statusName = {}},
                                 {.id = QStringLiteral("password"),
                                  .title = QStringLiteral("Пароль"),
                                  .kind = Field::Kind::secret,
                                  .keychainAccount = QStringLiteral("autoliga-password"),
                                  .placeholder = QStringLiteral("Новый пароль портала"),
                                  .trimmed = false,
                                  .statusName = QStringLiteral("Пароль портала")}},
            // A web portal: no connection check of its own, no refusal rates.
            .capabilities = {SupplierCapabilities::searchByArticle | SupplierCapabilities::prices |
                             SupplierCapabilities::stock | SupplierCapabilities::deliveryTerms},
            .requiresIPWhitelist = false,
            .nameColor = QStringLiteral("#c32314"),
            .darkNameColor = QStringLiteral("#f3948b"),
            .accentColor = QStringLiteral("#c32314"),
            .darkAccentColor = QStringLiteral("#f3948b"),
            .italicName = true,
            .settings = {.header = QStringLiteral("Автолига (портал)"),
                         .accusativeName = QStringLiteral("Автолигу"),
                         .savedText = QStringLiteral("Изменённые данные Автолиги сохранены."),
                         .nothingToSaveText =
                             QStringLiteral("Изменений нет. Сохранённые данные не затронуты.")},
            .addressSetting = "KORVALA_AUTOLIGA_URL",
            // The portal is searched by article and brand; the brand comes from the API suppliers' answers.
            .waitsForBrandHint = true,
            .storedKeys = {{SupplierStoredKeys::portalOfferOrigins,
                            QStringLiteral("сведения для проверки предложений портала")}},
            // The portal colours its rows; the colour is compared as sent.
            .highlightsRows = true,
            .storedDeliveryHoursFromMoscow = std::nullopt,
        },
    };
    return table;
}

// Takes constant time and compares nothing, so it is right only while row order and enumerator
// order agree.
const SupplierTableEntry& entry(SupplierKind kind)
{
    // autoEuro is 0, autopiter 1 and autoliga 2, so entry(SupplierKind::autoliga) is the third
    // row. The kind must be one of the enumerators, as there is no fallback for an index outside
    // the list.
    return all()[qsizetype(kind)];
}

// Ignores case but not white space: "AutoEuro" finds autoEuro, " autoeuro" finds nothing. Display
// names are not tried here; entryForName() does that.
std::optional<SupplierKind> kindForId(const QString& id)
{
    const QString lowered = id.toLower();
    for (const SupplierTableEntry& supplier : all()) {
        // Just the argument was lower-cased, so an id in the table has to be written in lower case
        // to be found at all.
        if (supplier.id == lowered)
            return supplier.kind;
    }
    return std::nullopt;
}

// The pointer leads into the static table: the caller does not own it and may keep it, but must
// check it for null, the answer for an unknown or empty name.
const SupplierTableEntry* entryForName(const QString& name)
{
    const QString normalized = name.trimmed().toLower();
    for (const SupplierTableEntry& supplier : all()) {
        // The id is compared as it stands and the display name is lower-cased first, so " АВТОЛИГА
        // " and "autoliga" both give the portal's row. The run name is not tried: "Автолига
        // (портал)" matches neither and gives null.
        if (normalized == supplier.id || normalized == supplier.displayName.toLower())
            return &supplier;
    }
    return nullptr;
}

// Joins the lists of the rows: one account from AutoEuro, then two each from Autopiter and
// Autoliga, five in all. A credential field added to a row appears here without further change.
QStringList credentialAccounts()
{
    QStringList accounts;
    for (const SupplierTableEntry& supplier : all())
        accounts.append(supplier.credentialAccounts());
    return accounts;
}

} // namespace SupplierTable

// Keeps the order of credentialFields and includes text fields as well as secrets, so a login's
// account is listed beside its password's.
QStringList SupplierTableEntry::credentialAccounts() const
{
    QStringList accounts;
    for (const SupplierCredentialField& field : credentialFields)
        accounts.append(field.keychainAccount);
    return accounts;
}

// Returns a separate value, so a caller that changes its descriptor leaves the table as it was.
SupplierDescriptor SupplierTableEntry::descriptor() const
{
    // The values are matched to SupplierDescriptor's members by position. The order here must
    // follow that struct's declaration; id and displayName are both strings, so swapping them
    // would still compile.
    return {id, displayName, capabilities, credentialFields, requiresIPWhitelist};
}

// Goes through the table on each call, which keeps a descriptor equal to its row without a second
// copy of the data to maintain.
SupplierDescriptor SupplierDescriptor::of(SupplierKind kind)
{
    return SupplierTable::entry(kind).descriptor();
}

// Equality compares rawValue alone, so hashing it alone gives equal sets equal hashes.
size_t qHash(const SupplierCapabilities& capabilities, size_t seed) noexcept
{
    return qHash(capabilities.rawValue, seed);
}

// Covers the same seven members that the defaulted equality compares. A member that equality
// ignored must not be added here, or equal fields could hash differently and be missed in a hash
// container.
size_t qHash(const SupplierCredentialField& field, size_t seed) noexcept
{
    return qHashMulti(seed, field.id, field.title, int(field.kind), field.keychainAccount, field.placeholder,
                      field.trimmed, field.statusName);
}

size_t qHash(const SupplierDescriptor& descriptor, size_t seed) noexcept
{
    // Each of the three steps takes the seed left by the one before, so the final value depends on
    // all five members.
    seed = qHashMulti(seed, descriptor.id, descriptor.displayName, descriptor.capabilities);
    // The range hash depends on order, as list equality does: the same fields in another order
    // make a different descriptor.
    seed = qHashRange(descriptor.credentialFields.cbegin(), descriptor.credentialFields.cend(), seed);
    return qHash(descriptor.requiresIPWhitelist, seed);
}

namespace CredentialAccounts {

// Relies on the API key being the first field of AutoEuro's row. The accessors below rely on
// positions in the same way, so reordering a row's fields means changing the indexes here too.
QString autoEuroAPIKey()
{
    return SupplierTable::entry(SupplierKind::autoEuro).credentialFields[0].keychainAccount;
}

// Position 0 is the user ID, the field shown as plain text; the password follows it.
QString autopiterUserID()
{
    return SupplierTable::entry(SupplierKind::autopiter).credentialFields[0].keychainAccount;
}

// Position 1, so Autopiter's row must keep at least two fields.
QString autopiterPassword()
{
    return SupplierTable::entry(SupplierKind::autopiter).credentialFields[1].keychainAccount;
}

// The portal's row has the same layout as Autopiter's: the name to sign in with at 0, the secret
// at 1.
QString autoligaLogin()
{
    return SupplierTable::entry(SupplierKind::autoliga).credentialFields[0].keychainAccount;
}

// Were the row's two fields swapped, this would return the login's account and the password would
// be looked up under the wrong name.
QString autoligaPassword()
{
    return SupplierTable::entry(SupplierKind::autoliga).credentialFields[1].keychainAccount;
}

} // namespace CredentialAccounts

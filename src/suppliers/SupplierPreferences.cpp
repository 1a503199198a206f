#include "suppliers/SupplierPreferences.h"

#include "suppliers/PrivateSettingsFile.h"

SupplierPreferences::SupplierPreferences(QSettings& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    for (const SupplierTableEntry& supplier : SupplierTable::all())
        m_enabled[std::size_t(supplier.kind)] = defaults.value(supplier.preferenceKey, false).toBool();
}

SupplierPreferences& SupplierPreferences::shared()
{
    // The app's one settings store also keeps the cart and the portal offers' origins.
    static auto* settings = [] {
        auto* created = new QSettings();
        PrivateSettingsFile::restrictToOwner(*created);
        return created;
    }();
    static auto* preferences = new SupplierPreferences(*settings);
    return *preferences;
}

void SupplierPreferences::setEnabled(SupplierKind kind, bool enabled)
{
    bool& field = m_enabled[std::size_t(kind)];
    const bool differs = field != enabled;
    field = enabled;
    if (differs) {
        switch (kind) {
        case SupplierKind::autoEuro:
            Q_EMIT autoEuroEnabledChanged();
            break;
        case SupplierKind::autopiter:
            Q_EMIT autopiterEnabledChanged();
            break;
        case SupplierKind::autoliga:
            Q_EMIT autoligaEnabledChanged();
            break;
        }
    }
    m_defaults.setValue(SupplierTable::entry(kind).preferenceKey, enabled);
    m_defaults.sync();
}

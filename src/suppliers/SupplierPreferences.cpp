#include "suppliers/SupplierPreferences.h"

#include "suppliers/PrivateSettingsFile.h"
#include "suppliers/SettingsUpdate.h"

SupplierPreferences::SupplierPreferences(QSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
{
    for (const SupplierTableEntry& supplier : SupplierTable::all())
        m_enabled[std::size_t(supplier.kind)] = settings.value(supplier.preferenceKey, false).toBool();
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

void SupplierPreferences::store(SupplierKind kind, bool enabled)
{
    bool& field = m_enabled[std::size_t(kind)];
    if (field == enabled)
        return;
    field = enabled;
    notify(kind);
}

void SupplierPreferences::notify(SupplierKind kind)
{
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

void SupplierPreferences::setWriteError(const QString& text)
{
    if (m_writeError == text)
        return;
    m_writeError = text;
    Q_EMIT writeErrorChanged();
}

void SupplierPreferences::reload()
{
    m_settings.sync();
    for (const SupplierTableEntry& supplier : SupplierTable::all())
        store(supplier.kind, m_settings.value(supplier.preferenceKey, false).toBool());
}

std::optional<QString> SupplierPreferences::setEnabled(SupplierKind kind, bool enabled)
{
    const std::optional<QString> failure =
        SettingsUpdate::apply(m_settings, SupplierTable::entry(kind).preferenceKey,
                              [enabled](const QVariant&) { return std::optional<QVariant>(enabled); });
    // Whatever happened, the switches show what the store holds, other processes' changes included;
    // a QML switch that was flipped is bound back to it.
    reload();
    if (failure) {
        setWriteError(*failure);
        // The stored state did not change, yet the switch the user flipped must show it again.
        notify(kind);
    } else {
        setWriteError(QString());
    }
    return failure;
}

#include "suppliers/SupplierPreferences.h"

namespace {

bool readFlag(const QSettings& settings, const char* key)
{
    return settings.value(QLatin1String(key), false).toBool();
}

} // namespace

SupplierPreferences::SupplierPreferences(QSettings& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_autoEuroEnabled(readFlag(defaults, autoEuroKey))
    , m_autopiterEnabled(readFlag(defaults, autopiterKey))
    , m_autoligaEnabled(readFlag(defaults, autoligaKey))
{}

SupplierPreferences& SupplierPreferences::shared()
{
    static auto* settings = new QSettings();
    static auto* preferences = new SupplierPreferences(*settings);
    return *preferences;
}

void SupplierPreferences::setAutoEuroEnabled(bool enabled)
{
    write(m_autoEuroEnabled, enabled, autoEuroKey, &SupplierPreferences::autoEuroEnabledChanged);
}

void SupplierPreferences::setAutopiterEnabled(bool enabled)
{
    write(m_autopiterEnabled, enabled, autopiterKey, &SupplierPreferences::autopiterEnabledChanged);
}

void SupplierPreferences::setAutoligaEnabled(bool enabled)
{
    write(m_autoligaEnabled, enabled, autoligaKey, &SupplierPreferences::autoligaEnabledChanged);
}

void SupplierPreferences::write(bool& field, bool value, const char* key,
                                void (SupplierPreferences::*changed)())
{
    const bool differs = field != value;
    field = value;
    if (differs)
        Q_EMIT(this->*changed)();
    m_defaults.setValue(QLatin1String(key), value);
    m_defaults.sync();
}

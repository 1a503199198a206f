#include "suppliers/SupplierPreferences.h"

#include "suppliers/PrivateSettingsFile.h"
#include "suppliers/SettingsFileFormat.h"
#include "suppliers/SettingsFileNotice.h"
#include "suppliers/SettingsUpdate.h"

namespace {

// A switch as it was stored: true or false (QSettings hands back the text of an INI file), 1 or 0;
// nothing for anything else, which QVariant would take as on ("banana").
std::optional<bool> storedSwitch(const QVariant& stored)
{
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = stored.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

} // namespace

SupplierPreferences::SupplierPreferences(QSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_enabled(SupplierTable::all().size(), false)
{
    readSwitches();
}

SupplierPreferences& SupplierPreferences::shared()
{
    // The app's one settings store also keeps the cart and the portal offers' origins.
    static auto* settings = [] {
        QSettings* created = SettingsFileFormat::openApplicationStore().release();
        PrivateSettingsFile::restrictToOwner(*created);
        return created;
    }();
    static auto* preferences = new SupplierPreferences(*settings);
    return *preferences;
}

void SupplierPreferences::store(SupplierKind kind, bool enabled)
{
    bool& field = m_enabled[qsizetype(kind)];
    if (field == enabled)
        return;
    field = enabled;
    Q_EMIT enabledChanged(kind);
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
    readSwitches();
}

void SupplierPreferences::readSwitches()
{
    const SettingsFileReading reading = SettingsFileFormat::lastReading(m_settings);
    m_storeUnreadable = reading.state == SettingsFileReading::State::unreadable;
    QStringList warnings;
    if (const QString notice = SettingsFileNotice::text(reading, m_settings.fileName()); !notice.isEmpty())
        warnings.append(notice);
    for (const SupplierTableEntry& supplier : SupplierTable::all()) {
        const QVariant stored = m_settings.value(supplier.preferenceKey);
        const std::optional<bool> enabled = stored.isValid() ? storedSwitch(stored) : std::optional(false);
        if (!enabled)
            warnings.append(QStringLiteral("Переключатель %1 в файле настроек не прочитан; он выключен, как "
                                           "по умолчанию.")
                                .arg(supplier.displayName));
        store(supplier.kind, enabled.value_or(false));
    }
    const QString warning = warnings.join(u' ');
    if (m_readWarning != warning) {
        m_readWarning = warning;
        Q_EMIT readWarningChanged();
    }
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
        Q_EMIT enabledChanged(kind);
    } else {
        setWriteError(QString());
    }
    return failure;
}

bool SupplierPreferences::isEnabledById(const QString& supplierId) const
{
    const std::optional<SupplierKind> kind = SupplierTable::kindForId(supplierId);
    return kind && isEnabled(*kind);
}

void SupplierPreferences::setEnabledById(const QString& supplierId, bool enabled)
{
    if (const std::optional<SupplierKind> kind = SupplierTable::kindForId(supplierId))
        (void)setEnabled(*kind, enabled);
}

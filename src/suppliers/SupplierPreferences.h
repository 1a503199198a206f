#pragma once

#include "suppliers/SupplierTable.h"

#include <QObject>
#include <QSettings>
#include <array>

// The on/off switches of the three suppliers, persisted in the settings store under the keys of the
// supplier table. A switch never written reads false, so a fresh installation has every supplier off.
// Writes go straight to the store.
class SupplierPreferences : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        bool autoEuroEnabled READ autoEuroEnabled WRITE setAutoEuroEnabled NOTIFY autoEuroEnabledChanged)
    Q_PROPERTY(
        bool autopiterEnabled READ autopiterEnabled WRITE setAutopiterEnabled NOTIFY autopiterEnabledChanged)
    Q_PROPERTY(
        bool autoligaEnabled READ autoligaEnabled WRITE setAutoligaEnabled NOTIFY autoligaEnabledChanged)

public:
    // The store must outlive the preferences.
    explicit SupplierPreferences(QSettings& defaults, QObject* parent = nullptr);

    // The one instance over the application's settings store, created on first use.
    [[nodiscard]] static SupplierPreferences& shared();

    [[nodiscard]] bool isEnabled(SupplierKind kind) const { return m_enabled[std::size_t(kind)]; }
    void setEnabled(SupplierKind kind, bool enabled);

    [[nodiscard]] bool autoEuroEnabled() const { return isEnabled(SupplierKind::autoEuro); }
    [[nodiscard]] bool autopiterEnabled() const { return isEnabled(SupplierKind::autopiter); }
    [[nodiscard]] bool autoligaEnabled() const { return isEnabled(SupplierKind::autoliga); }
    [[nodiscard]] QSettings& defaults() const { return m_defaults; }

    void setAutoEuroEnabled(bool enabled) { setEnabled(SupplierKind::autoEuro, enabled); }
    void setAutopiterEnabled(bool enabled) { setEnabled(SupplierKind::autopiter, enabled); }
    void setAutoligaEnabled(bool enabled) { setEnabled(SupplierKind::autoliga, enabled); }

Q_SIGNALS:
    void autoEuroEnabledChanged();
    void autopiterEnabledChanged();
    void autoligaEnabledChanged();

private:
    QSettings& m_defaults;
    std::array<bool, 3> m_enabled{};
};

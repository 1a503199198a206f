#pragma once

#include <QObject>
#include <QSettings>

// The on/off switches of the three suppliers, persisted in the settings store. A switch never written
// reads false, so a fresh installation has every supplier off. Writes go straight to the store.
class SupplierPreferences : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        bool autoEuroEnabled READ autoEuroEnabled WRITE setAutoEuroEnabled NOTIFY autoEuroEnabledChanged)
    Q_PROPERTY(
        bool autopiterEnabled READ autopiterEnabled WRITE setAutopiterEnabled NOTIFY autopiterEnabledChanged)
    Q_PROPERTY(
        bool autoligaEnabled READ autoligaEnabled WRITE setAutoligaEnabled NOTIFY autoligaEnabledChanged)

public:
    static constexpr const char* autoEuroKey = "supplier.autoeuro.enabled";
    static constexpr const char* autopiterKey = "supplier.autopiter.enabled";
    static constexpr const char* autoligaKey = "supplier.autoliga.enabled";

    // The store must outlive the preferences.
    explicit SupplierPreferences(QSettings& defaults, QObject* parent = nullptr);

    // The one instance over the application's settings store, created on first use.
    [[nodiscard]] static SupplierPreferences& shared();

    [[nodiscard]] bool autoEuroEnabled() const { return m_autoEuroEnabled; }
    [[nodiscard]] bool autopiterEnabled() const { return m_autopiterEnabled; }
    [[nodiscard]] bool autoligaEnabled() const { return m_autoligaEnabled; }
    [[nodiscard]] QSettings& defaults() const { return m_defaults; }

    void setAutoEuroEnabled(bool enabled);
    void setAutopiterEnabled(bool enabled);
    void setAutoligaEnabled(bool enabled);

Q_SIGNALS:
    void autoEuroEnabledChanged();
    void autopiterEnabledChanged();
    void autoligaEnabledChanged();

private:
    void write(bool& field, bool value, const char* key, void (SupplierPreferences::*changed)());

    QSettings& m_defaults;
    bool m_autoEuroEnabled;
    bool m_autopiterEnabled;
    bool m_autoligaEnabled;
};

#pragma once

#include "model/SupplierTable.h"

#include <QList>
#include <QObject>
#include <QSettings>
#include <optional>

// The on/off switch of every supplier, persisted in the settings store under the keys of the supplier
// table. A switch never written reads false, so a fresh installation has every supplier off; a
// switch stored as anything but true or false (or 1 or 0) reads false too, and readWarning says so.
// Writes go straight to the store, under its lock and checked; a switch whose write failed keeps the
// stored state, and writeError says why. Another process (the CLI) may change the switches at any
// time: reload() reads them again.
class SupplierPreferences : public QObject {
    Q_OBJECT
    // Empty, or the Russian text of the last write that failed; the next write that succeeds clears it.
    Q_PROPERTY(QString writeError READ writeError NOTIFY writeErrorChanged)
    // Empty, or what the last read of the settings file could not read: the file as a whole (unreadable,
    // partly damaged, with its copy) and any switch that does not read as on or off.
    Q_PROPERTY(QString readWarning READ readWarning NOTIFY readWarningChanged)

public:
    // The store must outlive the preferences.
    explicit SupplierPreferences(QSettings& settings, QObject* parent = nullptr);

    // The one instance over the application's settings store, created on first use.
    [[nodiscard]] static SupplierPreferences& shared();

    [[nodiscard]] bool isEnabled(SupplierKind kind) const { return m_enabled[qsizetype(kind)]; }
    // Nothing when the switch is stored; otherwise the text of the failure, and the switch stays as stored.
    [[nodiscard]] std::optional<QString> setEnabled(SupplierKind kind, bool enabled);
    // Reads every switch from the store again.
    Q_INVOKABLE void reload();
    [[nodiscard]] const QString& writeError() const { return m_writeError; }
    [[nodiscard]] const QString& readWarning() const { return m_readWarning; }
    // The settings file could not be read at all: nothing it holds is shown, and nothing is written.
    [[nodiscard]] bool isStoreUnreadable() const { return m_storeUnreadable; }

    [[nodiscard]] QSettings& settings() const { return m_settings; }

    // For QML, by the supplier's table id; an unknown id reads off and writes nothing. A failure is told
    // through writeError.
    [[nodiscard]] Q_INVOKABLE bool isEnabledById(const QString& supplierId) const;
    Q_INVOKABLE void setEnabledById(const QString& supplierId, bool enabled);

Q_SIGNALS:
    // The supplier's switch changed, or a flip of it was refused and it must show the stored state again.
    void enabledChanged(SupplierKind kind);
    void writeErrorChanged();
    void readWarningChanged();

private:
    void store(SupplierKind kind, bool enabled);
    void setWriteError(const QString& text);
    void readSwitches();

    QSettings& m_settings;
    QList<bool> m_enabled;
    QString m_writeError;
    QString m_readWarning;
    bool m_storeUnreadable = false;
};

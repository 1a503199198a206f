#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusVariant;

// The system's light or dark preference, read from the freedesktop appearance portal: the setting
// org.freedesktop.appearance color-scheme (1 prefer dark, 2 prefer light, 0 none), and its changes as
// they come. Without a bus, a portal or an answer it stays light.
class AppearancePortal : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

public:
    // Asks at once; the answer comes back on the event loop.
    explicit AppearancePortal(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                              QObject* parent = nullptr);

    [[nodiscard]] bool dark() const { return m_dark; }

Q_SIGNALS:
    void darkChanged();

private Q_SLOTS:
    void settingChanged(const QString& settingNamespace, const QString& key, const QDBusVariant& value);

private:
    void apply(const QVariant& colorScheme);

    QDBusConnection m_bus;
    bool m_dark = false;
};

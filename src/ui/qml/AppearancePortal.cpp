/*
 * Keeps one light-or-dark flag in step with the desktop portal over D-Bus. Construction subscribes
 * to changes and sends one asynchronous read; the reply and the later signals both end in apply,
 * which unwraps the value and emits only when the flag flips. Nothing blocks, so the flag is false
 * until an answer is handled.
 */
#include "AppearancePortal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
constexpr uint preferDark = 1;

} // namespace

AppearancePortal::AppearancePortal(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    // Listen before asking, so that a change between the two is not lost.
    m_bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                  SLOT(settingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    read << appearanceNamespace << colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        // Deleted later, not at once, because the watcher is still emitting the signal that runs
        // this lambda.
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // No portal, or one without the setting: the light appearance stays.
        if (!reply.isError())
            apply(reply.value().variant());
    });
}

void AppearancePortal::settingChanged(const QString& settingNamespace, const QString& key,
                                      const QDBusVariant& value)
{
    // The portal sends this signal for other settings too, so both the namespace and the key must
    // match.
    if (settingNamespace == appearanceNamespace && key == colorSchemeKey)
        apply(value.variant());
}

void AppearancePortal::apply(const QVariant& colorScheme)
{
    // Read answers the value wrapped once more than SettingChanged carries it.
    QVariant value = colorScheme;
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    // The type is checked as well as the number: a uint 1 gives dark, while a uint 0 or 2, an int
    // 1 or a string gives light.
    const bool dark = value.metaType() == QMetaType::fromType<uint>() && value.toUInt() == preferDark;
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT darkChanged();
}

/*
 * Looks settings up by name, first in the environment and then in the built-in table, and gives an
 * empty string when neither has the name. Supplier addresses and the bundle id are read this way.
 * Separate functions check a supplier address and set the application's identity.
 */
#include "suppliers/BuildSettings.h"

#include "BuildDefaults.h"

#include <QHostAddress>
#include <cstring>

namespace BuildSettings {

QString value(const char* name)
{
    // A variable that is set but empty still overrides the built-in value.
    if (qEnvironmentVariableIsSet(name))
        return qEnvironmentVariable(name);
    for (const BuildDefaults::Entry& entry : BuildDefaults::entries) {
        if (std::strcmp(entry.name, name) == 0)
            return QString::fromUtf8(entry.value);
    }
    return {};
}

QString supplierUrl(SupplierKind kind)
{
    return value(SupplierTable::entry(kind).addressSetting);
}

QString bundleId()
{
    return value("KORVALA_BUNDLE_ID");
}

bool isAllowedSupplierUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // A host name that is not a numeric address parses to a null address, which equals neither
    // loopback address, so plain http is refused for it.
    const QHostAddress address(host);
    return address == QHostAddress(QHostAddress::LocalHost) ||
           address == QHostAddress(QHostAddress::LocalHostIPv6);
}

} // namespace BuildSettings

#include <QCoreApplication>

namespace BuildSettings {

void applyApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Korvala"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("korvala.ru"));
    QCoreApplication::setApplicationName(QStringLiteral("Korvala"));
}

} // namespace BuildSettings

/*
 * Looks each setting up afresh on every call, the environment before the compiled default, and
 * decides which addresses a supplier request may use. The getters return their text unchecked; the
 * address test is a separate step.
 */
#include "suppliers/BuildSettings.h"

#include "BuildDefaults.h"

#include <QHostAddress>

namespace {

QString setting(const char* name, const char* compiledDefault)
{
    // A variable set to nothing still counts as set and yields empty text, not the default.
    if (qEnvironmentVariableIsSet(name))
        return qEnvironmentVariable(name);
    return QString::fromUtf8(compiledDefault);
}

} // namespace

namespace BuildSettings {

QString autoEuroUrl()
{
    return setting("KORVALA_AUTOEURO_URL", BuildDefaults::autoEuroUrl);
}
QString autopiterUrl()
{
    return setting("KORVALA_AUTOPITER_URL", BuildDefaults::autopiterUrl);
}
QString autopiterNamespace()
{
    return setting("KORVALA_AUTOPITER_NAMESPACE", BuildDefaults::autopiterNamespace);
}
QString autoligaUrl()
{
    return setting("KORVALA_AUTOLIGA_URL", BuildDefaults::autoligaUrl);
}
QString bundleId()
{
    return setting("KORVALA_BUNDLE_ID", BuildDefaults::bundleId);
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
    const QHostAddress address(host);
    return address == QHostAddress(QHostAddress::LocalHost) ||
           address == QHostAddress(QHostAddress::LocalHostIPv6);
}

} // namespace BuildSettings

#include <QCoreApplication>

namespace BuildSettings {

void applyApplicationIdentity()
{
    // QSettings and QStandardPaths derive their locations from these names, so changing one can
    // hide data saved earlier.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvala"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("korvala.ru"));
    QCoreApplication::setApplicationName(QStringLiteral("Korvala"));
}

} // namespace BuildSettings

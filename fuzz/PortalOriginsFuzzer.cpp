#include "FuzzSupport.h"
#include "suppliers/autoliga/AutoligaPortalSearchContext.h"

#include <QDataStream>
#include <QIODevice>
#include <QJsonDocument>
#include <QVariant>

// The offer origins come back from the settings store as a variant: a map of lists, or whatever else a
// damaged or foreign store holds. Native stores hand back generic maps, lists and scalars, as the JSON
// reader does, so the input is read as JSON into a variant. Whatever comes back either decodes as a whole
// or is refused, and a decoded map stored again, also through the INI file's QDataStream image, decodes
// to the same map.
//
// The QDataStream image itself is not fuzzed: Qt reserves whatever count a stream declares (a few bytes
// ask for gigabytes) and does not take streams as untrusted input; the file is our own.

namespace {

// The stream version QSettings uses for its INI values.
constexpr QDataStream::Version settingsStreamVersion = QDataStream::Qt_4_0;

QVariant throughSettingsFile(const QVariant& value)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(settingsStreamVersion);
        out << value;
    }
    QDataStream in(bytes);
    in.setVersion(settingsStreamVersion);
    QVariant read;
    in >> read;
    Fuzz::require(in.status() == QDataStream::Ok, "a written image reads");
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QVariant stored = QJsonDocument::fromJson(Fuzz::bytes(data, size)).toVariant();
    const auto searches = AutoligaPortalSearchContext::decodeOrigins(stored);
    if (!searches)
        return 0;
    const QVariantMap encoded = AutoligaPortalSearchContext::encodeOrigins(*searches);
    Fuzz::require(AutoligaPortalSearchContext::decodeOrigins(encoded) == searches,
                  "stored origins read back");
    Fuzz::require(AutoligaPortalSearchContext::decodeOrigins(throughSettingsFile(encoded)) == searches,
                  "origins written to a settings file read back");
    return 0;
}

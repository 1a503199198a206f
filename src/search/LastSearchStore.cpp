/*
 * Writes one search as compact JSON and turns it back into a search only if every check on the way
 * passes. Nothing is held between calls: pathBeside gives the path, and save and load each take
 * it, doing nothing when it is empty. Both sides share the three keys and maximumOffers, so a
 * change to one side must be matched in the other or saved files will be refused.
 */
#include "search/LastSearchStore.h"

#include "model/StateFile.h"
#include "model/TextNormalization.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSettings>

Q_LOGGING_CATEGORY(lcLastSearch, "korvala.lastsearch", QtInfoMsg)

namespace LastSearchStore {

namespace {

// Far above what maximumOffers offers take (about 0.5 KB each), far below what could hurt to read.
constexpr qint64 maximumFileSize = 16 * 1024 * 1024;

std::optional<SavedSearch> refuse(const QString& path, const char* why)
{
    qCWarning(lcLastSearch).noquote() << "saved search" << path << "ignored:" << why;
    return std::nullopt;
}

} // namespace

QString pathBeside(const QSettings& store)
{
    const QFileInfo settingsFile(store.fileName());
    // A relative name yields an empty path, which save and load both take as nothing to do.
    if (!settingsFile.isAbsolute())
        return {};
    return QDir(settingsFile.absolutePath()).filePath(QStringLiteral("KorvalaIOS.lastSearch.v1.json"));
}

std::optional<QString> save(const QString& path, const SavedSearch& search)
{
    if (path.isEmpty())
        return std::nullopt;
    QJsonArray offers;
    // load refuses a longer list outright, so the cut happens here: of 2500 offers, positions 0 to
    // 1999 are written.
    for (qsizetype position = 0; position < std::min(search.offers.size(), maximumOffers); ++position)
        offers.append(search.offers[position].toJson());
    const QByteArray bytes =
        QJsonDocument(QJsonObject{
                          {QStringLiteral("article"), search.article},
                          {QStringLiteral("time"), search.time.toUTC().toString(Qt::ISODate)},
                          {QStringLiteral("offers"), offers},
                      })
            .toJson(QJsonDocument::Compact);
    if (const std::optional<StateFile::Refusal> refused = StateFile::prepareWrite(path))
        return QStringLiteral("Результаты поиска не сохранены: файл ") + StateFile::russianText(*refused) +
               QStringLiteral(" (") + path + u')';
    QSaveFile file(path);
    // The order matters: permissions are narrowed before any bytes go in, and commit, which
    // replaces the old file, runs only after a complete write. If an earlier step fails, commit is
    // skipped and the previous file stays as it was.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("Результаты поиска не сохранены: ") + file.errorString() +
               QStringLiteral(" (") + path + u')';
    return std::nullopt;
}

std::optional<SavedSearch> load(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.exists())
        return std::nullopt;
    // Checked before readAll, so an oversized file is never pulled into memory.
    if (file.size() > maximumFileSize)
        return refuse(path, "too large");
    if (!file.open(QIODevice::ReadOnly))
        return refuse(path, "not readable");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Text that fails to parse gives a null document, so this one test covers broken JSON as well
    // as a top-level array.
    if (!document.isObject())
        return refuse(path, "not a JSON object");
    const QJsonObject object = document.object();
    SavedSearch search;
    search.article = object.value(QStringLiteral("article")).toString();
    search.time = QDateTime::fromString(object.value(QStringLiteral("time")).toString(), Qt::ISODate);
    // A missing or non-string value reads as an empty string and is refused here; the time below
    // fails its own check the same way.
    if (search.article.isEmpty() || TextNormalization::articleRefusal(search.article))
        return refuse(path, "no valid article");
    if (!search.time.isValid())
        return refuse(path, "no valid time");
    const QJsonArray offers = object.value(QStringLiteral("offers")).toArray();
    // A missing or non-array value reads as an empty array, so it is refused too; exactly 2000
    // offers still pass.
    if (offers.isEmpty() || offers.size() > maximumOffers)
        return refuse(path, "no offers, or too many");
    search.offers.reserve(offers.size());
    for (const QJsonValue& value : offers) {
        // One unreadable offer rejects the whole file, so a partial list is never returned as the
        // search's result.
        std::optional<SupplierOffer> offer = SupplierOffer::fromJson(value.toObject());
        if (!offer)
            return refuse(path, "an offer cannot be read");
        search.offers.append(SupplierOffer::inCurrentForm(std::move(*offer)));
    }
    return search;
}

} // namespace LastSearchStore

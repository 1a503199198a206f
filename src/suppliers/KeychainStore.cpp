#include "suppliers/KeychainStore.h"

#include "suppliers/BuildSettings.h"

#include <QCoroSignal>
#include <QStringDecoder>
#include <algorithm>
#include <iterator>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

struct JobDeleter {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

template<typename JobType>
std::unique_ptr<JobType, JobDeleter> makeJob(const QString& service, const QString& account)
{
    std::unique_ptr<JobType, JobDeleter> job(new JobType(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(account);
    return job;
}

// Some backends finish inside start() (no store available, for one), before an awaiter could connect.
// The flag lives in this frame, so its connection is cut before the frame can end. The job belongs to
// the caller, which awaits this task, so the reference outlives every suspension.
QCoro::Task<> run(QKeychain::Job& job)
{
    bool finished = false;
    const QMetaObject::Connection early =
        QObject::connect(&job, &QKeychain::Job::finished, &job, [&finished] { finished = true; });
    job.start();
    QObject::disconnect(early);
    if (!finished)
        co_await qCoro(&job, &QKeychain::Job::finished);
}

struct StoreNames {
    const char* store;
    const char* device;
};

// The store qtkeychain actually writes to on each system, so that every text naming it stays true.
constexpr StoreNames storeNames()
{
#if defined(Q_OS_IOS)
    return {"Keychain", "Keychain iPhone"};
#elif defined(Q_OS_MACOS)
    return {"Keychain", "Keychain macOS"};
#elif defined(Q_OS_ANDROID)
    return {"Android Keystore", "Android Keystore"};
#elif defined(Q_OS_WIN)
    return {"Credential Manager", "Credential Manager Windows"};
#else
    return {"Secret Service", "Secret Service"};
#endif
}

// The Secret Service backends report a bus they cannot reach, a bus address that is empty, or a store
// service that is not there, as an "other" error with the D-Bus library's text.
bool meansStoreUnreachable(const QString& message)
{
    static const QLatin1String signs[] = {
        QLatin1String("Could not connect"),
        QLatin1String("Cannot autolaunch D-Bus"),
        QLatin1String("Cannot spawn a message bus"),
        QLatin1String("D-Bus is not running"),
        QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown"),
        QLatin1String("org.freedesktop.DBus.Error.NoReply"),
        QLatin1String("org.freedesktop.DBus.Error.Disconnected"),
        QLatin1String("was not provided by any .service files"),
        QLatin1String("Failed to activate service"),
        QLatin1String("Did not receive a reply"),
        QLatin1String("The connection is closed"),
        QLatin1String("Timeout was reached"),
        QLatin1String("The given address is empty"),
    };
    if (std::any_of(std::cbegin(signs), std::cend(signs), [&message](QLatin1String sign) {
            return message.contains(sign, Qt::CaseInsensitive);
        }))
        return true;
#if !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID) && !defined(Q_OS_WIN)
    // Without libsecret (libsecret-1-0 not installed) qtkeychain falls back to KWallet and, finding no
    // wallet either, ends with nothing but this text: no store could be reached at all.
    if (message.trimmed().compare(QLatin1String("Unknown error"), Qt::CaseInsensitive) == 0)
        return true;
#endif
    return false;
}

QString describeStoreFailure(int status, const QString& backendMessage)
{
    const QString store = KeychainStore::platformStoreName();
    switch (status) {
    case QKeychain::NoBackendAvailable:
        return QStringLiteral("Хранилище паролей недоступно — ") + store + QStringLiteral(" не отвечает.");
    case QKeychain::AccessDenied:
        return QStringLiteral("Хранилище паролей заблокировано — разблокируйте ") + store +
               QStringLiteral(" и повторите.");
    case QKeychain::AccessDeniedByUser:
        return QStringLiteral("Хранилище паролей заблокировано — доступ к ") + store +
               QStringLiteral(" не разрешён.");
    case QKeychain::OtherError:
        if (meansStoreUnreachable(backendMessage))
            return describeStoreFailure(QKeychain::NoBackendAvailable, backendMessage);
        break;
    default:
        break;
    }
    return backendMessage.isEmpty() ? QStringLiteral("Keychain error: ") + QString::number(status)
                                    : backendMessage;
}

} // namespace

KeychainStore::KeychainError::KeychainError(int status, const QString& backendMessage)
    : KorvalaError(describeStoreFailure(status, backendMessage))
    , m_status(status)
{}

QString KeychainStore::platformStoreName()
{
    return QString::fromUtf8(storeNames().store);
}

QString KeychainStore::platformDeviceStoreName()
{
    return QString::fromUtf8(storeNames().device);
}

KeychainStore::KeychainStore(QString service)
    : m_service(std::move(service))
{}

KeychainStore& KeychainStore::shared()
{
    static auto* store = new KeychainStore(BuildSettings::bundleId());
    return *store;
}

QCoro::Task<std::optional<QString>> KeychainStore::readString(QString account)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, account);
    co_await run(*job);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw KeychainError(job->error(), job->errorString());

    const QByteArray data = job->binaryData();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        throw KeychainError(0, QString());
    co_return text;
}

QCoro::Task<void> KeychainStore::save(QString value, QString account)
{
    // Every backend's write replaces an existing item. Deleting it first would lose the old value
    // whenever the write then fails (a locked store, a bus gone away).
    auto write = makeJob<QKeychain::WritePasswordJob>(m_service, account);
    write->setBinaryData(value.toUtf8());
    co_await run(*write);
    if (write->error() != QKeychain::NoError)
        throw KeychainError(write->error(), write->errorString());
}

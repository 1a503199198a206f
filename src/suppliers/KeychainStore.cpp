#include "suppliers/KeychainStore.h"

#include "suppliers/BuildSettings.h"

#include <QCoroSignal>
#include <QStringDecoder>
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

} // namespace

KeychainStore::KeychainError::KeychainError(int status, const QString& backendMessage)
    : KorvalaError(backendMessage.isEmpty() ? QStringLiteral("Keychain error: ") + QString::number(status)
                                            : backendMessage)
    , m_status(status)
{}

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
    auto removal = makeJob<QKeychain::DeletePasswordJob>(m_service, account);
    co_await run(*removal); // a missing item is normal; only the write decides

    auto write = makeJob<QKeychain::WritePasswordJob>(m_service, account);
    write->setBinaryData(value.toUtf8());
    co_await run(*write);
    if (write->error() != QKeychain::NoError)
        throw KeychainError(write->error(), write->errorString());
}

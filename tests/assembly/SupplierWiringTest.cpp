#include "assembly/SupplierWiring.h"

#include "search/SearchPipeline.h"
#include "supplier-sim/AutopiterSimulator.h"
#include "suppliers/autoeuro/AutoEuroClient.h"
#include "suppliers/autopiter/AutopiterProvider.h"
#include "suppliers/autopiter/AutopiterSupplier.h"
#include "suppliers/autopiter/AutopiterTestRig.h"
#include "support/TaskOutcome.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

namespace {

// A search with Autopiter alone switched on, over the given provider.
QCoro::Task<SearchOutcome> searchAutopiter(AutopiterProvider* provider, QString article)
{
    SearchPipeline::Request request;
    request.article = std::move(article);
    request.switchedOn = {SupplierKind::autopiter};
    request.suppliers.add(std::make_shared<AutopiterSupplier>(*provider, nullptr));
    co_return co_await SearchPipeline::run(std::move(request));
}

} // namespace

class SupplierWiringTest : public QObject {
    Q_OBJECT

    AutopiterTestRig m_rig;
    std::unique_ptr<AutopiterProvider> m_provider;

private Q_SLOTS:
    void init()
    {
        // Time-outs far beyond every answer of these tests: reaching one is a fault.
        m_rig.sessionRetryWindow = 1s;
        QVERIFY(m_rig.start(10s, 20s));
        m_provider = std::make_unique<AutopiterProvider>(*m_rig.client, [] { return 756'000'000.5; });
    }

    void cleanup()
    {
        m_provider.reset();
        m_rig.stop();
    }

    // Saving another user ID and password (the settings sheet and the command line both end so) ends the
    // session of the old one, in memory and in the cookie file: the next search logs in as the new user.
    void newCredentialsEndTheOldSession()
    {
        QVERIFY(!runTask(m_provider->search(QStringLiteral("OC90"))).failed());
        QFile jar(m_rig.jarPath());
        QVERIFY(jar.open(QIODevice::ReadOnly));
        QVERIFY(jar.readAll().contains("AuthCoocies="));
        jar.close();

        // The service still knows the old session; only the stored credentials tell of the change.
        const QString newUser = QStringLiteral("804411");
        m_rig.simulator->setAcceptedCredentials(newUser, QStringLiteral("other-9"));
        m_rig.credentials->set(CredentialAccounts::autopiterUserID(), newUser);
        m_rig.credentials->set(CredentialAccounts::autopiterPassword(), QStringLiteral("other-9"));
        AutoEuroClient autoEuro(std::make_unique<HttpSession>(), QUrl(QStringLiteral("http://127.0.0.1:9/")),
                                *m_rig.credentials);
        SupplierWiring::credentialsSavedOver(autoEuro, *m_rig.client)(SupplierKind::autopiter);
        QVERIFY(!m_rig.client->hasAuthCookie());
        QVERIFY(jar.open(QIODevice::ReadOnly));
        QVERIFY(!jar.readAll().contains("AuthCoocies="));
        jar.close();

        m_rig.simulator->clearRequests();
        const auto outcome = runTask(m_provider->search(QStringLiteral("OC90")));
        QVERIFY2(outcome.value, qPrintable(outcome.errorDescription()));
        const auto logins = m_rig.simulator->requests(AutopiterSimulator::authorizationAction);
        QCOMPARE(logins.size(), 1);
        QCOMPARE(AutopiterSimulator::elementText(logins[0].body, QStringLiteral("UserID")), newUser);
    }

    // What the user reads when Autopiter gives a search no session: only a refused login blames the
    // credentials; sessions that another login with the account keeps taking are said to be taken.
    void saysWhoTookTheSession_data()
    {
        QTest::addColumn<bool>("wrongPassword");
        QTest::addColumn<QString>("text");
        QTest::addRow("login refused") << true << "Autopiter: Autopiter отклонил авторизацию.";
        QTest::addRow("every session taken by another login")
            << false << "Autopiter: сессию занял другой вход с этим аккаунтом; повторите поиск";
    }
    void saysWhoTookTheSession()
    {
        QFETCH(bool, wrongPassword);
        QFETCH(QString, text);
        if (wrongPassword)
            m_rig.simulator->setAcceptedCredentials(AutopiterSimulator::demoUserID,
                                                    QStringLiteral("changed"));
        else
            m_rig.simulator->setRivalLogins(1'000'000, 1);
        const auto outcome = runTask(searchAutopiter(m_provider.get(), QStringLiteral("OC90")));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->suppliers.size(), 1);
        const SupplierOutcome& autopiter = outcome.value->suppliers.constFirst();
        QVERIFY(autopiter.failed);
        QCOMPARE(autopiter.problem, text);
    }
};

KORVALA_TEST(SupplierWiringTest)
#include "SupplierWiringTest.moc"

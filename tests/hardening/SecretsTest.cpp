/*
 * Checks how supplier credentials and user data are handled, from the settings sheet down to files
 * and the network. The longest test drives the whole screen with known secrets, through accepted
 * and then rejected logins, and afterwards searches files, log messages and screen texts for each
 * encoded form of them. The others check file modes, the refusal of plain http and the refusal of
 * an untrusted certificate. The message list and the previous handler are globals, because a Qt
 * message handler is a plain function without state of its own.
 */
#include "HardeningRig.h"
#include "assembly/SupplierWiring.h"
#include "cart/CartStore.h"
#include "suppliers/KeychainStore.h"
#include "suppliers/SupplierPreferences.h"
#include "suppliers/TransportError.h"
#include "support/InMemoryCredentialStore.h"
#include "support/OfferFixtures.h"
#include "support/TaskOutcome.h"
#include "support/TestRegistry.h"
#include "ui/ContentView.h"
#include "ui/SearchField.h"
#include "ui/cart/CartPanelState.h"
#include "ui/settings/SupplierSettings.h"

#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <sys/stat.h>

namespace {

// Known values with characters that percent-encoding, XML and JSON each write their own way.
const QString secretKey = QStringLiteral("Kv7Ae+Key/Zq=93");
const QString secretUser = QStringLiteral("KvUser77@ap");
const QString secretPassword = QStringLiteral("Kv Pa$$+w/rd=8&x");
const QString secretLogin = QStringLiteral("kv.buyer+77@example.ru");
const QString secretPortalPassword = QStringLiteral("Kv#Portal/Pa ss=4");

// Everything a message handler sees while a test runs.
QStringList capturedMessages;
QtMessageHandler previousHandler = nullptr;

// Passes each message on to the handler it replaced, so the test's normal output still appears
// while it is being recorded.
void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    capturedMessages.append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// The forms a value may take on its way into a file or a log: as it is, percent-encoded (a URL, a form
// body), XML-escaped (a SOAP body) and base64 at any of the three byte alignments it may fall on inside
// a longer encoded text (e.g. "user:password"), in both alphabets.
QList<QByteArray> formsOf(const QString& value)
{
    const QByteArray plain = value.toUtf8();
    QList<QByteArray> forms{plain, QUrl::toPercentEncoding(value), value.toHtmlEscaped().toUtf8()};
    for (int offset = 0; offset < 3; ++offset) {
        // The leading bytes stand for unknown text before the value and shift it within base64's
        // groups of three bytes. An offset of 3 would give the same alignment as 0, so three
        // offsets are enough.
        const QByteArray padded = QByteArray(offset, '\0') + plain;
        for (const auto options : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
            const QByteArray encoded = padded.toBase64(options);
            // Only the characters that depend on the value alone, whatever stands before or after it.
            const qsizetype first = offset == 0 ? 0 : 4;
            // Only whole groups are kept at the end, as a partial one would change with the text
            // after it; at offsets 1 and 2 the first group is dropped because it mixes in the
            // bytes before. The 15 bytes of secretKey give characters 0 to 19 at offset 0, and 4
            // to 19 at offset 1, where (1 + 15) / 3 is 5 groups. A value needs at least five
            // bytes: a shorter one leaves an empty form, which every text contains.
            const qsizetype end = 4 * ((offset + plain.size()) / 3);
            forms.append(encoded.mid(first, end - first));
        }
    }
    return forms;
}

// Returns one line for each form found, naming the place and the form, so a failure shows which
// encoding got through. A form that is the same in both base64 alphabets is reported twice.
QStringList leaksIn(const QByteArray& bytes, const QString& where, const QStringList& secrets)
{
    QStringList leaks;
    for (const QString& secret : secrets) {
        for (const QByteArray& form : formsOf(secret)) {
            if (bytes.contains(form))
                leaks.append(where + QStringLiteral(": ") + QString::fromUtf8(form));
        }
    }
    return leaks;
}

// Returns -1 when the file cannot be examined, which equals no real mode, so a comparison with
// 0600 then fails.
int modeOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
    return int(status.st_mode & 0777);
}

QString untrustedFixture(const char* name)
{
    // AutoEuro's client test keeps the certificate; this folder has no fixtures of its own.
    return QDir::cleanPath(QStringLiteral(KORVALA_TEST_FIXTURES "/../../suppliers/autoeuro/fixtures/") +
                           QLatin1String(name));
}

} // namespace

// What the app keeps on disk and writes to its logs holds none of the user's secrets; the files with
// user data or a session are the user's alone; credentials go out only over https or to this machine,
// and only to a server whose certificate is trusted.
class SecretsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The order matters: the secrets are typed and saved, used in a search and a cart check that
    // succeed, then used again after the suppliers have stopped accepting them, and only then is
    // everything scanned. That way both the success and the error paths have had their chance to
    // write something.
    void leavesNoCredentialInFilesOrOutput()
    {
        // Everything the app keeps lives under the test's home: the settings store (cart, switches,
        // portal offer origins), the cookie file and the performance log.
        const QString profile = QDir::home().filePath(QStringLiteral("secrets-profile"));
        QVERIFY(QDir().mkpath(profile));
        QSettings settings(profile + QStringLiteral("/config/Korvala.conf"), QSettings::IniFormat);
        SupplierPreferences preferences(settings);
        for (const SupplierTableEntry& supplier : SupplierTable::all())
            (void)preferences.setEnabled(supplier.kind, true);

        // The real secure store when the test command provides one, else one in memory.
        std::unique_ptr<CredentialStore> store;
        // The random part of the service name gives each run entries of its own, apart from those
        // of the app and of earlier runs.
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            store = std::make_unique<KeychainStore>(QStringLiteral("ru.korvala.tests.") +
                                                    QUuid::createUuid().toString(QUuid::WithoutBraces));
        else
            store = std::make_unique<InMemoryCredentialStore>();

        // Declared after the store and the settings because the rig keeps references to both;
        // reverse destruction then ends the rig first.
        SupplierRig rig(*store, settings, profile + QStringLiteral("/data/cookies/autopiter.cookies"));
        QVERIFY(rig.listen());
        // The simulators accept the secrets, but nothing is put in the store here: the values have
        // to get there through the settings sheet below.
        rig.autoEuro.setAcceptedKey(secretKey);
        rig.autopiter.setAcceptedCredentials(secretUser, secretPassword);
        rig.portal.setAcceptedCredentials(secretLogin, secretPortalPassword);

        // The list is global, so messages from earlier use must go before this run is judged.
        capturedMessages.clear();
        previousHandler = qInstallMessageHandler(capture);
        bool capturing = true;
        // Runs twice on a full pass, once by the explicit call before the scan and once from the
        // guard. The exchange lets only the first call restore the handler.
        const auto stopCapturing = [&capturing] {
            if (std::exchange(capturing, false))
                qInstallMessageHandler(previousHandler);
        };
        // A failing QVERIFY returns from the test early; the guard restores the handler on that
        // path too.
        const auto restoreHandler = qScopeGuard(stopCapturing);

        SheetDependencies sheets;
        sheets.credentials = store.get();
        sheets.freshness = rig.freshnessCalls();
        sheets.credentialsSaved =
            SupplierWiring::credentialsSavedOver(*rig.autoEuroClient, *rig.autopiterClient);
        // Declared after the rig, so the view and the calls it was given are gone before the
        // clients and simulators behind them.
        ContentView view(preferences, rig.searchCalls(), std::move(sheets));
        view.ensureCartLoaded();
        QStringList shown; // every text the screen showed

        // The settings sheet saves what the user typed.
        SupplierSettings* sheet = view.settings();
        QVERIFY(sheet);
        sheet->setInput(CredentialAccounts::autoEuroAPIKey(), secretKey);
        sheet->setInput(CredentialAccounts::autopiterUserID(), secretUser);
        sheet->setInput(CredentialAccounts::autopiterPassword(), secretPassword);
        sheet->setInput(CredentialAccounts::autoligaLogin(), secretLogin);
        sheet->setInput(CredentialAccounts::autoligaPassword(), secretPortalPassword);
        QVERIFY(!runTask(sheet->save(SupplierKind::autoEuro)).failed());
        QVERIFY(!runTask(sheet->save(SupplierKind::autopiter)).failed());
        QVERIFY(!runTask(sheet->save(SupplierKind::autoliga)).failed());
        shown << sheet->status(SupplierKind::autoEuro) << sheet->status(SupplierKind::autopiter)
              << sheet->status(SupplierKind::autoliga);

        // Runs one search to its end and keeps the texts it left on the screen. wait() runs the
        // event loop, without which neither the clients nor the simulators in this process would
        // make progress.
        const auto search = [&](const QString& article) {
            QSignalSpy finished(view.search(), &SearchViewModel::searchFinished);
            view.field()->setQuery(article);
            view.field()->runSearch();
            QVERIFY(finished.wait(30000));
            shown << view.field()->statusText() << view.search()->errorMessage().value_or(QString());
        };
        search(QStringLiteral("OC90"));
        const QList<SupplierOffer> found = view.search()->offers();
        QSet<QString> suppliersFound;
        for (const SupplierOffer& offer : found) {
            // Puts the first offer of each supplier in the cart, so the cart check that follows
            // has an item from all three. Further offers of the same supplier are passed over.
            if (!suppliersFound.contains(offer.supplierID)) {
                suppliersFound.insert(offer.supplierID);
                view.toggleCart(offer.id());
            }
        }
        QCOMPARE(suppliersFound.size(), 3); // every supplier logged in and answered

        // Starts a check, which must be accepted, and then keeps the event loop running until it
        // is over, for at most 30 seconds. The freshness texts are recorded because they may carry
        // a supplier's error wording.
        const auto checkCart = [&] {
            QVERIFY(view.cartPanel()->startCartCheck());
            QTRY_VERIFY_WITH_TIMEOUT(!view.cart()->isCheckingCart(), 30000);
            for (const QString& text : view.cart()->cartFreshness())
                shown << text;
        };
        checkCart();

        // The suppliers stop accepting the stored values: every login fails with them on the wire.
        rig.autoEuro.setAcceptedKey(QStringLiteral("another-key"));
        rig.autopiter.setAcceptedCredentials(QStringLiteral("another"), QStringLiteral("another"));
        // New accepted credentials alone would not be enough: a session left from the first search
        // could still be honoured, and then no login would be sent.
        rig.autopiter.expireSessions();
        rig.portal.setAcceptedCredentials(QStringLiteral("another"), QStringLiteral("another"));
        // The store still holds the old values, so this search sends them and is turned down. The
        // empty offer list also shows that the results of the first search were not kept.
        search(QStringLiteral("OC90"));
        QVERIFY(view.search()->offers().isEmpty());
        QVERIFY(view.search()->errorMessage().has_value());
        checkCart();
        QVERIFY(!rig.autopiter.requests(AutopiterSimulator::authorizationAction).isEmpty());
        // Ends the recording before the scan, so that the scan's own output, such as the closing
        // qInfo line, is not added to the messages being searched and counted.
        stopCapturing();

        const QStringList secrets{secretKey, secretUser, secretPassword, secretLogin, secretPortalPassword};
        QStringList leaks;
        qint64 scannedBytes = 0;
        QStringList scannedFiles;
        // Starts at the home directory, not the profile, because the performance log lies outside
        // the profile. Without the Hidden flag, dot files and whatever is in dot folders would be
        // passed over.
        QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden | QDir::System,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            // A file that cannot be opened fails the test; skipping it would let an unread file
            // count as free of secrets.
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            const QByteArray bytes = file.readAll();
            scannedBytes += bytes.size();
            // Kept relative to home so that the list can be compared with the fixed names expected
            // below.
            scannedFiles.append(QDir::home().relativeFilePath(path));
            leaks += leaksIn(bytes, path, secrets);
        }
        // The line break between messages keeps the end of one and the start of the next from
        // forming a match that neither contains.
        leaks += leaksIn(capturedMessages.join(u'\n').toUtf8(), QStringLiteral("log output"), secrets);
        leaks += leaksIn(shown.join(u'\n').toUtf8(), QStringLiteral("screen texts"), secrets);
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u'\n')));

        // The scan saw every kind of file the app keeps, filled.
        for (const QString& expected : {QStringLiteral("secrets-profile/config/Korvala.conf"),
                                        QStringLiteral("secrets-profile/data/cookies/autopiter.cookies"),
                                        QStringLiteral("data/Logs/Korvala/Korvala-PERFORMANCE.log")})
            QVERIFY2(scannedFiles.contains(expected), qPrintable(scannedFiles.join(u' ')));
        settings.sync();
        // These two keys show that the run really stored a cart and portal offer origins, not just
        // the supplier switches set at the start.
        QVERIFY(settings.contains(QLatin1String(CartStore::cartStorageKey)));
        QVERIFY(settings.contains(QLatin1String(AutoligaPortalSearchContext::key)));
        qInfo("scanned %lld bytes in %lld files and %lld log messages", qlonglong(scannedBytes),
              qlonglong(scannedFiles.size()), qlonglong(capturedMessages.size()));
    }

    // Under the usual umask the settings file (which holds the cart) and the cookie file are created
    // readable by their owner only.
    void keepsUserDataFilesPrivate()
    {
        // With this mask a file created with the common 0666 ends up as 0644, so a result of 0600
        // has to come from the code that creates the file and not from the test's surroundings.
        // The mask belongs to the whole process, hence the guard that puts it back.
        const mode_t previousMask = ::umask(022);
        const auto restoreMask = qScopeGuard([previousMask] { ::umask(previousMask); });
        QTemporaryDir profile(QDir::home().filePath(QStringLiteral("modes-XXXXXX")));

        const QString cartFile = profile.filePath(QStringLiteral("config/cart.conf"));
        {
            // The inner scope matters: QSettings writes pending changes when it is destroyed, so
            // the file is on disk before its mode is read.
            QSettings settings(cartFile, QSettings::IniFormat);
            CartStore cart(settings);
            const SupplierOffer offer = makeTestOffer(QStringLiteral("autoeuro"), QStringLiteral("k1"));
            cart.toggleCart(offer.id(), {offer});
        }
        QVERIFY(QFile::exists(cartFile));
        QCOMPARE(modeOf(cartFile), 0600);

        // The app's own store: the switches are written before any cart.
        (void)SupplierPreferences::shared().setEnabled(SupplierKind::autopiter, true);
        // Unlike the cart's store above, this one stays open, so the file has to be on disk
        // already while the store is in use.
        const QString sharedFile = SupplierPreferences::shared().settings().fileName();
        QVERIFY(QFile::exists(sharedFile));
        QCOMPARE(modeOf(sharedFile), 0600);

        const QString cookieFile = profile.filePath(QStringLiteral("data/cookies/session.cookies"));
        {
            PersistentCookieJar jar(cookieFile);
            QNetworkCookie cookie("session", "value");
            // An expiry date makes this a persistent cookie; without one it would be a session
            // cookie, which a jar need not write to disk. The data/cookies folder is not created
            // by the test, so the jar has to make it.
            cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(30));
            jar.setCookiesFromUrl({cookie}, QUrl(QStringLiteral("https://service.example/")));
        }
        QVERIFY(QFile::exists(cookieFile));
        QCOMPARE(modeOf(cookieFile), 0600);
    }

    // Plain http off this machine is refused before the store is even asked for a credential.
    void refusesPlainHttpBeforeReadingCredentials_data()
    {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QUrl>("url");
        for (const char* supplier : {"autoeuro", "autopiter", "portal"}) {
            QTest::addRow("%s, unresolvable host", supplier)
                << QString::fromLatin1(supplier) << QUrl(QStringLiteral("http://supplier.invalid/api/"));
            QTest::addRow("%s, loopback address not allowed", supplier)
                << QString::fromLatin1(supplier) << QUrl(QStringLiteral("http://127.0.0.2:9/api/"));
        }
    }
    void refusesPlainHttpBeforeReadingCredentials()
    {
        QFETCH(QString, supplier);
        QFETCH(QUrl, url);
        InMemoryCredentialStore store;
        // All the credentials are present, so a refusal cannot be put down to a missing one.
        store.set(CredentialAccounts::autoEuroAPIKey(), secretKey);
        store.set(CredentialAccounts::autopiterUserID(), secretUser);
        store.set(CredentialAccounts::autopiterPassword(), secretPassword);
        store.set(CredentialAccounts::autoligaLogin(), secretLogin);
        store.set(CredentialAccounts::autoligaPassword(), secretPortalPassword);

        // Declared outside the branches because each client lives only within its own. runTask()
        // hands back the finished outcome, so the task is over before the client it uses is
        // destroyed.
        TaskOutcome<QList<SupplierOffer>> outcome;
        if (supplier == QLatin1String("autoeuro")) {
            AutoEuroClient client(std::make_unique<HttpSession>(), url, store);
            AutoEuroProvider provider(client);
            outcome = runTask(provider.search(QStringLiteral("OC90")));
            // The freshness check asks the client directly.
            QVERIFY(runTask(client.searchItems(QStringLiteral("MANN"), QStringLiteral("OC90"),
                                               QStringLiteral("1")))
                        .failed());
        } else if (supplier == QLatin1String("autopiter")) {
            AutopiterClient client(std::make_unique<HttpSession>(), url, AutopiterSimulator::defaultNamespace,
                                   store);
            AutopiterProvider provider(client);
            outcome = runTask(provider.search(QStringLiteral("OC90")));
        } else {
            QSettings settings(QDir::home().filePath(QStringLiteral("refusal.conf")), QSettings::IniFormat);
            // The provider keeps using the tracker, the origins and the client, so all three are
            // declared before it.
            KVPortalIDStabilityTracker tracker;
            AutoligaPortalSearchContext origins(settings);
            AutoligaClient client(url, store);
            AutoligaProvider provider(client, tracker, origins);
            outcome = runTask(provider.search(QStringLiteral("OC90"), QString()));
        }
        QVERIFY(outcome.failed());
        QVERIFY(!outcome.errorDescription().isEmpty());
        // This is the check that tells the cases apart: an unresolvable name or a closed port
        // would also end in a failure with a description, but only after the credentials had been
        // read. Moving the store read ahead of the address check would make the count rise above
        // 0.
        QCOMPARE(store.readCount(), 0);
    }

    // A certificate the system does not trust fails the request before anything is sent (AutoEuro's
    // client test covers the same for AutoEuro).
    void refusesAnUntrustedCertificate_data()
    {
        QTest::addColumn<QString>("supplier");
        QTest::addRow("autopiter") << QStringLiteral("autopiter");
        QTest::addRow("portal") << QStringLiteral("portal");
    }
    void refusesAnUntrustedCertificate()
    {
        QFETCH(QString, supplier);
        QFile certificateFile(untrustedFixture("untrusted-localhost.crt"));
        QFile keyFile(untrustedFixture("untrusted-localhost.key"));
        // Both files must be open first, as the certificate and key constructors below read from
        // the devices they are given.
        QVERIFY(certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        const QSslCertificate certificate(&certificateFile);
        const QSslKey key(&keyFile, QSsl::Rsa);
        InMemoryCredentialStore store;
        // Valid demo credentials are stored so that the request gets as far as the connection,
        // where the certificate is what stops it.
        store.set(CredentialAccounts::autopiterUserID(), AutopiterSimulator::demoUserID);
        store.set(CredentialAccounts::autopiterPassword(), AutopiterSimulator::demoPassword);
        store.set(CredentialAccounts::autoligaLogin(), AutoligaSimulator::demoLogin);
        store.set(CredentialAccounts::autoligaPassword(), AutoligaSimulator::demoPassword);

        TaskOutcome<QList<SupplierOffer>> outcome;
        // Copied out of the branch because the simulator and its list of requests are destroyed at
        // the end of it.
        qsizetype received = 0;
        if (supplier == QLatin1String("autopiter")) {
            AutopiterSimulator simulator;
            // TLS is set up before listen(). The scheme check after it makes sure the client is
            // really given an https address; over plain http there would be no certificate to
            // refuse.
            simulator.useTls(certificate, key);
            QVERIFY(simulator.listen());
            QCOMPARE(simulator.endpointUrl().scheme(), QStringLiteral("https"));
            AutopiterClient client(std::make_unique<HttpSession>(), simulator.endpointUrl(),
                                   AutopiterSimulator::defaultNamespace, store);
            AutopiterProvider provider(client);
            outcome = runTask(provider.search(QStringLiteral("OC90")));
            received = simulator.requests().size();
        } else {
            AutoligaSimulator simulator;
            simulator.useTls(certificate, key);
            QVERIFY(simulator.listen());
            QCOMPARE(simulator.baseUrl().scheme(), QStringLiteral("https"));
            QSettings settings(QDir::home().filePath(QStringLiteral("tls.conf")), QSettings::IniFormat);
            KVPortalIDStabilityTracker tracker;
            AutoligaPortalSearchContext origins(settings);
            AutoligaClient client(simulator.baseUrl(), store);
            AutoligaProvider provider(client, tracker, origins);
            outcome = runTask(provider.search(QStringLiteral("OC90"), QString()));
            received = simulator.requests().size();
        }
        // Empty when the task succeeded or failed with another kind of error; the message then
        // shows what came instead.
        const auto error = outcome.errorAs<TransportError>();
        QVERIFY2(error, qPrintable(outcome.errorDescription()));
        // The exact code matters, since a refused connection or a timeout would also be a
        // transport error with no request received.
        QCOMPARE(error->code(), QNetworkReply::SslHandshakeFailedError);
        // Zero requests means the handshake ended the exchange before any HTTP data, and so any
        // login, reached the server.
        QCOMPARE(received, 0);
    }
};

KORVALA_TEST(SecretsTest)
#include "SecretsTest.moc"

/*
 * Drives a supplier search end to end against a simulated Autopiter service, and checks what comes
 * back and which requests were sent. A search looks up the catalog, picks the articles that match
 * the wanted number, asks for their price lists in parallel and merges the lists into offers.
 * Tests of a whole search first set up the simulator's answers, then run the coroutine with
 * runTask and look at its value or error. The simulator, client and credentials belong to one rig
 * that is started and stopped around every test, so no answer or session carries over. The static
 * helpers that choose articles, word the missing-price text and build an offer are also tested
 * directly on hand-made data.
 */
#include "suppliers/autopiter/AutopiterProvider.h"

#include "AutopiterTestRig.h"
#include "model/PartialOffersError.h"
#include "supplier-sim/AutopiterSimulator.h"
#include "suppliers/autopiter/AutopiterError.h"
#include "support/TaskOutcome.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

// Lets QTest carry an optional day count as a data column and QFETCH read it back.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Stands in for the provider's clock, so that updatedAt has a known value to compare with.
constexpr double obtainedAt = 756'000'000.5;

// The number goes through fromLatin1, so it must not hold Cyrillic; rows that need Cyrillic
// numbers build their items directly.
AutopiterCatalogEntry article(qint64 id, const char* number)
{
    return {id, QStringLiteral("KNECHT"), QString::fromLatin1(number), QStringLiteral("Фильтр масляный"), 90};
}

// The price stays text all the way to the answer, which lets a test send values that a number type
// could not hold, such as 1e309.
AutopiterPriceEntry price(const char* uid, const char* salePrice)
{
    AutopiterPriceEntry entry;
    entry.detailUid = QString::fromLatin1(uid);
    entry.salePrice = QString::fromLatin1(salePrice);
    entry.number = QStringLiteral("OC 90");
    entry.catalogName = QStringLiteral("KNECHT");
    return entry;
}

// The result is a value that can still be slowed with delayedBy, which is how tests decide which
// of two lists arrives last.
SimulatedAnswer prices(const QList<AutopiterPriceEntry>& entries)
{
    return SimulatedAnswer::withBody(AutopiterSimulator::priceAnswer(entries));
}

// Six catalog articles that all carry OC90, none a cross of another, with three sellers' offers each: 18
// offers in all.
AutopiterCatalog sixArticles()
{
    // The ids run from 5001 to 5006, and the detail UIDs from D-5001-0 to D-5006-2. All 18 UIDs
    // differ, so the merging of duplicates removes none of them and a smaller count means lost
    // offers.
    QList<AutopiterCatalog::Article> articles;
    QList<AutopiterCatalog::Offer> offers;
    for (int i = 0; i < 6; ++i) {
        const qint64 id = 5001 + i;
        articles.append({id, QStringLiteral("BRAND%1").arg(i), QStringLiteral("OC 90"),
                         QStringLiteral("Фильтр масляный"), 90, 100 + i});
        for (int seller = 0; seller < 3; ++seller)
            offers.append({id, QStringLiteral("D-%1-%2").arg(id).arg(seller), 4100 + seller,
                           QStringLiteral("498.40"), QStringLiteral("5"), 1, 2, QStringLiteral("Москва"),
                           QStringLiteral("98")});
    }
    return {articles, offers};
}

// A search and a cart check at once, over one client: what each found, or its failure.
QCoro::Task<QStringList> searchTwiceAtOnce(AutopiterProvider* provider)
{
    // A QCoro task starts running when it is created, so both searches must be created before the
    // first co_await. Awaiting one before creating the other would run them in turn and they would
    // never compete for the session.
    auto first = provider->search(QStringLiteral("OC90"));
    auto second = provider->search(QStringLiteral("OC90"));
    QStringList outcomes;
    // Tasks can be moved but not copied, so the loop goes over pointers to them.
    for (QCoro::Task<QList<SupplierOffer>>* search : {&first, &second}) {
        // The try block sits inside the loop so that a failure of the first search still lets the
        // second one be awaited and reported.
        try {
            outcomes.append(QString::number((co_await *search).size()));
        } catch (const std::exception& error) {
            // The error text takes the place of the count, so a failed comparison shows why the
            // search failed and not just that it did.
            outcomes.append(describeError(error));
        }
    }
    co_return outcomes;
}

// Keeps the order of the offers, so a comparison checks the merge order as well as the contents.
// An offer reads as "a-1:100".
QStringList keysAndPrices(const QList<SupplierOffer>& offers)
{
    QStringList list;
    for (const SupplierOffer& offer : offers)
        list.append(offer.supplierOfferKey + u':' + offer.price.toString());
    return list;
}

} // namespace

// Qt Test calls init before and cleanup after every test function, once for each data row, so each
// row gets a fresh simulator and provider.
class AutopiterProviderTest : public QObject {
    Q_OBJECT

    AutopiterTestRig m_rig;
    // Built over the rig's client, so it is created after the rig starts and released before the
    // rig stops.
    std::unique_ptr<AutopiterProvider> m_provider;

    // Collects the article ids from the recorded price requests. Being a set, it ignores request
    // order and repeats; a request without an ArticleId adds "?", which makes the comparison fail
    // visibly.
    [[nodiscard]] QSet<QString> pricedArticles() const
    {
        QSet<QString> ids;
        for (const RecordedRequest& request : m_rig.simulator->requests(AutopiterSimulator::getPriceIdAction))
            ids.insert(
                AutopiterSimulator::elementText(request.body, QStringLiteral("ArticleId")).value_or("?"));
        return ids;
    }

    // Two catalog articles carrying the searched number, 11 and 22, each with a price list of its own.
    void serveTwoArticles(const SimulatedAnswer& first, const SimulatedAnswer& second)
    {
        // "OC90" and "OC-90" reduce to the same key, so a search for OC90 prices both articles.
        // The answers must be set before the search starts.
        m_rig.simulator->setAnswer(AutopiterSimulator::findCatalogAction,
                                   SimulatedAnswer::withBody(AutopiterSimulator::catalogAnswer(
                                       {article(11, "OC90"), article(22, "OC-90")})));
        m_rig.simulator->setPriceAnswer(11, first);
        m_rig.simulator->setPriceAnswer(22, second);
    }

private Q_SLOTS:
    // A failed check here makes Qt Test skip the test function, so no test runs without a started
    // rig.
    void init()
    {
        // Time-outs far beyond every answer of these tests: reaching one is a fault.
        QVERIFY(m_rig.start(10s, 20s));
        m_provider = std::make_unique<AutopiterProvider>(*m_rig.client, [] { return obtainedAt; });
    }

    // The provider goes first because it works through the client that the rig owns.
    void cleanup()
    {
        m_provider.reset();
        m_rig.stop();
    }

    void blankArticleAsksNothing()
    {
        // The query holds a space, a newline and a tab, so trimming leaves nothing. The search
        // must succeed with an empty list and send no request of any kind, not even a login.
        const auto outcome = runTask(m_provider->search(QStringLiteral(" \n\t")));
        QVERIFY(outcome.value && outcome.value->isEmpty());
        QVERIFY(m_rig.simulator->requests().isEmpty());
    }

    // Against the demo catalog: "OC90" finds KNECHT and MAHLE "OC 90" and KNECHT "OC 90 OF"; only the first
    // two carry the number. Both price lists hold the whole group of interchangeable filters.
    void pricesTheArticlesThatCarryTheNumber()
    {
        // The padding and the lower case are deliberate: the catalog request below must carry the
        // cleaned form, "OC90".
        const auto outcome = runTask(m_provider->search(QStringLiteral("  oc90\n")));
        QVERIFY2(outcome.value, qPrintable(outcome.errorDescription()));

        const auto catalogRequests = m_rig.simulator->requests(AutopiterSimulator::findCatalogAction);
        QCOMPARE(catalogRequests.size(), 1);
        QCOMPARE(AutopiterSimulator::elementText(catalogRequests[0].body, QStringLiteral("Number")),
                 QStringLiteral("OC90"));
        // Both ids belong to the articles numbered "OC 90". The key of "OC 90 OF" is longer than
        // the searched one, so that article must not be priced.
        QCOMPARE(pricedArticles(), (QSet<QString>{"1003481", "1003482"}));
        // Asking for crosses is what brings in MANN-FILTER and BOSCH offers below, although just
        // the KNECHT and MAHLE articles were priced.
        for (const RecordedRequest& request : m_rig.simulator->requests(AutopiterSimulator::getPriceIdAction))
            QCOMPARE(AutopiterSimulator::elementText(request.body, QStringLiteral("SearchCross")),
                     QStringLiteral("1"));

        QSet<QString> ids;
        QSet<QString> brands;
        for (const SupplierOffer& offer : *outcome.value) {
            ids.insert(offer.id());
            brands.insert(offer.brand);
            QCOMPARE(offer.supplierName, QStringLiteral("Autopiter"));
            QCOMPARE(offer.updatedAt, obtainedAt);
        }
        // Both lists hold the same offers, so the merge has to drop the repeats. A repeat left in
        // would make the list longer than the set of ids.
        QCOMPARE(ids.size(), outcome.value->size());
        QCOMPARE(ids.size(), 6);
        QCOMPARE(brands, (QSet<QString>{"KNECHT", "MAHLE", "MANN-FILTER", "BOSCH"}));
    }

    void choosesArticlesByMatchingKey_data()
    {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("article");
        // Positions in the numbers column, which the test also uses as article ids.
        QTest::addColumn<QList<qint64>>("chosen");
        // Keys are compared whole and not by their beginning: "OC-90 OF" at position 1 starts with
        // OC90 but is left out.
        QTest::addRow("as written and with dashes")
            << QStringList{"OC 90", "OC-90 OF", "oc-90"} << "OC90" << QList<qint64>{0, 2};
        // With no match the whole catalog is taken, so the search still has something to price.
        QTest::addRow("none matches: every article")
            << QStringList{"OC 91", "W 712/75"} << "OC90" << QList<qint64>{0, 1};
        // Choosing does not merge equal numbers; repeated offers are dropped later, by detail UID.
        QTest::addRow("repeated articles are all kept")
            << QStringList{"OC90", "OC90"} << "OC90" << QList<qint64>{0, 1};
        // Once separators are gone, "ВАЗ-2101" equals the entry at position 1. The entry at
        // position 0 merely begins with the same characters and stays out.
        QTest::addRow("letters of any script")
            << QStringList{"ваз 2101-1012005", "ВАЗ2101"} << "ВАЗ-2101" << QList<qint64>{1};
    }
    void choosesArticlesByMatchingKey()
    {
        QFETCH(QStringList, numbers);
        QFETCH(QString, article);
        QFETCH(QList<qint64>, chosen);
        QList<AutopiterCatalogItem> catalog;
        for (qsizetype i = 0; i < numbers.size(); ++i)
            catalog.append({i, QStringLiteral("BRAND"), QString(), numbers[i], std::nullopt});
        QList<qint64> ids;
        // The chosen items must also keep their catalog order, since the ids are compared as a
        // list.
        for (const AutopiterCatalogItem& item : AutopiterProvider::chooseArticles(catalog, article))
            ids.append(item.articleID);
        QCOMPARE(ids, chosen);
    }

    // The price requests run side by side: the slower one's offers come last whatever the catalog order,
    // and of a detail UID in both lists the copy that came first is kept.
    void collectsPriceListsInTheOrderTheyFinish_data()
    {
        QTest::addColumn<bool>("firstSlower");
        QTest::addColumn<QStringList>("offers");
        // The second list arrives first and gives b-1 and dup:222. The first list then adds a-1,
        // and its dup:111 is dropped because that UID is already taken.
        QTest::addRow("first article slower") << true << QStringList{"b-1:200", "dup:222", "a-1:100"};
        QTest::addRow("second article slower") << false << QStringList{"a-1:100", "dup:111", "b-1:200"};
    }
    void collectsPriceListsInTheOrderTheyFinish()
    {
        QFETCH(bool, firstSlower);
        QFETCH(QStringList, offers);
        const SimulatedAnswer first = prices({price("a-1", "100"), price("dup", "111")});
        const SimulatedAnswer second = prices({price("b-1", "200"), price("dup", "222")});
        // Exactly one answer is held back. The 400 ms must be long enough for the other list to
        // arrive first, yet far below the rig's time-outs.
        serveTwoArticles(firstSlower ? first.delayedBy(400ms) : first,
                         firstSlower ? second : second.delayedBy(400ms));
        const auto outcome = runTask(m_provider->search(QStringLiteral("OC90")));
        QVERIFY2(outcome.value, qPrintable(outcome.errorDescription()));
        QCOMPARE(keysAndPrices(*outcome.value), offers);
    }

    void skipsPricesAStoredOfferCannotKeep()
    {
        // Seen as doubles, 1e309 is beyond the largest value, about 1.8e308, and 22222222222222222
        // falls between two neighbours that are 4 apart. The price that is kept has 15 significant
        // digits, which survive a trip through a double.
        const SimulatedAnswer first = prices(
            {price("a-1", "1234567890.12345"), price("huge", "1e309"), price("long", "22222222222222222")});
        serveTwoArticles(first, prices({price("b-1", "200")}));
        // Dropping a price does not count as a failed article: the search returns a plain value
        // and no partial error.
        const auto outcome = runTask(m_provider->search(QStringLiteral("OC90")));
        QVERIFY2(outcome.value, qPrintable(outcome.errorDescription()));
        // The two lists come in the order they finish, which this test leaves to chance.
        QStringList kept = keysAndPrices(*outcome.value);
        // Sorting makes the comparison independent of which list arrived first.
        kept.sort();
        QCOMPARE(kept, (QStringList{"a-1:1234567890.12345", "b-1:200"}));
    }

    // A copy whose price cannot be kept is no copy at all: the same detail from the other list still
    // comes, whichever list arrives first.
    void anUnkeepableCopyLeavesTheDetailToTheOtherList_data()
    {
        QTest::addColumn<bool>("firstSlower");
        QTest::addRow("unkeepable copy first") << false;
        QTest::addRow("unkeepable copy last") << true;
    }
    void anUnkeepableCopyLeavesTheDetailToTheOtherList()
    {
        QFETCH(bool, firstSlower);
        // A UID may be marked as taken only after its price has passed the check. If the 1e309
        // copy claimed "dup" first, the good copy at 222 would be dropped as a repeat and the
        // search would find nothing.
        const SimulatedAnswer first = prices({price("dup", "1e309")});
        const SimulatedAnswer second = prices({price("dup", "222")});
        serveTwoArticles(firstSlower ? first.delayedBy(400ms) : first,
                         firstSlower ? second : second.delayedBy(400ms));
        const auto outcome = runTask(m_provider->search(QStringLiteral("OC90")));
        QVERIFY2(outcome.value, qPrintable(outcome.errorDescription()));
        QCOMPARE(keysAndPrices(*outcome.value), QStringList{"dup:222"});
    }

    // One article's failure loses only its offers, and the search says so while it keeps the others; when
    // every one failed, Autopiter could not answer at all, and that is a failure (the first one), not
    // "nothing found". Each failure leaves a log line.
    void priceFailureLosesOnlyThatArticle_data()
    {
        QTest::addColumn<SimulatedAnswer>("first");
        QTest::addColumn<SimulatedAnswer>("second");
        QTest::addColumn<QStringList>("offers");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("logged");
        const SimulatedAnswer good = prices({price("a-1", "100")});
        // The body is empty, so the expected error text has to come from the HTTP status alone.
        SimulatedAnswer unavailable = SimulatedAnswer::withBody({});
        unavailable.status = 503;
        const QString unavailableText = QStringLiteral("Autopiter вернул HTTP 503.");
        const QString oneOfTwo = QStringLiteral("не получены цены по 1 из 2 артикулов");
        QTest::addRow("one request fails") << good << unavailable << QStringList{"a-1:100"} << oneOfTwo
                                           << QStringList{"ArticleId 22: " + unavailableText};
        // The expected log text stops after the colon because the parser's own message follows it;
        // the checks below therefore look for a part of the line.
        QTest::addRow("one answer unreadable")
            << good << SimulatedAnswer::malformed() << QStringList{"a-1:100"} << oneOfTwo
            << QStringList{"ArticleId 22: Некорректный SOAP-ответ Autopiter: "};
        // The 300 ms delay makes article 11 fail first. That fixes both the error the search
        // reports and the order of the two log lines.
        QTest::addRow("every request fails")
            << unavailable << SimulatedAnswer::malformed().delayedBy(300ms) << QStringList()
            << unavailableText
            << QStringList{"ArticleId 11: " + unavailableText,
                           "ArticleId 22: Некорректный SOAP-ответ Autopiter: "};
    }
    void priceFailureLosesOnlyThatArticle()
    {
        QFETCH(SimulatedAnswer, first);
        QFETCH(SimulatedAnswer, second);
        QFETCH(QStringList, offers);
        QFETCH(QString, failure);
        QFETCH(QStringList, logged);
        // A new directory for every row, so the log holds just the lines of this one search.
        QTemporaryDir data;
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        serveTwoArticles(first, second);
        const auto outcome = runTask(m_provider->search(QStringLiteral("OC90")));
        // Must come before the first check: a failed QCOMPARE returns from the function at once
        // and would leave the variable set for later tests.
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(outcome.errorDescription(), failure);
        const auto partial = outcome.errorAs<PartialOffersError>();
        // A partial error is expected exactly when some offers were found. If nothing was found,
        // the error must be of another type.
        QCOMPARE(partial.has_value(), !offers.isEmpty());
        if (partial) {
            QCOMPARE(keysAndPrices(partial->offers()), offers);
            // The supplier's full error says what the first lost article met.
            const QString firstLost = logged.first().section(QStringLiteral(": "), 1);
            // Cutting "ArticleId 22: " off the expected log text leaves the article's own error.
            // The detail may go on after it, so its beginning is compared.
            QVERIFY2(partial->detail().startsWith(firstLost), qPrintable(partial->detail()));
        }
        QFile log(data.filePath(QStringLiteral("Logs/Korvala/Korvala-PERFORMANCE.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // One line per failed article, no more and no fewer. The equal counts also make the index
        // into logged valid in the loop below.
        QCOMPARE(lines.size(), logged.size());
        // The line starts with a prefix that ends in "]" and is not checked here.
        for (qsizetype i = 0; i < lines.size(); ++i)
            QVERIFY2(lines[i].contains(QStringLiteral("] ⚠️ Autopiter · ") + logged[i]),
                     qPrintable(lines[i]));
    }

    void countsTheArticlesLeftWithoutPrices_data()
    {
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("text");
        QTest::addRow("2 of 6") << 2 << 6 << "не получены цены по 2 из 6 артикулов";
        // The noun follows the second number by Russian rules: 21 ends in 1 and takes the singular
        // form "артикула", while 11 and 111 are exceptions and take "артикулов" like 6.
        QTest::addRow("1 of 21") << 1 << 21 << "не получены цены по 1 из 21 артикула";
        QTest::addRow("3 of 11") << 3 << 11 << "не получены цены по 3 из 11 артикулов";
        QTest::addRow("5 of 111") << 5 << 111 << "не получены цены по 5 из 111 артикулов";
    }
    void countsTheArticlesLeftWithoutPrices()
    {
        QFETCH(int, failed);
        QFETCH(int, chosen);
        QFETCH(QString, text);
        QCOMPARE(AutopiterProvider::missingPricesText(failed, chosen), text);
    }

    // The service keeps one session per account and ends it after every FindCatalog, so the price requests
    // all find it gone at once: one of them logs in, the others wait for that login, and nothing is lost.
    void keepsEveryOfferWhenTheServiceEndsTheSession_data()
    {
        // Held back on every answer, so the two rows make the requests overlap differently around
        // the login.
        QTest::addColumn<int>("latencyMs");
        QTest::addRow("quick service") << 0;
        QTest::addRow("slow service") << 40;
    }
    void keepsEveryOfferWhenTheServiceEndsTheSession()
    {
        QFETCH(int, latencyMs);
        m_rig.simulator->setCatalog(sixArticles());
        m_rig.simulator->setSingleSessionExpiring(true);
        m_rig.simulator->setLatency(std::chrono::milliseconds(latencyMs));
        // The first search starts without a session, the second with the one the first left.
        for (int search = 1; search <= 2; ++search) {
            // Clears the record so that the login limit below applies to one search at a time.
            m_rig.simulator->clearRequests();
            const auto outcome = runTask(m_provider->search(QStringLiteral("OC90")));
            QVERIFY2(outcome.value, qPrintable(outcome.errorDescription()));
            QCOMPARE(outcome.value->size(), 18);
            // One login may come before the catalog lookup and one after it, when the session has
            // ended. If each of the six price requests logged in for itself, the count would go
            // well past two.
            const auto logins = m_rig.simulator->requests(AutopiterSimulator::authorizationAction).size();
            QVERIFY2(logins <= 2, qPrintable(QStringLiteral("search %1: %2 logins").arg(search).arg(logins)));
        }
    }

    // A search and a cart check side by side: each one's login ends the session of the other, yet both find
    // every offer, the catalog lookups included.
    void searchAndCartCheckBothKeepEveryOffer()
    {
        m_rig.simulator->setCatalog(sixArticles());
        m_rig.simulator->setSingleSessionExpiring(true);
        // The delay keeps both searches in progress at the same time, so their logins really
        // interfere.
        m_rig.simulator->setLatency(20ms);
        const auto outcome = runTask(searchTwiceAtOnce(m_provider.get()));
        QVERIFY(outcome.value);
        // The list is in the order the searches were started, and a failed one would show its
        // error text in place of 18.
        QCOMPARE(*outcome.value, (QStringList{"18", "18"}));
        const auto logins = m_rig.simulator->requests(AutopiterSimulator::authorizationAction).size();
        // Twice the limit for a single search: two logins for each of the two.
        QVERIFY2(logins <= 4, qPrintable(QString::number(logins)));
    }

    void catalogStageFailureFailsTheSearch_data()
    {
        // An invalid QVariant means that no credentials are stored, which a plain string could not
        // tell apart from an empty password.
        QTest::addColumn<QVariant>("password");
        QTest::addColumn<SimulatedAnswer>("catalog");
        QTest::addColumn<QString>("failure");
        QTest::addRow("wrong credentials")
            << QVariant("wrong") << SimulatedAnswer() << "Autopiter отклонил авторизацию.";
        QTest::addRow("nothing stored")
            << QVariant() << SimulatedAnswer() << "Не указаны User ID или пароль Autopiter.";
        QTest::addRow("catalog answer not XML")
            << QVariant(AutopiterSimulator::demoPassword) << SimulatedAnswer::malformed()
            << "Некорректный SOAP-ответ Autopiter: ";
    }
    void catalogStageFailureFailsTheSearch()
    {
        QFETCH(QVariant, password);
        QFETCH(SimulatedAnswer, catalog);
        QFETCH(QString, failure);
        // With a password given, just that entry is replaced and the user ID stays as the rig set
        // it. Without one, both entries are removed.
        if (password.isValid()) {
            m_rig.credentials->set(CredentialAccounts::autopiterPassword(), password.toString());
        } else {
            m_rig.credentials->remove(CredentialAccounts::autopiterUserID());
            m_rig.credentials->remove(CredentialAccounts::autopiterPassword());
        }
        m_rig.simulator->setAnswer(AutopiterSimulator::findCatalogAction, catalog);
        const auto outcome = runTask(m_provider->search(QStringLiteral("OC90")));
        // The type matters as well as the text: a failure before any price request is Autopiter's
        // own error and not a partial result.
        QVERIFY(outcome.errorAs<AutopiterError>());
        QVERIFY2(outcome.errorDescription().startsWith(failure), qPrintable(outcome.errorDescription()));
        // No article was chosen, so no price list may have been asked for.
        QVERIFY(m_rig.simulator->requests(AutopiterSimulator::getPriceIdAction).isEmpty());
    }

    // An empty catalog is a successful search with no offers, unlike the case where all price
    // requests fail. The rule that falls back to every article changes nothing here, since there
    // are none.
    void emptyCatalogFindsNothing()
    {
        const auto outcome = runTask(m_provider->search(QStringLiteral("NO-SUCH-PART")));
        QVERIFY2(outcome.value, qPrintable(outcome.errorDescription()));
        QVERIFY(outcome.value->isEmpty());
        QCOMPARE(m_rig.simulator->requests(AutopiterSimulator::findCatalogAction).size(), 1);
        QVERIFY(m_rig.simulator->requests(AutopiterSimulator::getPriceIdAction).isEmpty());
    }

    void makesOfferFromEveryField()
    {
        AutopiterPriceItem item;
        item.detailUID = QStringLiteral("8F3A21C7-1003481-01");
        item.sellerID = 4102;
        item.number = QStringLiteral("OC 90");
        item.shortNumber = QStringLiteral("OC90");
        item.catalogName = QStringLiteral("KNECHT");
        item.name = QStringLiteral("Фильтр масляный");
        item.availableQuantity = 12;
        item.minimumQuantity = 2;
        // fromString returns an optional; dereferencing it is fine for a literal that is known to
        // parse.
        item.salePrice = *Decimal::fromString(u"498.40");
        item.daysSupply = 3;
        item.deliveryDate = 756'100'000;
        item.region = QStringLiteral("Челябинск");
        item.successfulOrdersPercent = *Decimal::fromString(u"97.5");
        item.currency = QStringLiteral("RUB");

        SupplierOffer expected;
        expected.supplierID = QStringLiteral("autopiter");
        expected.supplierName = QStringLiteral("Autopiter");
        expected.supplierOfferKey = QStringLiteral("8F3A21C7-1003481-01");
        expected.brand = QStringLiteral("KNECHT");
        // Taken from number, with its space, and not from shortNumber.
        expected.article = QStringLiteral("OC 90");
        expected.name = QStringLiteral("Фильтр масляный");
        // Written without the trailing zero on purpose: 498.40 and 498.4 must compare as the same
        // decimal.
        expected.price = *Decimal::fromString(u"498.4");
        expected.currency = QStringLiteral("RUB");
        expected.availableQuantity = 12;
        expected.minimumQuantity = 2;
        expected.warehouse = QStringLiteral("Челябинск");
        expected.deliveryDescription = QStringLiteral("3 дн.");
        expected.deliveryDate = 756'100'000;
        // The service reports the share of successful orders and the offer keeps the share of
        // failed ones: 100 - 97.5 = 2.5.
        expected.rejectRate = *Decimal::fromString(u"2.5");
        expected.updatedAt = obtainedAt;
        QCOMPARE(AutopiterProvider::makeOffer(item, obtainedAt), expected);
    }

    // Autopiter's "RUR" and AutoEuro's "руб." are one currency in the cart's totals and checks.
    void makesOfferWithOneRoubleCode_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("currency");
        QTest::addRow("RUR") << QStringLiteral("RUR") << QStringLiteral("RUB");
        // The spaces around the text check that it is trimmed before it is compared with the known
        // spellings of the rouble.
        QTest::addRow("руб.") << QStringLiteral(" руб. ") << QStringLiteral("RUB");
        // A code that is not one of the rouble spellings passes through unchanged.
        QTest::addRow("another currency") << QStringLiteral("EUR") << QStringLiteral("EUR");
    }

    void makesOfferWithOneRoubleCode()
    {
        QFETCH(QString, given);
        QFETCH(QString, currency);
        AutopiterPriceItem item;
        item.detailUID = QStringLiteral("1");
        item.salePrice = Decimal::fromInteger(10);
        item.currency = given;
        QCOMPARE(AutopiterProvider::makeOffer(item, obtainedAt).currency, currency);
    }

    void makesDeliveryAndRejectRate_data()
    {
        // QTest wants the exact column type in every row, so the rows below spell out
        // std::optional<qint64> instead of giving a bare number.
        QTest::addColumn<std::optional<qint64>>("days");
        QTest::addColumn<QString>("successPercent"); // empty: absent
        QTest::addColumn<QString>("delivery");       // empty: absent
        QTest::addColumn<QString>("rejectRate");     // empty: absent
        QTest::addRow("no days, no share") << std::optional<qint64>() << ""
                                           << ""
                                           << "";
        // Zero is a value and not an absence: zero days still give a text, and a share of 100
        // gives a reject rate of 0.
        QTest::addRow("zero days, all orders delivered") << std::optional<qint64>(0) << "100"
                                                         << "0 дн."
                                                         << "0";
        QTest::addRow("none delivered") << std::optional<qint64>(12) << "0"
                                        << "12 дн."
                                        << "100";
        // 100 - 99.99 must give exactly 0.01. In doubles the difference would be slightly off and
        // print with a long tail of digits.
        QTest::addRow("a fraction, exactly") << std::optional<qint64>(1) << "99.99"
                                             << "1 дн."
                                             << "0.01";
        // Shares outside 0 to 100 give no reject rate, while the delivery text is still made.
        // Plain subtraction would turn 120 into -20 and, in the next row, -5 into 105.
        QTest::addRow("share above 100") << std::optional<qint64>(2) << "120"
                                         << "2 дн."
                                         << "";
        QTest::addRow("negative share") << std::optional<qint64>(2) << "-5"
                                        << "2 дн."
                                        << "";
    }
    void makesDeliveryAndRejectRate()
    {
        QFETCH(std::optional<qint64>, days);
        QFETCH(QString, successPercent);
        QFETCH(QString, delivery);
        QFETCH(QString, rejectRate);
        AutopiterPriceItem item;
        item.detailUID = QStringLiteral("x");
        item.daysSupply = days;
        // An empty column leaves the field unset, which is how a row says that the service gave no
        // share.
        if (!successPercent.isEmpty())
            item.successfulOrdersPercent = Decimal::fromString(successPercent);
        const SupplierOffer offer = AutopiterProvider::makeOffer(item, obtainedAt);
        QCOMPARE(offer.deliveryDescription.value_or(QString()), delivery);
        // Needed besides the text check, because value_or turns an absent text and an empty one
        // into the same string.
        QCOMPARE(offer.deliveryDescription.has_value(), !delivery.isEmpty());
        // An absent rate reads as an empty string and a zero rate as "0", so the two cannot be
        // confused.
        QCOMPARE(offer.rejectRate ? offer.rejectRate->toString() : QString(), rejectRate);
    }
};

// The .moc include that follows is required because the Q_OBJECT class is defined in a .cpp file;
// without it the class would have no meta-object, through which Qt Test finds the slots.
KORVALA_TEST(AutopiterProviderTest)
#include "AutopiterProviderTest.moc"

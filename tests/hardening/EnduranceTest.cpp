#include "HardeningRig.h"
#include "model/PerformanceLog.h"
#include "suppliers/SupplierPreferences.h"
#include "support/InMemoryCredentialStore.h"
#include "support/TaskOutcome.h"
#include "support/TestRegistry.h"
#include "ui/ContentView.h"
#include "ui/SearchField.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTest>

namespace {

// What one search of the run meets.
enum class Turn { succeeds, suppliersFail, screenClosedMidSearch, secondSearchReplacesIt };

Turn turnOf(int search)
{
    switch (search % 10) {
    case 3:
    case 7:
        return Turn::suppliersFail;
    case 5:
        return Turn::screenClosedMidSearch;
    case 9:
        return Turn::secondSearchReplacesIt;
    default:
        return Turn::succeeds;
    }
}

void setFailing(SupplierRig& rig, bool failing)
{
    const SimulatedAnswer answer = failing ? SimulatedAnswer::httpStatus(500) : SimulatedAnswer();
    rig.autoEuro.setAnswer(AutoEuroSimulator::brandsEndpoint, answer);
    rig.autopiter.setAnswer(AutopiterSimulator::findCatalogAction,
                            failing ? SimulatedAnswer::malformed() : SimulatedAnswer());
    rig.portal.setAnswer(AutoligaSimulator::loginEndpoint,
                         failing ? SimulatedAnswer::httpStatus(401) : SimulatedAnswer());
}

void dropDeferredDeletes()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Before a census: the global pool's threads come and go with the machine's load (it starts another when
// a worker is late and lets them expire after 30 s), so it is emptied first and counts none. Waiting
// for it ends and removes its threads; no work of ours is queued there between searches.
void settleGlobalPool()
{
    QThreadPool::globalInstance()->waitForDone();
}

bool isLeftover(const QString& className)
{
    return className == QLatin1String("HttpExchange") || className.startsWith(QLatin1String("QNetworkReply"));
}

int leftovers(const QHash<QString, int>& census)
{
    int count = 0;
    for (auto it = census.cbegin(); it != census.cend(); ++it)
        count += isLeftover(it.key()) ? it.value() : 0;
    return count;
}

QByteArray logLines(int first, int count, int width)
{
    QByteArray lines;
    for (int i = first; i < first + count; ++i)
        lines += "[12:00:00.000] line " + QByteArray::number(i).rightJustified(width, '0') + '\n';
    return lines;
}

} // namespace

// Many searches in one process through one screen, as a long session of the app makes them, with
// failures, a screen closed mid-search and a search that replaces a running one: each search ends or is
// given up, and none leaves a reply, an exchange, a session or a timer behind. Memory over the same run:
// korvala-endurance-bench.
class EnduranceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { LiveObjects::install(); }

    void runsTwoHundredSearchesWithoutLeftovers()
    {
        QSettings settings(QDir::home().filePath(QStringLiteral("endurance/Korvala.conf")),
                           QSettings::IniFormat);
        SupplierPreferences preferences(settings);
        for (const SupplierTableEntry& supplier : SupplierTable::all())
            (void)preferences.setEnabled(supplier.kind, true);
        InMemoryCredentialStore store;
        SupplierRig rig(store, settings,
                        QDir::home().filePath(QStringLiteral("endurance/autopiter.cookies")));
        QVERIFY(rig.listen());
        // Some latency, so that a search takes a few rounds of it and a screen can close while the
        // suppliers still answer.
        rig.autoEuro.setLatency(std::chrono::milliseconds(5));
        rig.autopiter.setLatency(std::chrono::milliseconds(5));
        rig.portal.setLatency(std::chrono::milliseconds(5));
        QVERIFY(!runTask(rig.storeDemoCredentials()).failed());

        auto view = std::make_unique<ContentView>(preferences, rig.searchCalls());
        QHash<QString, int> baseline;
        int finishedWithOffers = 0;
        int finishedWithErrors = 0;
        int closed = 0;
        int closedMidSearch = 0;
        int replaced = 0;
        QRandomGenerator random(20240614);
        for (int search = 1; search <= 200; ++search) {
            const Turn turn = turnOf(search);
            setFailing(rig, turn == Turn::suppliersFail);
            QSignalSpy finished(view->search(), &SearchViewModel::searchFinished);
            view->field()->setQuery(search % 2 == 0 ? QStringLiteral("OC90") : QStringLiteral("W712/75"));
            view->field()->runSearch();
            if (search == 1) // the count sees a search's exchanges, so a count of none below means none
                QTRY_VERIFY(LiveObjects::census().value(QStringLiteral("HttpExchange")) > 0);
            if (turn == Turn::secondSearchReplacesIt) {
                QTRY_VERIFY(view->search()->isLoading());
                view->field()->setQuery(QStringLiteral("LX1566"));
                view->field()->runSearch();
                QCOMPARE(view->search()->article(), QStringLiteral("LX1566"));
                ++replaced;
            }
            if (turn == Turn::screenClosedMidSearch) {
                // Mostly between the first request and the last answer (a search waits for several
                // rounds of the latency); a loaded machine may close some screens after their search.
                QTest::qWait(int(random.bounded(0, 10)));
                closedMidSearch += view->search()->isLoading() ? 1 : 0;
                view = std::make_unique<ContentView>(preferences, rig.searchCalls());
                ++closed;
            } else {
                QVERIFY2(finished.wait(30000), qPrintable(QString::number(search)));
                if (turn == Turn::secondSearchReplacesIt) // the first one's end is never published
                    QCOMPARE(view->search()->article(), QStringLiteral("LX1566"));
                QVERIFY(!view->search()->isLoading());
                QVERIFY(view->search()->searchDurationDisplay().has_value());
                if (turn == Turn::suppliersFail) {
                    QVERIFY(view->search()->offers().isEmpty());
                    QCOMPARE(view->search()->errorMessage().value_or(QString()).count(u'\n'), 2);
                    ++finishedWithErrors;
                } else {
                    QVERIFY2(!view->search()->offers().isEmpty(),
                             qPrintable(view->search()->statusMessage().value_or(QString())));
                    QVERIFY(!view->search()->errorMessage());
                    ++finishedWithOffers;
                }
            }
            if (search == 20) {
                QTRY_COMPARE(leftovers(LiveObjects::census()), 0);
                dropDeferredDeletes();
                settleGlobalPool();
                baseline = LiveObjects::census();
            }
        }
        QCOMPARE(closed, 20);
        QVERIFY(closedMidSearch > 0);
        QCOMPARE(replaced, 20);
        QCOMPARE(finishedWithErrors, 40);
        QCOMPARE(finishedWithOffers, 140);

        // The searches of closed screens run to their end by themselves; then nothing of any search is
        // left, and the objects alive are those alive after the twentieth.
        QTRY_COMPARE_WITH_TIMEOUT(leftovers(LiveObjects::census()), 0, 30000);
        dropDeferredDeletes();
        settleGlobalPool();
        QHash<QString, int> after = LiveObjects::census();
        // Kept-alive connections, on the clients' side (Qt keeps up to six per origin) and on the in-process
        // simulators' side, come and go with the servers' timing: their number may differ from the
        // twentieth search's, but not beyond the pools' size.
        constexpr int origins = 3;
        constexpr int connectionsPerOrigin = 6;
        QVERIFY(after.value(QStringLiteral("QTcpSocket")) <= 2 * origins * connectionsPerOrigin);
        // Besides the global pool, two pools of one thread each live on (the screen's saved-search file
        // work and the portal origins' writer); each thread is there or has expired, by the timing.
        constexpr int privatePoolThreads = 2;
        QVERIFY2(after.value(QStringLiteral("QThreadPoolThread")) <= privatePoolThreads,
                 qPrintable(QString::number(after.value(QStringLiteral("QThreadPoolThread")))));
        for (const char* pooled : {"QTcpSocket", "QNativeSocketEngine", "QSocketNotifier", "QThreadPoolThread"}) {
            baseline.remove(QString::fromLatin1(pooled));
            after.remove(QString::fromLatin1(pooled));
        }
        QVERIFY2(LiveObjects::growth(baseline, after).isEmpty(),
                 qPrintable(LiveObjects::growth(baseline, after)));
        QCOMPARE(after.value(QStringLiteral("HttpExchange")), 0);
    }

    // The log cuts itself to its newest half, at a line boundary, once a write takes it past the limit.
    void performanceLogKeepsItsNewestHalf()
    {
        const QString path = PerformanceLog::filePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        const int lineBytes = int(logLines(0, 1, 8).size());
        // Two lines short of the limit, so that the next append stays below it.
        const int linesToLimit = int(PerformanceLog::trimThresholdBytes / lineBytes) - 2;
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(file.write(logLines(0, linesToLimit, 8)) > 0);
        }
        QVERIFY(QFileInfo(path).size() <= PerformanceLog::trimThresholdBytes);
        PerformanceLog::append(QStringLiteral("below the limit"));
        QCOMPARE(QFileInfo(path).size(), qint64(linesToLimit + 1) * lineBytes + 2); // nothing cut

        // Appends until one crosses the limit; the next file is the newest half at most.
        qint64 before = QFileInfo(path).size();
        int appended = 0;
        while (QFileInfo(path).size() >= before) {
            before = QFileInfo(path).size();
            PerformanceLog::append(QStringLiteral("newest ") + QString::number(++appended));
            QVERIFY(appended < 100);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray kept = file.readAll();
        QVERIFY(kept.size() <= PerformanceLog::keptBytesAfterTrim);
        QVERIFY(kept.size() > PerformanceLog::keptBytesAfterTrim - 2 * lineBytes);
        QVERIFY(kept.startsWith("[12:00:00.000] line "));
        QVERIFY(kept.endsWith(" newest " + QByteArray::number(appended) + '\n'));
        // Whole lines, none missing between the first kept and the newest.
        const QList<QByteArray> lines = kept.chopped(1).split('\n');
        const int first = lines.constFirst().mid(20).toInt();
        for (int i = 0; first + i < linesToLimit; ++i)
            QCOMPARE(lines[i], logLines(first + i, 1, 8).chopped(1));
        QVERIFY(lines[linesToLimit - first].endsWith("] below the limit"));
        for (int i = 1; i <= appended; ++i)
            QVERIFY(lines[linesToLimit - first + i].endsWith("] newest " + QByteArray::number(i)));
        QCOMPARE(lines.size(), linesToLimit - first + 1 + appended);

        // Nothing goes until the limit is passed again.
        PerformanceLog::append(QStringLiteral("after the cut"));
        QCOMPARE(QFileInfo(path).size(),
                 kept.size() + qint64(QByteArray("[00:00:00.000] after the cut\n").size()));
        QVERIFY(QFile::remove(path));
    }
};

KORVALA_TEST(EnduranceTest)
#include "EnduranceTest.moc"

// The AutoEuro simulator answers as the live service does, and in the documented shapes when asked: the
// client, the demo, the fault matrix and the benchmarks all read what it writes, so a date counted at the
// wrong point or a failure in the wrong shape would mislead every one of them at once.
#include "supplier-sim/AutoEuroSimulator.h"

#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <utility>

namespace {

using Shape = AutoEuroCatalog::Shape;
using Failure = AutoEuroSimulator::ServiceFailure;

// The Moscow point's key, written out here, while Chelyabinsk's comes from AutoEuroCatalog. The
// simulator has to know this exact text, because the Moscow row expects real terms back for it.
const QString moscowKey = QStringLiteral("Zk7Qm2+Lx9/MSK01");

// What came back from one request. Status 0 with an empty body means no answer in time, so a
// caller's check on the status or the items fails instead of reading stale data.
struct Answer {
    int status = 0;
    QJsonObject body;
};

} // namespace

// QTest::addColumn and QFETCH pass Shape through Qt's meta-type system, which needs this
// declaration. The macro specialises a Qt template, so it has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Shape)
Q_DECLARE_METATYPE(Failure)

class AutoEuroSimulatorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AutoEuroSimulator> m_simulator;
    // One manager serves the whole class while init() replaces the simulator. get() asks
    // m_simulator for its address at each call, so no address of an earlier simulator is kept.
    QNetworkAccessManager m_network;

    // The query's values are percent-encoded here: delivery keys hold '+', which a query would read as a
    // space.
    Answer get(const QString& endpoint, const QList<std::pair<QString, QString>>& query = {},
               const QString& key = AutoEuroSimulator::demoKey)
    {
        QUrl url = m_simulator->baseUrl().resolved(QUrl(endpoint));
        QStringList items;
        for (const auto& [name, value] : query)
            items.append(name + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value)));
        // QUrl keeps an encoded %2B as it is, so a '+' in a delivery key reaches the simulator as
        // '+'. With no query items the joined text is empty.
        url.setQuery(items.join(u'&'));
        QNetworkRequest request(url);
        request.setRawHeader("key", key.toUtf8());
        std::unique_ptr<QNetworkReply> reply(m_network.get(request));
        // The spy is connected before the event loop runs again, so the finished signal cannot be
        // missed. It is declared after the reply and therefore destroyed before it.
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!finished.wait(5000))
            return {};
        // A 401 is read like any other answer: Qt reports it as a network error, but its status
        // and body are still there. A body that is not a JSON object gives an empty object.
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                QJsonDocument::fromJson(reply->readAll()).object()};
    }

    // Asks for the offers that most tests here look at and returns the DATA array. A failed
    // request or an answer without DATA gives an empty array, so callers check the size before
    // they index into it.
    QJsonArray knechtItems(const QString& deliveryKey)
    {
        const QList<std::pair<QString, QString>> query{{QStringLiteral("brand"), QStringLiteral("KNECHT")},
                                                       {QStringLiteral("code"), QStringLiteral("OC90")},
                                                       {QStringLiteral("delivery_key"), deliveryKey},
                                                       {QStringLiteral("with_crosses"), QStringLiteral("1")}};
        return get(AutoEuroSimulator::itemsEndpoint, query).body.value(QLatin1String("DATA")).toArray();
    }

private Q_SLOTS:
    // QtTest runs this before each test function and before each data row. The shape, start time
    // or canned answer that one row sets is gone when the next begins.
    void init()
    {
        m_simulator = std::make_unique<AutoEuroSimulator>();
        QVERIFY(m_simulator->listen());
    }

    void cleanup() { m_simulator.reset(); }

    // KNECHT OC90's first offer is one day away, its second three; a term is written at the point asked
    // about, so one instant is another day in Chelyabinsk (UTC+5) than in Moscow (UTC+3).
    void realTermsAreDateTimesAtThePointAsked_data()
    {
        QTest::addColumn<QDateTime>("startedAt");
        QTest::addColumn<QString>("deliveryKey");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // 20:30 UTC is 01:30 on the 5th in Chelyabinsk and 23:30 on the 4th in Moscow. One day on
        // from there is the 6th for the first and the 5th for the second.
        const QDateTime evening(QDate(2026, 1, 4), QTime(20, 30), Qt::UTC);
        QTest::addRow("Chelyabinsk, already the 5th there")
            << evening << AutoEuroCatalog::chelyabinskKey << "2026-01-06 18:00"
            << "2026-01-08 18:00";
        QTest::addRow("Moscow, still the 4th there") << evening << moscowKey << "2026-01-05 18:00"
                                                     << "2026-01-07 18:00";
        // 19:00 UTC is exactly midnight in Chelyabinsk, so the local day is already 1 January
        // 2027. The terms of one and three days then fall on the 2nd and the 4th.
        QTest::addRow("Chelyabinsk, across the year's end")
            << QDateTime(QDate(2026, 12, 31), QTime(19, 0), Qt::UTC) << AutoEuroCatalog::chelyabinskKey
            << "2027-01-02 18:00"
            << "2027-01-04 18:00";
    }
    void realTermsAreDateTimesAtThePointAsked()
    {
        QFETCH(QDateTime, startedAt);
        QFETCH(QString, deliveryKey);
        QFETCH(QString, first);
        QFETCH(QString, second);
        // Fixes the instant the terms are counted from. It has to come before the request, or the
        // dates would not be the ones in the row.
        m_simulator->setStartedAt(startedAt);

        const QJsonArray items = knechtItems(deliveryKey);
        QVERIFY(items.size() >= 2);
        QCOMPARE(items[0][QLatin1String("delivery_time")].toString(), first);
        QCOMPARE(items[1][QLatin1String("delivery_time")].toString(), second);
        // The second offer has no spread: its latest time is the same as its delivery time.
        QCOMPARE(items[1][QLatin1String("delivery_time_max")].toString(), second);
    }

    void realItemsCarryEveryFieldInTheServicesForms()
    {
        const QJsonArray items = knechtItems(AutoEuroCatalog::chelyabinskKey);
        QVERIFY(!items.isEmpty());
        // The first item's keys are the pattern for the others. QJsonObject returns keys sorted,
        // so the comparison does not depend on the order in which the fields were written.
        const QStringList fields = items[0].toObject().keys();
        bool sawCross = false;
        for (const QJsonValue value : items) {
            const QJsonObject item = value.toObject();
            QCOMPARE(item.keys(), fields);
            QCOMPARE(item[QLatin1String("currency")].toString(), QStringLiteral("руб."));
            const QJsonValue price = item[QLatin1String("price")];
            // The price has to be text with two digits after the point: "512.40" leaves "40" and
            // passes, while "512.4" leaves "4" and "512" leaves nothing.
            QVERIFY2(price.isString() && price.toString().section(u'.', 1).size() == 2,
                     qPrintable(price.toString()));
            QVERIFY(item[QLatin1String("return")].isString());
            QVERIFY(item[QLatin1String("rejects")].isDouble() || item[QLatin1String("rejects")].isNull());
            // Collected over all items, since the offers of the article itself may carry "0". The
            // answer passes when at least one item holds something else.
            sawCross |= item[QLatin1String("cross")] != QJsonValue(QStringLiteral("0"));
        }
        QVERIFY(sawCross);
        // The loop above proves only that the items agree with each other. A field missing from
        // all of them would pass there, so the names are checked here.
        for (const char* field : {"offer_key", "price", "packing", "cross", "delivery_time",
                                  "delivery_time_max", "order_before", "rejects", "warehouse_name", "amount"})
            QVERIFY2(fields.contains(QLatin1String(field)), field);

        const QJsonArray points =
            get(AutoEuroSimulator::deliveriesEndpoint).body.value(QLatin1String("DATA")).toArray();
        QStringList shifts;
        // A shift sent as a number would turn into the marker text and show up in the comparison
        // below, where a plain toString() would give an empty string.
        for (const QJsonValue point : points)
            shifts.append(point[QLatin1String("time_shift_msk")].toString(QStringLiteral("(not a string)")));
        QCOMPARE(shifts, QStringList({"0", "0", "2", "2"}));
    }

    void documentedShapesKeepDayCountsNumbersAndRub()
    {
        m_simulator->setShape(Shape::documented);
        const QJsonArray items = knechtItems(AutoEuroCatalog::chelyabinskKey);
        QVERIFY(!items.isEmpty());
        QCOMPARE(items[0][QLatin1String("delivery_time")].toString(), QStringLiteral("1 дн."));
        QCOMPARE(items[0][QLatin1String("price")].toDouble(), 512.4);
        QCOMPARE(items[0][QLatin1String("currency")].toString(), QStringLiteral("RUB"));
        QCOMPARE(items[0][QLatin1String("order_before")].toString(), QStringLiteral("14:30"));
        const QJsonArray points =
            get(AutoEuroSimulator::deliveriesEndpoint).body.value(QLatin1String("DATA")).toArray();
        // The documented shape lists three points and signs the shift, "+2"; the real one lists
        // four and writes "2". Comparing QJsonValues also checks that the shift is a string.
        QCOMPARE(points.size(), 3);
        QCOMPARE(points[1][QLatin1String("time_shift_msk")], QJsonValue(QStringLiteral("+2")));
    }

    // A wrong key at every endpoint, an unknown point and a request limit, in the shape the simulator is in.
    void statesFailuresInItsShape_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<QString>("failure"); // "key", "limit" or "point"
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("code"); // 0: no ERROR, the documented client_state instead
        QTest::addColumn<QString>("message");
        // Only the wrong key shows in the HTTP status. The request limit and the unknown point
        // come with status 200, and the real shape tells them apart by the code in ERROR.
        QTest::addRow("real, wrong key")
            << Shape::real << "key" << 401 << 401 << AutoEuroSimulator::wrongKeyMessage;
        QTest::addRow("real, request limit")
            << Shape::real << "limit" << 200 << 429 << AutoEuroSimulator::requestLimitMessage;
        QTest::addRow("real, unknown point")
            << Shape::real << "point" << 200 << 404 << AutoEuroSimulator::unknownDeliveryMessage;
        QTest::addRow("documented, wrong key") << Shape::documented << "key" << 401 << 0
                                               << QStringLiteral("Неверный или отсутствующий API-ключ");
        QTest::addRow("documented, request limit")
            << Shape::documented << "limit" << 200 << 0 << AutoEuroSimulator::requestLimitMessage;
    }
    void statesFailuresInItsShape()
    {
        QFETCH(Shape, shape);
        QFETCH(QString, failure);
        QFETCH(int, status);
        QFETCH(int, code);
        QFETCH(QString, message);
        m_simulator->setShape(shape);

        QList<Answer> answers;
        if (failure == QLatin1String("key")) {
            // The requests carry no query items at all, so the key has to be judged before missing
            // parameters are.
            for (const QString& endpoint :
                 {AutoEuroSimulator::deliveriesEndpoint, AutoEuroSimulator::brandsEndpoint,
                  AutoEuroSimulator::itemsEndpoint})
                answers.append(get(endpoint, {}, QStringLiteral("not-the-key")));
        } else if (failure == QLatin1String("limit")) {
            // The limit is not reached by sending many requests: the brands endpoint is handed the
            // failure as its answer. The failure is built after setShape(), so it can follow the
            // row's shape.
            m_simulator->setAnswer(AutoEuroSimulator::brandsEndpoint,
                                   m_simulator->failureAnswer(Failure::requestLimit));
            answers.append(
                get(AutoEuroSimulator::brandsEndpoint, {{QStringLiteral("code"), QStringLiteral("OC90")}}));
        } else {
            // One more letter turns the known Moscow key into one that belongs to no point, while
            // the brand and the article stay valid.
            answers.append(
                get(AutoEuroSimulator::itemsEndpoint, {{QStringLiteral("brand"), QStringLiteral("KNECHT")},
                                                       {QStringLiteral("code"), QStringLiteral("OC90")},
                                                       {QStringLiteral("delivery_key"), moscowKey + u'X'}}));
        }
        for (const Answer& answer : std::as_const(answers)) {
            QCOMPARE(answer.status, status);
            QVERIFY(answer.body.contains(QLatin1String("META")));
            QVERIFY(answer.body.value(QLatin1String("DATA")).toArray().isEmpty());
            const QJsonObject error = answer.body.value(QLatin1String("ERROR")).toObject();
            // The documented shape has no ERROR member. The message then stands in META's
            // client_state, and the row's code of 0 selects that check.
            if (code == 0) {
                QVERIFY(!answer.body.contains(QLatin1String("ERROR")));
                QCOMPARE(answer.body[QLatin1String("META")][QLatin1String("client_state")].toString(),
                         message);
            } else {
                QCOMPARE(error.value(QLatin1String("code")).toInt(), code);
                QCOMPARE(error.value(QLatin1String("message")).toString(), message);
            }
        }
    }
};

KORVALA_TEST(AutoEuroSimulatorTest)

#include "AutoEuroSimulatorTest.moc"

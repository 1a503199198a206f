/*
 * Runs supplier readers twice over the same body, once through readOffThread and once directly on
 * the test's thread, and requires both runs to end alike. Each run is reduced to a Reading, so a
 * success and a failure are compared by the same fields. The direct run is the reference, and the
 * readsRecords column then checks that the reference itself read or threw as the row intends. A
 * captured thread pointer shows that the wrapped reader ran on another thread.
 */
#include "suppliers/ReadOffThread.h"

#include "suppliers/autoeuro/AutoEuroReader.h"
#include "suppliers/autoliga/AutoligaReader.h"
#include "suppliers/autopiter/AutopiterError.h"
#include "support/TaskOutcome.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>
#include <typeinfo>

namespace {

// What a reader made of an answer, comparable across threads: its records' keys, or the exact type and
// text of what it threw.
struct Reading {
    QStringList keys;
    QString thrownType;
    QString thrownText;

    friend bool operator==(const Reading&, const Reading&) = default;
};

// The pointer must not be null, as std::rethrow_exception requires. Catching by reference keeps
// the dynamic type, so typeid names the derived class, and an exception sliced to its base between
// threads would show as another name.
Reading readingOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return {{}, QString::fromLatin1(typeid(error).name()), describeError(error)};
    } catch (const int code) {
        return {{}, QStringLiteral("int"), QString::number(code)};
    }
}

// The readers of the three suppliers, by name, each reduced to the keys of what it read.
QStringList readKeys(const QString& reader, const QByteArray& body)
{
    QStringList keys;
    if (reader == QLatin1String("portal")) {
        for (const AutoligaPortalRow& row : AutoligaReader::readAnswer(body).rows)
            keys.append(row.selectionID);
    } else if (reader == QLatin1String("autoeuro")) {
        // An envelope without data gives no keys, while an offer without a key still adds an empty
        // string, so the list keeps one entry per offer.
        for (const AutoEuroOffer& offer :
             AutoEuroReader::parseEnvelope<AutoEuroOffer>(body).data.value_or(QList<AutoEuroOffer>()))
            keys.append(offer.offerKey.value_or(QString()));
    } else if (reader == QLatin1String("autopiter")) {
        // The client's own refusal of an answer it cannot use.
        throw AutopiterError::invalidSOAPResponse(QString::fromUtf8(body));
    } else {
        // Not even a std::exception: it must come back as thrown, not as Qt's stand-in for it.
        throw 7;
    }
    return keys;
}

Reading readHere(const QString& reader, const QByteArray& body)
{
    try {
        return {readKeys(reader, body), {}, {}};
    } catch (...) {
        return readingOf(std::current_exception());
    }
}

} // namespace

class ReadOffThreadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void givesWhatTheReaderGivesOnItsOwnThread_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("body");

        // True where at least one key is read and nothing is thrown, false where the reader
        // throws. An answer that reads as no records fits neither value.
        QTest::addColumn<bool>("readsRecords");

        QFile portalAnswer(QDir::cleanPath(
            QStringLiteral(KORVALA_TEST_FIXTURES "/../autoliga/fixtures/search-answer.json")));
        QVERIFY(portalAnswer.open(QIODevice::ReadOnly));
        QTest::addRow("portal offers") << QStringLiteral("portal") << portalAnswer.readAll() << true;
        QTest::addRow("portal answer that is not JSON")
            << QStringLiteral("portal") << QByteArray("{\"data\":") << false;
        QTest::addRow("portal answer of another shape")
            << QStringLiteral("portal") << QByteArray("[1]") << false;
        QTest::addRow("autoeuro offers")
            << QStringLiteral("autoeuro")
            << QByteArray(R"({"DATA":[{"offer_key":"k1","price":1},{"offer_key":"k2","price":2}]})") << true;
        QTest::addRow("autoeuro DATA of the wrong type")
            << QStringLiteral("autoeuro") << QByteArray(R"({"DATA":{"offer_key":5}})") << false;
        QTest::addRow("autopiter refusal")
            << QStringLiteral("autopiter") << QByteArray("GetPriceId") << false;
        QTest::addRow("not a std::exception") << QStringLiteral("other") << QByteArray() << false;
    }
    void givesWhatTheReaderGivesOnItsOwnThread()
    {
        QFETCH(QString, reader);
        QFETCH(QByteArray, body);
        QFETCH(bool, readsRecords);

        // Set by reference from inside the reader, so it must stay in scope until runTask has
        // returned. It stays null if the reader is never called.
        QThread* readOn = nullptr;
        const auto read = [reader, &readOn](QByteArray answer) {
            readOn = QThread::currentThread();
            return readKeys(reader, answer);
        };
        const TaskOutcome<QStringList> outcome = runTask(readOffThread(read, body));
        const Reading offThread =
            outcome.failed() ? readingOf(outcome.error) : Reading{*outcome.value, {}, {}};

        const Reading here = readHere(reader, body);
        QCOMPARE(offThread.thrownType, here.thrownType);
        QCOMPARE(offThread.thrownText, here.thrownText);
        QCOMPARE(offThread.keys, here.keys);
        // These two keep the test from passing because both runs are equally wrong. For the
        // autoeuro offers the keys are k1 and k2 and no type was thrown, so both sides are true.
        QCOMPARE(!here.keys.isEmpty(), readsRecords);
        QCOMPARE(here.thrownType.isEmpty(), readsRecords);
        QVERIFY(readOn != nullptr);
        QVERIFY(readOn != QThread::currentThread());
    }
};

KORVALA_TEST(ReadOffThreadTest)

#include "ReadOffThreadTest.moc"

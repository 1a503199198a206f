/*
 * Runs FanOut::all over small timed steps and checks what it joins, counts, throws and logs. Each
 * row's steps go through run, which supplies the work and the label; runTask drives that task to
 * an outcome, and logLines reads back what was written under a temporary data directory. The
 * directory reaches the log only through XDG_DATA_HOME, so the variable must be set before the
 * task runs.
 */
#include "suppliers/FanOut.h"

#include "model/KorvalaError.h"
#include "support/TaskOutcome.h"
#include "support/TestRegistry.h"

#include <QCoroTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>

namespace {

// One item of a fan-out: it ends after its delay, with its name or a failure naming it.
struct Step {
    QString name;
    int delayMs = 0;
    bool fails = false;
};

// A coroutine whose captures are used after its suspension: it lives only as long as the helper keeps
// its own copy of the work.
QCoro::Task<FanOut::Joined<QString>> run(QList<Step> steps)
{
    const QString failurePrefix = QStringLiteral("сбой ");
    const auto work = [failurePrefix](Step step) -> QCoro::Task<QString> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(step.delayMs));
        if (step.fails)
            throw KorvalaError(failurePrefix + step.name);
        co_return step.name;
    };
    const auto label = [](const Step& step) { return QStringLiteral("шаг ") + step.name; };
    QCoro::Task<FanOut::Joined<QString>> fanOut = FanOut::all(steps, work, label);
    co_return co_await fanOut;
}

// Gives an empty list when the log can't be opened, which is what the rows without a failure
// expect. The pattern is anchored to the line start, so only the leading bracket goes: "[stamp] ⚠️
// шаг a: сбой a" becomes "⚠️ шаг a: сбой a".
QStringList logLines(const QString& dataHome)
{
    QFile log(dataHome + QStringLiteral("/Logs/Korvala/Korvala-PERFORMANCE.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression stamp(QStringLiteral(R"(^\[[^\]]*\] )"));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts))
        lines.append(QString(line).remove(stamp));
    return lines;
}

} // namespace

// QTest::addColumn accepts only types declared to the meta-type system.
Q_DECLARE_METATYPE(QList<Step>)

class FanOutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void joinsInTheOrderItemsEnd_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("failures");
        QTest::addColumn<QString>("thrown");
        QTest::addColumn<QStringList>("log");

        QTest::addRow("no items") << QList<Step>{} << QStringList{} << 0 << QString() << QStringList{};
        QTest::addRow("the later-listed item ends first")
            << QList<Step>{{"a", 60, false}, {"b", 0, false}} << QStringList{"b", "a"} << 0 << QString()
            << QStringList{};
        // An empty "thrown" means the join must succeed: a ends at once and adds one failure and
        // one log line, then b at 30 ms and c at 60 ms give the values.
        QTest::addRow("a failure loses only its item")
            << QList<Step>{{"a", 0, true}, {"b", 30, false}, {"c", 60, false}} << QStringList{"b", "c"} << 1
            << QString() << QStringList{"⚠️ шаг a: сбой a"};
        // The failure thrown is the first to end, not the first listed.
        QTest::addRow("every item failed")
            << QList<Step>{{"a", 60, true}, {"b", 0, true}} << QStringList{} << 2 << QStringLiteral("сбой b")
            << QStringList{"⚠️ шаг b: сбой b", "⚠️ шаг a: сбой a"};
    }
    void joinsInTheOrderItemsEnd()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(QStringList, values);
        QFETCH(int, failures);
        QFETCH(QString, thrown);
        QFETCH(QStringList, log);
        QTemporaryDir data;
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        const auto outcome = runTask(run(steps));
        // Unset before the first check, because a failing QCOMPARE returns at once and would leave
        // the variable set for later tests.
        qunsetenv("XDG_DATA_HOME");

        if (thrown.isEmpty()) {
            QVERIFY2(outcome.value, qPrintable(outcome.errorDescription()));
            QCOMPARE(outcome.value->values, values);
            QCOMPARE(outcome.value->failures, failures);
            QCOMPARE(outcome.value->items, steps.size());
        } else {
            QCOMPARE(outcome.errorDescription(), thrown);
        }
        // Compared on both paths: each failure is logged even when the whole fan-out throws, in
        // the order the items end.
        QCOMPARE(logLines(data.path()), log);
    }
};

KORVALA_TEST(FanOutTest)
#include "FanOutTest.moc"

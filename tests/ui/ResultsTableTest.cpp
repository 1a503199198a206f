/*
 * Pins the exact text that ResultsTable's static formatters give for prices, delivery times and
 * risks, including rounding and missing values.
 */
#include "ui/ResultsTable.h"

#include "support/TestRegistry.h"

#include <QTest>

class ResultsTableTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cellFormats()
    {
        QCOMPARE(ResultsTable::formatPrice(12.5), QStringLiteral("12,50 руб."));
        // Rounding to two decimals can carry into the whole part.
        QCOMPARE(ResultsTable::formatPrice(99.999), QStringLiteral("100,00 руб."));
        QCOMPARE(ResultsTable::formatPrice(0), QStringLiteral("0,00 руб."));
        QCOMPARE(ResultsTable::formatPrice(1234567.891), QStringLiteral("1234567,89 руб."));
        QCOMPARE(ResultsTable::formatDelivery(0), QStringLiteral("0 дн."));
        // A missing value shows as a dash, which keeps it distinct from a real zero such as "0
        // дн.".
        QCOMPARE(ResultsTable::formatDelivery(std::nullopt), QStringLiteral("—"));
        QCOMPARE(ResultsTable::formatRisk(2.5), QStringLiteral("2.50%"));
        QCOMPARE(ResultsTable::formatRisk(0.354), QStringLiteral("0.35%"));
        QCOMPARE(ResultsTable::formatRisk(std::nullopt), QStringLiteral("—"));
    }
};

KORVALA_TEST(ResultsTableTest)
#include "ResultsTableTest.moc"

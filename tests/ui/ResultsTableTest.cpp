/*
 * Checks the texts ResultsTable makes from prices, delivery times, risks and whole PartOffer rows.
 * makeRow supplies an ordinary row, and a case changes just the fields it is about. The
 * data-driven tests come in pairs: Qt Test calls the "_data" function to fill a table, then runs
 * its partner once per row, where QFETCH picks the values by column name. The calls are static, so
 * no widget or shared state is involved and the order of the tests does not matter.
 */
#include "ui/ResultsTable.h"

#include "support/TestRegistry.h"
#include "ui/RowFixtures.h"

#include <QTest>

class ResultsTableTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cellFormats()
    {
        // A decimal comma, two places and no separator between thousands; rounding may carry into
        // the whole part, as 99.999 does.
        QCOMPARE(ResultsTable::formatPrice(12.5), QStringLiteral("12,50 руб."));
        QCOMPARE(ResultsTable::formatPrice(99.999), QStringLiteral("100,00 руб."));
        QCOMPARE(ResultsTable::formatPrice(0), QStringLiteral("0,00 руб."));
        QCOMPARE(ResultsTable::formatPrice(1234567.891), QStringLiteral("1234567,89 руб."));
        // Zero days is a real answer; the dash is kept for a delivery that is not known at all.
        QCOMPARE(ResultsTable::formatDelivery(makeRow(QStringLiteral("a"), {}, {}, {}, 1, 0)),
                 QStringLiteral("0 дн."));
        QCOMPARE(ResultsTable::formatDelivery(makeRow(QStringLiteral("a"), {}, {}, {}, 1, std::nullopt)),
                 QStringLiteral("—"));
        // Risk takes a decimal point where prices take a comma. The number is a percentage
        // already, so 0.354 gives 0.35% and not 35%.
        QCOMPARE(ResultsTable::formatRisk(2.5), QStringLiteral("2.50%"));
        QCOMPARE(ResultsTable::formatRisk(0.354), QStringLiteral("0.35%"));
        QCOMPARE(ResultsTable::formatRisk(std::nullopt), QStringLiteral("—"));
    }

    // The wide cell says the whole delivery; the narrow one has room for a day only and leaves the time to
    // the row's details.
    void deliveryCells_data()
    {
        QTest::addColumn<PartOffer>("row");
        QTest::addColumn<QString>("wide");
        QTest::addColumn<QString>("narrow");
        QTest::addColumn<QString>("detail");
        const auto row = [](std::optional<qint64> days, const char* moment) {
            PartOffer result = makeRow(QStringLiteral("a"), {}, {}, {}, 1, days);
            result.deliveryMoment = QString::fromUtf8(moment);
            return result;
        };
        QTest::addRow("days") << row(3, "") << "3 дн."
                              << "3 дн."
                              << "";
        QTest::addRow("none") << row(std::nullopt, "") << "—"
                              << "—"
                              << "";
        // The row also has 2 days, so this shows that a moment wins over the day count. The detail
        // repeats the moment just because the narrow cell had to drop its time.
        QTest::addRow("date and time") << row(2, "5 янв., 09:00") << "5 янв., 09:00"
                                       << "5 янв."
                                       << "Доставка: 5 янв., 09:00";
        QTest::addRow("a date without a time") << row(2, "5 янв.") << "5 янв."
                                               << "5 янв."
                                               << "";
    }

    void deliveryCells()
    {
        QFETCH(PartOffer, row);
        QFETCH(QString, wide);
        QFETCH(QString, narrow);
        QFETCH(QString, detail);
        QCOMPARE(ResultsTable::formatDelivery(row), wide);
        // Ties the text to the sixth wide column; a change in the order of the columns has to
        // change this index too.
        QCOMPARE(ResultsTable::wideCells(row).at(5), wide);
        QCOMPARE(ResultsTable::formatDeliveryDay(row), narrow);
        QCOMPARE(ResultsTable::deliveryDetail(row), detail);
    }

    // What a long press copies as the whole line: every column a buyer quotes, in the table's order.
    void copyLines_data()
    {
        QTest::addColumn<PartOffer>("row");
        QTest::addColumn<QString>("line");
        QTest::addRow("full") << makeRow(QStringLiteral("a"), QStringLiteral("AutoEuro"), QStringLiteral("MANN"),
                                         QStringLiteral("W712"), 300, 2)
                              << QStringLiteral("MANN W712 · Фильтр масляный · 300,00 руб. · 2 дн. · AutoEuro");
        PartOffer nameless = makeRow(QStringLiteral("b"), QStringLiteral("Autopiter"), QStringLiteral("BOSCH"),
                                     QStringLiteral("F026"), 12.5, std::nullopt);
        // Spaces alone count as no name: the part goes together with its separator, while an
        // unknown delivery keeps its place as a dash.
        nameless.name = QStringLiteral("  ");
        QTest::addRow("no name, no delivery") << nameless
                                              << QStringLiteral("BOSCH F026 · 12,50 руб. · — · Autopiter");
        PartOffer dated = makeRow(QStringLiteral("c"));
        dated.deliveryMoment = QStringLiteral("5 янв., 09:00");
        QTest::addRow("a delivery moment")
            << dated << QStringLiteral("MANN W712 · Фильтр масляный · 100,00 руб. · 5 янв., 09:00 · AutoEuro");
    }

    void copyLines()
    {
        QFETCH(PartOffer, row);
        QFETCH(QString, line);
        QCOMPARE(ResultsTable::copyLine(row), line);
    }
};

KORVALA_TEST(ResultsTableTest)
#include "ResultsTableTest.moc"

/*
 * Checks how a SupplierOffer is turned into the PartOffer row that is sorted and shown. The tests
 * take an offer from makeTestOffer, change the fields in question, convert it and compare the
 * row's fields. The shared now and moscow go into each conversion, so day counts depend neither on
 * the day of the run nor on the machine's zone. The list conversion is measured against the single
 * one, and equality is tested together with qHash because hashed containers need the two to agree.
 */
#include "model/PartOffer.h"

#include "model/ReferenceTime.h"
#include "support/OfferFixtures.h"
#include "support/TestRegistry.h"

#include <QTest>

namespace {

// Must stand before now, which takes it as its zone: objects at namespace scope in one file are
// initialized in the order they are written.
const QTimeZone moscow("Europe/Moscow");
// 23:30 in Moscow: already the next day there while it is still the day before in UTC.
const QDateTime now(QDate(2026, 3, 9), QTime(23, 30), moscow);

// The date is stored as the number ReferenceTime makes of it. Without a date, deliveryDate stays
// as makeTestOffer left it.
SupplierOffer offerWithDelivery(std::optional<QString> description,
                                std::optional<QDateTime> date = std::nullopt)
{
    SupplierOffer offer = makeTestOffer(QStringLiteral("autoeuro"), QStringLiteral("k"));
    offer.deliveryDescription = std::move(description);
    if (date)
        offer.deliveryDate = ReferenceTime::fromDateTime(*date);
    return offer;
}

} // namespace

class PartOfferTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void copiesTheOffer()
    {
        // The spaces around the brand and the lower case article are there to show that the
        // conversion neither trims nor changes case.
        SupplierOffer offer =
            makeTestOffer(QStringLiteral("autoliga"), QStringLiteral("77"), QStringLiteral(" Bosch "),
                          QStringLiteral("oc-90"), QStringLiteral("Фильтр"));
        offer.supplierName = QStringLiteral("Автолига");
        offer.price = *Decimal::fromString(QStringLiteral("1234.56"));
        offer.rejectRate = *Decimal::fromString(QStringLiteral("12.5"));
        const PartOffer row = PartOffer::fromSupplierOffer(offer, now, moscow);
        QCOMPARE(row.id, QStringLiteral("autoliga|77"));
        QCOMPARE(row.manufacturer, QStringLiteral(" Bosch "));
        QCOMPARE(row.article, QStringLiteral("oc-90"));
        QCOMPARE(row.name, QStringLiteral("Фильтр"));
        // The decimal price becomes a double here. QCOMPARE allows doubles a tiny relative
        // difference, so this does not demand the same last bit.
        QCOMPARE(row.price, 1234.56);
        QCOMPARE(row.riskPercent, std::optional<double>(12.5)); // a percentage already, not a fraction
        QCOMPARE(row.supplier, QStringLiteral("Автолига"));
        offer.rejectRate.reset();
        // A missing reject rate must stay missing in the row; a 0 would read as a supplier that
        // rejects nothing.
        QCOMPARE(PartOffer::fromSupplierOffer(offer, now, moscow).riskPercent, std::nullopt);
    }

    // A search's offers become rows in order, whether made at once or in slices on several threads.
    void convertsAListInOrder_data()
    {
        QTest::addColumn<int>("count");
        // The sizes take in the empty list, a single offer, and a round count with its odd
        // neighbour, so that both even and uneven divisions into slices can occur.
        for (const int count : {0, 1, 2048, 2049, 5000})
            QTest::addRow("%d offers", count) << count;
    }
    void convertsAListInOrder()
    {
        QFETCH(int, count);
        QList<SupplierOffer> offers;
        for (int i = 0; i < count; ++i) {
            // Key and price follow the index, so no two offers are alike and a swapped, lost or
            // doubled row shows up. The dates run through 0 to 8 days ahead and start again.
            SupplierOffer offer = offerWithDelivery(std::nullopt, now.addDays(i % 9));
            offer.supplierOfferKey = QString::number(i);
            offer.price = Decimal::fromInteger(i);
            offers.append(offer);
        }
        const QList<PartOffer> rows = PartOffer::fromSupplierOffers(offers, now, moscow);
        // Has to come before the loop: a failed QCOMPARE leaves the test, so rows[i] below is
        // never read past the end.
        QCOMPARE(rows.size(), offers.size());
        for (int i = 0; i < count; ++i) {
            // The single conversion is the yardstick: a row from the list must equal what the same
            // offer gives alone. The failure names the first index that differs.
            if (!(rows[i] == PartOffer::fromSupplierOffer(offers[i], now, moscow)))
                QFAIL(qPrintable(QStringLiteral("row %1 differs").arg(i)));
        }
    }

    void quantityFallsBackToTheMinimum_data()
    {
        QTest::addColumn<std::optional<qint64>>("available");
        QTest::addColumn<std::optional<qint64>>("minimum");
        QTest::addColumn<qint64>("quantity");
        QTest::addRow("both") << std::optional<qint64>(7) << std::optional<qint64>(5) << qint64(7);
        // Zero is a known quantity, not a missing one: with 0 available and a minimum of 5 the row
        // shows 0. The minimum steps in only when the available quantity is absent.
        QTest::addRow("available zero") << std::optional<qint64>(0) << std::optional<qint64>(5) << qint64(0);
        QTest::addRow("minimum only") << std::optional<qint64>() << std::optional<qint64>(5) << qint64(5);
        QTest::addRow("neither") << std::optional<qint64>() << std::optional<qint64>() << qint64(0);
    }

    void quantityFallsBackToTheMinimum()
    {
        QFETCH(std::optional<qint64>, available);
        QFETCH(std::optional<qint64>, minimum);
        QFETCH(qint64, quantity);
        SupplierOffer offer = makeTestOffer(QStringLiteral("autoeuro"), QStringLiteral("k"));
        offer.availableQuantity = available;
        offer.minimumQuantity = minimum;
        QCOMPARE(PartOffer::fromSupplierOffer(offer, now, moscow).quantity, quantity);
    }

    // Whole days for sorting, and the text the table, the cart and the order list show.
    void deliveryInWholeDaysAndAsText_data()
    {
        QTest::addColumn<SupplierOffer>("offer");
        QTest::addColumn<std::optional<qint64>>("days");
        QTest::addColumn<std::optional<QString>>("text");
        // These three helpers give the streamed values the exact column types; QFETCH stops the
        // run if the type stored in a row differs from the one it asks for.
        const auto described = [](const char* words) { return offerWithDelivery(QString::fromUtf8(words)); };
        const auto days = [](qint64 count) { return std::optional<qint64>(count); };
        const auto text = [](const char* words) { return std::optional<QString>(QString::fromUtf8(words)); };
        const std::optional<qint64> noDays;
        const std::optional<QString> noText;
        QTest::addRow("zero") << described("0 дн.") << days(0) << text("0 дн.");
        QTest::addRow("half rounds up") << described("2.5 дн.") << days(3) << text("3 дн.");
        QTest::addRow("below half rounds down") << described("2.4 дн.") << days(2) << text("2 дн.");
        // The limit applies to the number before rounding: 99998.5 lies below 99999 and is
        // accepted, then rounds up to 99999. The next row gives 99999 itself and gets no days. A
        // check made after rounding would refuse both.
        QTest::addRow("half below the limit")
            << described("99998.5 дней") << days(99999) << text("99999 дн.");
        QTest::addRow("the limit") << described("99999 дн.") << noDays << noText;
        // A negative count is not raised to zero; the row has neither days nor text.
        QTest::addRow("negative") << described("-1 дн.") << noDays << noText;
        QTest::addRow("none given") << offerWithDelivery(std::nullopt) << noDays << noText;
        QTest::addRow("words without a date") << described("под заказ") << noDays << noText;
        // Calendar days in the given zone: from 9 March (23:30 Moscow) to 12 March (01:00 Moscow) is 3.
        const QDateTime march12 = QDateTime(QDate(2026, 3, 11), QTime(22, 0), QTimeZone::utc());
        // Only 49.5 hours lie between the two instants, barely more than two full days, so a count
        // by elapsed time would give 2. Counting the dates in Moscow, 9 to 12 March, gives 3.
        QTest::addRow("by date in the zone")
            << offerWithDelivery(std::nullopt, march12) << days(3) << text("3 дн.");
        // Days named in the description win over the date, which alone would give 3.
        QTest::addRow("days said beside the date")
            << offerWithDelivery(QStringLiteral("2 дн."), march12) << days(2) << text("2 дн.");
        // A date and time is shown as the offer words it, and counted in days by its date.
        QTest::addRow("at a date and time") << offerWithDelivery(QStringLiteral("12 мар., 03:00"), march12)
                                            << days(3) << text("12 мар., 03:00");
        // A description of spaces only counts as none: the days come from the date, and the text
        // is built from them.
        QTest::addRow("blank beside the date")
            << offerWithDelivery(QStringLiteral(" "), march12) << days(3) << text("3 дн.");
    }

    void deliveryInWholeDaysAndAsText()
    {
        QFETCH(SupplierOffer, offer);
        QFETCH(std::optional<qint64>, days);
        QFETCH(std::optional<QString>, text);
        const PartOffer row = PartOffer::fromSupplierOffer(offer, now, moscow);
        QCOMPARE(row.deliveryDays, days);
        QCOMPARE(row.deliveryText(), text);
    }

    void colorGroupOnlyForPortalRows_data()
    {
        QTest::addColumn<QString>("supplierID");
        QTest::addColumn<std::optional<QString>>("color");
        QTest::addColumn<PartOffer::ColorGroup>("group");
        // Fixes the column order in one place. The supplier id goes through fromLatin1, so it has
        // to stay plain ASCII.
        const auto row = [](const char* name, const char* supplier, std::optional<QString> color,
                            PartOffer::ColorGroup group) {
            QTest::addRow("%s", name) << QString::fromLatin1(supplier) << color << group;
        };
        using G = PartOffer::ColorGroup;
        row("yellow", "autoliga", QStringLiteral("#F1DD18"), G::yellow);
        row("lower case colour", "autoliga", QStringLiteral("#f1dd18"), G::yellow);
        // Supplier id and colour are both matched without regard to case: autoliga, AUTOLIGA and
        // Autoliga all count, as do #F1DD18 and #f1dd18.
        row("upper case supplier", "AUTOLIGA", QStringLiteral("#ccff99"), G::green);
        row("cyan", "Autoliga", QStringLiteral("#CCFFFF"), G::cyan);
        row("other colour", "autoliga", QStringLiteral("#FFFFFF"), G::none);
        row("spaces are not trimmed", "autoliga", QStringLiteral(" #F1DD18"), G::none);
        row("no colour", "autoliga", std::nullopt, G::none);
        // The same colour that gives yellow for autoliga gives no group here, so the supplier has
        // to be tested as well as the colour.
        row("other supplier", "autoeuro", QStringLiteral("#F1DD18"), G::none);
    }

    void colorGroupOnlyForPortalRows()
    {
        QFETCH(QString, supplierID);
        QFETCH(std::optional<QString>, color);
        QFETCH(PartOffer::ColorGroup, group);
        SupplierOffer offer = makeTestOffer(supplierID, QStringLiteral("k"));
        offer.rowHighlightColor = color;
        QCOMPARE(PartOffer::fromSupplierOffer(offer, now, moscow).colorGroup, group);
    }

    void equalRowsHashEqually()
    {
        SupplierOffer offer = makeTestOffer(QStringLiteral("autoeuro"), QStringLiteral("k"));
        offer.deliveryDescription = QStringLiteral("3 дн.");
        offer.rejectRate = Decimal::fromInteger(2);
        const PartOffer row = PartOffer::fromSupplierOffer(offer, now, moscow);
        const PartOffer again = PartOffer::fromSupplierOffer(offer, now, moscow);
        QCOMPARE(row, again);
        // Both hashes use the same seed; hashes made with different seeds cannot be compared.
        QCOMPARE(qHash(row, 7), qHash(again, 7));

        // -0.0 and 0.0 compare equal although their bits differ. A hash taken over the raw bits
        // would give equal rows different hashes, and a lookup in a QHash or QSet could then miss
        // a row that is present.
        PartOffer negativeZero = row;
        negativeZero.price = -0.0;
        PartOffer zero = row;
        zero.price = 0.0;
        QCOMPARE(negativeZero, zero);
        QCOMPARE(qHash(negativeZero, 7), qHash(zero, 7));

        // A missing risk is not equal to a risk of 2, and below a quantity that differs by one is
        // enough to make rows unequal.
        PartOffer noRisk = row;
        noRisk.riskPercent.reset();
        QVERIFY(noRisk != row);
        PartOffer otherQuantity = row;
        otherQuantity.quantity += 1;
        QVERIFY(otherQuantity != row);
    }
};

KORVALA_TEST(PartOfferTest)
#include "PartOfferTest.moc"

/*
 * Checks SupplierOffer as a stored and compared value: its id, the way to JSON and back, equality
 * and hash, the delivery estimate, and the change of stored offers into today's form. The JSON
 * tests mostly start from fullOffer, which has every optional set, and then remove or replace
 * keys, so a refusal can be traced to that change. fromJson answers with an optional, empty when
 * the object is refused. The last test also covers ReferenceTime for times that no calendar date
 * can hold.
 */
#include "model/SupplierOffer.h"

#include "model/ReferenceTime.h"
#include "support/OfferFixtures.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QTest>
#include <QTimeZone>
#include <cmath>

namespace {

// Sets all 13 optional fields, so that a field forgotten in toJson, fromJson or the comparison has
// a value to lose. The half second in deliveryDate is exact in binary and can be compared for
// equality.
SupplierOffer fullOffer()
{
    SupplierOffer offer = makeTestOffer(QStringLiteral("autoliga"), QStringLiteral("row-7"));
    offer.price = *Decimal::fromString(u"12.50");
    offer.availableQuantity = 9'007'199'254'740'993; // beyond a double's exact integers
    offer.minimumQuantity = 1;
    offer.packageQuantity = 4;
    offer.warehouse = QStringLiteral("Челябинск");
    offer.deliveryDescription = QStringLiteral("3 дн.");
    offer.deliveryDate = 820454400.5;
    offer.rejectRate = *Decimal::fromString(u"2.5");
    offer.isReturnable = false;
    offer.rowHighlightColor = QStringLiteral("#F1DD18");
    offer.portalIdentityKey = QStringLiteral("k");
    offer.portalIdentityMetadata = QStringLiteral("m");
    offer.portalIdentityUniqueInResponse = true;
    offer.portalQueryArticle = QStringLiteral("OC90");
    offer.portalQueryBrand = QString(); // empty text is a value, not an absence
    return offer;
}

} // namespace

class SupplierOfferTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void idJoinsSupplierAndKey()
    {
        QCOMPARE(makeTestOffer(QStringLiteral("autoeuro"), QStringLiteral("abc")).id(),
                 QStringLiteral("autoeuro|abc"));
        // The separator stays even when the key is empty.
        QCOMPARE(makeTestOffer(QStringLiteral("autoeuro"), QString()).id(), QStringLiteral("autoeuro|"));
    }

    void writesOnlyTheAlwaysPresentKeysForAnOfferWithoutOptionals()
    {
        const SupplierOffer offer = makeTestOffer(QStringLiteral("autoeuro"), QStringLiteral("abc"));
        const QJsonObject json = offer.toJson();
        QStringList keys = json.keys();
        keys.sort();
        // Optional fields without a value leave no key at all, not a null. The flag
        // portalIdentityUniqueInResponse is a plain bool and is written even when false.
        QCOMPARE(keys, QStringList({"article", "brand", "currency", "name", "portalIdentityUniqueInResponse",
                                    "price", "supplierID", "supplierName", "supplierOfferKey", "updatedAt"}));
        QCOMPARE(SupplierOffer::fromJson(json), offer);
    }

    void roundTripsEveryField()
    {
        const SupplierOffer offer = fullOffer();
        const QJsonObject json = offer.toJson();
        // The 10 keys that are always present plus the 13 optionals of fullOffer. The empty
        // portalQueryBrand counts among them: it is written, since only an absent value is left
        // out.
        QCOMPARE(json.size(), 23);
        QCOMPARE(json.value(QLatin1String("price")).toDouble(), 12.5);
        const auto read = SupplierOffer::fromJson(json);
        QVERIFY(read);
        // Also guards the large availableQuantity: read through a double, 9007199254740993 would
        // come back as 9007199254740992 and the offers would differ.
        QCOMPARE(*read, offer);
        QCOMPARE(qHash(*read), qHash(offer));
        // The offer was built from 12.50; trailing zeros do not matter to the equality of
        // decimals.
        QCOMPARE(read->price, *Decimal::fromString(u"12.5"));
    }

    void equalityAndHashCoverLateFields()
    {
        SupplierOffer a = fullOffer();
        SupplierOffer b = a;
        // fullOffer holds an empty text here, so this also shows that empty and absent are
        // different values.
        b.portalQueryBrand = std::nullopt;
        QVERIFY(a != b);
        // Unequal values may share a hash in general. This asks for more, namely that the field
        // takes part in the hash at all.
        QVERIFY(qHash(a) != qHash(b));
    }

    void refusesAnObjectMissingARequiredKey_data()
    {
        QTest::addColumn<QString>("key");
        for (const char* key : {"supplierID", "supplierName", "supplierOfferKey", "brand", "article", "name",
                                "price", "currency", "updatedAt", "portalIdentityUniqueInResponse"})
            QTest::addRow("%s", key) << QString::fromLatin1(key);
    }
    void refusesAnObjectMissingARequiredKey()
    {
        QFETCH(QString, key);
        QJsonObject json = fullOffer().toJson();
        // The object is complete apart from this key, so the refusal can only come from its
        // absence.
        json.remove(key);
        QVERIFY(!SupplierOffer::fromJson(json));
    }

    void refusesAValueOfTheWrongType_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addRow("text as number") << "brand" << QJsonValue(5);
        QTest::addRow("required text null") << "name" << QJsonValue(QJsonValue::Null);
        QTest::addRow("price as text") << "price" << QJsonValue(QStringLiteral("12.5"));
        // A wrong type refuses the whole offer even in an optional field. It is neither read as
        // absent nor converted: 2.5 does not become 2, and further down 1 does not become true.
        QTest::addRow("integer with fraction") << "availableQuantity" << QJsonValue(2.5);
        QTest::addRow("integer as text") << "minimumQuantity" << QJsonValue(QStringLiteral("3"));
        QTest::addRow("optional text as bool") << "warehouse" << QJsonValue(true);
        QTest::addRow("date as text") << "deliveryDate" << QJsonValue(QStringLiteral("2026-01-01"));
        QTest::addRow("rate as array") << "rejectRate" << QJsonValue(QJsonArray{1});
        QTest::addRow("bool as number") << "isReturnable" << QJsonValue(1);
        QTest::addRow("flag as text")
            << "portalIdentityUniqueInResponse" << QJsonValue(QStringLiteral("true"));
    }
    void refusesAValueOfTheWrongType()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject json = fullOffer().toJson();
        // Inserting under a key that exists replaces its value, so the object still has every key.
        json.insert(key, value);
        QVERIFY(!SupplierOffer::fromJson(json));
    }

    void readsNullOptionalsAsEmptyAndIgnoresUnknownKeys()
    {
        QJsonObject json = fullOffer().toJson();
        // A null is read like a missing key, but only for optionals; a null in a required text is
        // refused, as the name row above shows.
        for (const char* key : {"availableQuantity", "warehouse", "deliveryDate", "rejectRate",
                                "isReturnable", "rowHighlightColor", "portalQueryBrand"})
            json.insert(QLatin1String(key), QJsonValue::Null);
        json.insert(QLatin1String("somethingNew"), QStringLiteral("ignored"));
        const auto read = SupplierOffer::fromJson(json);
        QVERIFY(read);
        QVERIFY(!read->availableQuantity && !read->warehouse && !read->deliveryDate && !read->rejectRate);
        QVERIFY(!read->isReturnable && !read->rowHighlightColor && !read->portalQueryBrand);
        // A neighbouring optional that was not set to null keeps its value.
        QCOMPARE(read->minimumQuantity, 1);
    }

    void estimatesDeliveryDays_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("dateOffsetDays"); // relative to today; 9999 = no date
        QTest::addColumn<double>("days");
        const int noDate = 9999;
        const double unknown = SupplierOffer::unknownDeliveryDays;
        QTest::addRow("days abbreviated") << "3 дн." << noDate << 3.0;
        // The blank between number and word may be a no-break space, a tab or a run of several;
        // each separates the two pieces.
        QTest::addRow("no-break space") << QStringLiteral("3\u00A0дн.") << noDate << 3.0;
        QTest::addRow("trimmed and lower-cased") << "  7 ДНЕЙ  " << noDate << 7.0;
        QTest::addRow("fraction") << "2.5 дня" << noDate << 2.5;
        QTest::addRow("runs of spaces") << "5 \t  дней" << noDate << 5.0;
        // The first piece is read as a floating point number, so 1e1 means 10.
        QTest::addRow("exponent") << "1e1 дн" << noDate << 10.0;
        // Only the first piece is tried as a number; the 3 further on is not looked for. A range
        // or a decimal comma fails the same way, since the piece as a whole is no number.
        QTest::addRow("first piece not a number") << "до 3 дней" << noDate << unknown;
        QTest::addRow("range") << "1-2 дн." << noDate << unknown;
        QTest::addRow("decimal comma") << "2,5 дн." << noDate << unknown;
        // A number alone is not enough: a second piece has to follow it, and in 7дней the two are
        // not separated.
        QTest::addRow("one piece") << "3" << noDate << unknown;
        QTest::addRow("glued") << "7дней" << noDate << unknown;
        // Text that gives no number falls back to the date.
        QTest::addRow("unusable text, date in 4 days") << "под заказ" << 4 << 4.0;
        QTest::addRow("date today") << "" << 0 << 0.0;
        // A date already past counts as 0 days, not as a negative number.
        QTest::addRow("date yesterday") << "" << -1 << 0.0;
        QTest::addRow("nothing") << "" << noDate << unknown;
    }
    void estimatesDeliveryDays()
    {
        QFETCH(QString, description);
        QFETCH(int, dateOffsetDays);
        QFETCH(double, days);
        // Days are counted in the given zone: in UTC these instants lie a calendar day closer.
        const QTimeZone zone("Asia/Yekaterinburg");
        const QDateTime now(QDate(2026, 3, 10), QTime(23, 30), zone);
        SupplierOffer offer = makeTestOffer(QStringLiteral("autoeuro"), QStringLiteral("k"));
        // An empty description in the table stands for an offer without one, so the field is left
        // unset.
        if (!description.isEmpty())
            offer.deliveryDescription = description;
        if (dateOffsetDays != 9999) {
            // Half past midnight, set against 23:30, makes the elapsed time shorter than the count
            // of dates: an offset of 4 is only 73 hours, little more than three days, and must
            // still give 4.
            const QDateTime delivery(now.date().addDays(dateOffsetDays), QTime(0, 30), zone);
            offer.deliveryDate = ReferenceTime::fromDateTime(delivery);
        }
        QCOMPARE(offer.estimatedDeliveryDays(now, zone), days);
    }

    // A stored offer's time is any JSON number; one beyond every calendar is no date, not an overflow.
    // What an earlier version stored becomes what a fresh answer gives today; nothing else changes.
    void readsAStoredOfferInTodaysForm_data()
    {
        QTest::addColumn<SupplierOffer>("stored");
        QTest::addColumn<SupplierOffer>("current");
        QTest::addRow("AutoEuro's raw date-time and rouble")
            << earlierAutoEuroOffer() << currentAutoEuroOffer();
        // Converting an offer already in today's form changes nothing, so doing it again does no
        // harm.
        QTest::addRow("already today's form") << currentAutoEuroOffer() << currentAutoEuroOffer();

        SupplierOffer dated = earlierAutoEuroOffer();
        // With a delivery date present the description is left as it is; only the rouble spelling
        // changes.
        dated.deliveryDate = 1000;
        SupplierOffer datedToday = dated;
        datedToday.currency = QStringLiteral("RUB");
        QTest::addRow("a date already given is kept") << dated << datedToday;

        SupplierOffer impossible = earlierAutoEuroOffer();
        impossible.currency = QStringLiteral("EUR");
        // February has no 30th, so the text cannot become a date and stays, and EUR is no rouble
        // spelling. Stored and expected offer are therefore the same.
        impossible.deliveryDescription = QStringLiteral("2026-02-30 09:00");
        QTest::addRow("no such day, another currency") << impossible << impossible;

        // Only AutoEuro's answers held such texts, and only for its Chelyabinsk point.
        SupplierOffer otherSupplier = earlierAutoEuroOffer();
        // The currency is brought up to date for any supplier, the description only for AutoEuro's
        // own offers.
        otherSupplier.supplierID = QStringLiteral("autopiter");
        SupplierOffer otherSupplierToday = otherSupplier;
        otherSupplierToday.currency = QStringLiteral("RUB");
        QTest::addRow("another supplier's description") << otherSupplier << otherSupplierToday;
    }

    void readsAStoredOfferInTodaysForm()
    {
        QFETCH(SupplierOffer, stored);
        QFETCH(SupplierOffer, current);
        QCOMPARE(SupplierOffer::inCurrentForm(stored), current);
    }

    void treatsATimeBeyondTheCalendarAsNoDate_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addRow("far future") << 8.2e77;
        QTest::addRow("far past") << -8.2e77;
        // 9.3e15 seconds are 9.3e18 milliseconds, just above the largest signed 64-bit number,
        // about 9.22e18. The range has to be checked before the conversion to an integer, which is
        // undefined for a double that does not fit.
        QTest::addRow("just past 64-bit milliseconds") << 9.3e15;
        // Comparisons such as less or greater are false for a NaN, so a check that only asks
        // whether the value is too large or too small would let it through.
        QTest::addRow("not a number") << std::nan("");
    }
    void treatsATimeBeyondTheCalendarAsNoDate()
    {
        QFETCH(double, seconds);
        QVERIFY(!ReferenceTime::toDateTime(seconds).isValid());
        SupplierOffer offer = makeTestOffer(QStringLiteral("autoeuro"), QStringLiteral("k"));
        offer.deliveryDate = seconds;
        // The offer has a time, though an unusable one, and the expected count is 0, as for a date
        // gone by. The real clock and zone can be used because the result does not depend on them.
        QCOMPARE(offer.estimatedDeliveryDays(QDateTime::currentDateTime(), QTimeZone::systemTimeZone()), 0.0);
    }
};

KORVALA_TEST(SupplierOfferTest)
#include "SupplierOfferTest.moc"

/*
 * Checks Decimal by passing values through text and double and reading the result back as text or
 * a number. Qt Test runs each slot that has a "_data" partner once per row, and QFETCH picks up
 * that row's columns by name and type, so the two must stay in step. Most checks go in through
 * fromString and come out through toString, so a mistake in either can show up in the subtraction
 * tests too. A refused input is an empty optional, which is why the conversion tests verify the
 * value before they use it.
 */
#include "model/Decimal.h"

#include "support/TestRegistry.h"

#include <QTest>
#include <charconv>
#include <cstdlib>
#include <limits>

class DecimalTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rendering gives one spelling per value, not the spelling that was read: plus sign, exponent
    // and needless zeros disappear. 1.5e3 comes back as 1500 and 007.10 as 7.1, yet the zeros of
    // 1200 stay because they carry magnitude.
    void readsAndRendersText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rendered");
        QTest::addRow("integer") << "125"
                                 << "125";
        QTest::addRow("fraction") << "125.5"
                                  << "125.5";
        QTest::addRow("trailing zeros dropped") << "12.50"
                                                << "12.5";
        QTest::addRow("zeros before the point") << "1200"
                                                << "1200";
        QTest::addRow("small fraction") << "0.05"
                                        << "0.05";
        QTest::addRow("negative") << "-3.25"
                                  << "-3.25";
        QTest::addRow("plus sign") << "+7"
                                   << "7";
        QTest::addRow("leading zeros") << "007.10"
                                       << "7.1";
        QTest::addRow("exponent") << "1.5e3"
                                  << "1500";
        QTest::addRow("negative exponent") << "15E-4"
                                           << "0.0015";
        // Zero has no sign and no scale left after reading, so -0.000 must not render as -0.
        QTest::addRow("zero") << "-0.000"
                              << "0";
        QTest::addRow("no integer digits") << ".5"
                                           << "0.5";
        // 38 digits must come back without loss; one digit more is refused by the rejection rows
        // below.
        QTest::addRow("38 digits") << "12345678901234567890123456789012345678"
                                   << "12345678901234567890123456789012345678";
    }
    void readsAndRendersText()
    {
        QFETCH(QString, text);
        QFETCH(QString, rendered);
        const auto value = Decimal::fromString(text);
        QVERIFY(value);
        QCOMPARE(value->toString(), rendered);
    }

    void rejectsMalformedOrOutOfRangeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("empty") << "";
        QTest::addRow("sign only") << "-";
        QTest::addRow("comma separator") << "12,5";
        QTest::addRow("letters after") << "12abc";
        QTest::addRow("space inside") << "1 000";
        QTest::addRow("two points") << "1.2.3";
        QTest::addRow("dangling exponent") << "1e";
        // Text with too many digits is refused, not rounded. Subtraction differs: there a result
        // that needs more than 38 digits is rounded.
        QTest::addRow("39 significant digits") << "123456789012345678901234567890123456789";
        // This exponent does not fit a 32-bit integer, so it has to be refused and not wrap round
        // to some smaller, acceptable power.
        QTest::addRow("huge exponent") << "1e99999999999";
        // The text is well formed and has a single digit, so the size of the exponent alone gets
        // it refused.
        QTest::addRow("exponent beyond range") << "1e401";
    }
    void rejectsMalformedOrOutOfRangeText()
    {
        QFETCH(QString, text);
        QVERIFY(!Decimal::fromString(text));
    }

    void convertsFromAndToDouble_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("rendered");
        QTest::addRow("12.5 exactly") << 12.5 << "12.5";
        // The binary value nearest to 0.1 has a long decimal expansion, and fromDouble must give
        // the short text that stands for the same double. The seventeen-digit row below guards the
        // other side: cutting 0.30000000000000004 to fewer digits would turn it into 0.3, a
        // different double.
        QTest::addRow("0.1 not 0.1000000000000000055") << 0.1 << "0.1";
        QTest::addRow("price") << 1234.56 << "1234.56";
        QTest::addRow("negative") << -0.3 << "-0.3";
        QTest::addRow("large") << 1e20 << "100000000000000000000";
        QTest::addRow("seventeen digits") << 0.30000000000000004 << "0.30000000000000004";
    }
    void convertsFromAndToDouble()
    {
        QFETCH(double, number);
        QFETCH(QString, rendered);
        const auto value = Decimal::fromDouble(number);
        QVERIFY(value);
        QCOMPARE(value->toString(), rendered);
        QCOMPARE(value->toDouble(), number);
    }

    // Whatever path the conversion takes, the double is the one nearest to the exact value, as a correct
    // reading of the decimal text gives it.
    void convertsToTheNearestDouble_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("price") << "1234.56";
        // The mantissa is 2^53 - 1 and 10^22 is the largest power of ten a double holds exactly,
        // so both operands of a division are still exact here.
        QTest::addRow("largest exact mantissa, smallest exact power") << "9007199254740991e-22";
        // 2^53 + 1 lies halfway between two doubles; the tie goes to the even mantissa,
        // 9007199254740992.
        QTest::addRow("mantissa past 2^53") << "9007199254740993";
        QTest::addRow("long fraction") << "123456789012345678e-5";
        QTest::addRow("exact power") << "1e22";
        // 10^23 has no exact double, so an approach that multiplies or divides by an exact power
        // no longer applies.
        QTest::addRow("inexact power") << "1e23";
        QTest::addRow("negative thousandth") << "-0.001";
        QTest::addRow("tiny") << "3e-300";
        // This is 1.7976931348623157e308, the largest finite double, written with an integer
        // mantissa; a step that overflows on the way would give infinity.
        QTest::addRow("huge") << "17976931348623157e292";
        QTest::addRow("zero") << "0";
    }
    void convertsToTheNearestDouble()
    {
        QFETCH(QString, text);
        const auto value = Decimal::fromString(text);
        QVERIFY(value);
        const QByteArray latin = text.toLatin1();
        double read = 0;
        // std::from_chars ignores the locale and takes the end pointer, so it needs no terminating
        // zero. It does not accept a leading plus sign, so the rows must not use one.
        std::from_chars(latin.constData(), latin.constData() + latin.size(), read);
        QCOMPARE(value->toDouble(), read);
    }

    void hasNoDecimalForInfinityOrNaN()
    {
        QVERIFY(!Decimal::fromDouble(std::numeric_limits<double>::infinity()));
        QVERIFY(!Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()));
    }

    void comparesAndHashesByValue()
    {
        const Decimal a = *Decimal::fromString(u"12.50");
        const Decimal b = *Decimal::fromString(u"12.5");
        QCOMPARE(a, b);
        // Equal values must hash equally or a QHash would miss a key written as 12.50 when asked
        // for 12.5.
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(*Decimal::fromString(u"9.99") < *Decimal::fromString(u"10"));
        // Between negatives the larger magnitude is the smaller value, the reverse of the line
        // above.
        QVERIFY(*Decimal::fromString(u"-10") < *Decimal::fromString(u"-9.99"));
        QVERIFY(*Decimal::fromString(u"0.001") > Decimal());
        // A one-digit mantissa with a big exponent must beat a long run of nines, so neither digit
        // count nor mantissa alone can decide the order.
        QVERIFY(*Decimal::fromString(u"1e30") > *Decimal::fromString(u"99999999999999999999999999999"));
        QVERIFY(*Decimal::fromString(u"123.4") > *Decimal::fromString(u"123.39999999"));
    }

    void subtracts_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("difference");
        QTest::addRow("plain") << "12.5"
                               << "2.25"
                               << "10.25";
        QTest::addRow("to negative") << "1"
                                     << "1.01"
                                     << "-0.01";
        QTest::addRow("equal") << "3.30"
                               << "3.3"
                               << "0";
        // The exact result has 31 digits, thirty nines and a five, so it still fits and must not
        // be rounded.
        QTest::addRow("far exponents") << "1e30"
                                       << "0.5"
                                       << "999999999999999999999999999999.5";
        // The exact result is 39 nines, thirty before the point and nine after it. Rounding to 38
        // digits carries all the way up and gives 10^30 again.
        QTest::addRow("beyond 38 digits rounds") << "1e30"
                                                 << "0.000000001"
                                                 << "1000000000000000000000000000000";
        // The difference of two 38-digit operands of opposite signs needs 39 digits before rounding.
        QTest::addRow("38-digit operands, opposite signs") << "99999999999999999999999999999999999999"
                                                           << "-99999999999999999999999999999999999999"
                                                           << "200000000000000000000000000000000000000";
    }
    void subtracts()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, difference);
        // Both operands are dereferenced unchecked, so a new row must hold texts that fromString
        // accepts.
        QCOMPARE((*Decimal::fromString(a) - *Decimal::fromString(b)).toString(), difference);
    }
};

KORVALA_TEST(DecimalTest)
#include "DecimalTest.moc"

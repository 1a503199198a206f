/*
 * Checks how the flexible readers turn one JSON value into a double, a 64-bit integer or a string,
 * and which values they refuse. Each data row holds a fragment of JSON text, which json() parses
 * into a QJsonValue. The test passes that value to a reader and looks at the optional it returns:
 * it must hold the expected value, or be empty for a refused one. Numbers and numeric strings are
 * both accepted by the two number readers, so the rows concentrate on rounding, signs, separators
 * and the limits of 64 bits.
 */
#include "suppliers/autoeuro/FlexibleValues.h"

#include "suppliers/autoeuro/AutoEuroReader.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// One JSON value written as it would stand in an answer: "12,5" with quotes is a string, 12.5 a number.
QJsonValue json(const QByteArray& fragment)
{
    QJsonParseError error{};
    // QJsonDocument holds an array or an object at the top, not a bare value, so the fragment is
    // wrapped in brackets and taken out again as element 0.
    const QJsonDocument document = QJsonDocument::fromJson("[" + fragment + "]", &error);
    // A mistyped fragment stops the run. Otherwise it would give an undefined value, and a row
    // that expects a refusal would pass for the wrong reason.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test fragment: %s", fragment.constData());
    return document.array().at(0);
}

} // namespace

class FlexibleValuesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsDouble_data()
    {
        QTest::addColumn<QByteArray>("fragment");
        QTest::addColumn<double>("expected");
        QTest::addRow("number") << QByteArray("12.5") << 12.5;
        QTest::addRow("string with decimal comma") << QByteArray(R"("12,5")") << 12.5;
        QTest::addRow("string with spaces around") << QByteArray(R"(" 99 ")") << 99.0;
        // In the raw string the backslashes reach the JSON parser, which turns them into a real
        // line break and a real tab around the number.
        QTest::addRow("line breaks, sign, comma") << QByteArray(R"("\n-0,25\t")") << -0.25;
        QTest::addRow("string with exponent") << QByteArray(R"("1.5e2")") << 150.0;
        // 2^53 + 1 has no exact double, so the nearest even neighbour, 2^53, is expected.
        // FlexibleInt has to keep the same number exact.
        QTest::addRow("integer beyond 2^53 rounds") << QByteArray("9007199254740993") << 9007199254740992.0;
    }
    void readsDouble()
    {
        QFETCH(QByteArray, fragment);
        QFETCH(double, expected);
        const std::optional<FlexibleDouble> read = FlexibleDouble::read(json(fragment));
        QVERIFY(read);
        QCOMPARE(read->value, expected);
    }

    void readsInt_data()
    {
        QTest::addColumn<QByteArray>("fragment");
        QTest::addColumn<qint64>("expected");
        QTest::addRow("string") << QByteArray(R"("7")") << qint64(7);
        QTest::addRow("string with plus") << QByteArray(R"("+7")") << qint64(7);
        QTest::addRow("string with spaces and minus") << QByteArray(R"(" -3 ")") << qint64(-3);
        QTest::addRow("decimal comma truncated") << QByteArray(R"("7,9")") << qint64(7);
        // Truncation goes toward zero: -7.9 gives -7, where rounding down would give -8.
        QTest::addRow("negative comma toward zero") << QByteArray(R"("-7,9")") << qint64(-7);
        QTest::addRow("number truncated") << QByteArray("7.9") << qint64(7);
        QTest::addRow("negative number toward zero") << QByteArray("-12.9") << qint64(-12);
        QTest::addRow("string with exponent") << QByteArray(R"("1e3")") << qint64(1000);
        // The largest qint64 has to be read as an integer. As a double it would round up to 2^63,
        // which no longer fits.
        QTest::addRow("largest string")
            << QByteArray(R"("9223372036854775807")") << std::numeric_limits<qint64>::max();
        QTest::addRow("integer beyond 2^53 exact")
            << QByteArray("9007199254740993") << qint64(9007199254740993);
    }
    void readsInt()
    {
        QFETCH(QByteArray, fragment);
        QFETCH(qint64, expected);
        const std::optional<FlexibleInt> read = FlexibleInt::read(json(fragment));
        // Checked before the value is read, since dereferencing an empty optional is undefined.
        QVERIFY(read);
        QCOMPARE(read->value, expected);
    }

    void readsString_data()
    {
        QTest::addColumn<QByteArray>("fragment");
        QTest::addColumn<QString>("expected");
        QTest::addRow("integer") << QByteArray("3") << "3";
        QTest::addRow("negative integer") << QByteArray("-4") << "-4";
        // A whole number loses its fraction: 3.0 and 3 give the same text.
        QTest::addRow("whole number written with fraction") << QByteArray("3.0") << "3";
        QTest::addRow("fraction, shortest form") << QByteArray("0.1") << "0.1";
        QTest::addRow("integer beyond 2^53 exact") << QByteArray("9007199254740993") << "9007199254740993";
        QTest::addRow("range kept") << QByteArray(R"("3-5")") << "3-5";
        // Text passes through unchanged, outer spaces included, unlike the number readers, which
        // ignore them.
        QTest::addRow("spaces kept") << QByteArray(R"(" 3 дн. ")") << " 3 дн. ";
        // Booleans become text here, while FlexibleDouble and FlexibleInt refuse them.
        QTest::addRow("true") << QByteArray("true") << "true";
        QTest::addRow("false") << QByteArray("false") << "false";
    }
    void readsString()
    {
        QFETCH(QByteArray, fragment);
        QFETCH(QString, expected);
        const std::optional<FlexibleString> read = FlexibleString::read(json(fragment));
        QVERIFY(read);
        QCOMPARE(read->value, expected);
    }

    void readsNothingFromWhatIsNoValueOfItsType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("fragment");
        QTest::addRow("Double: boolean") << "Double" << QByteArray("true");
        QTest::addRow("Double: empty string") << "Double" << QByteArray(R"("")");
        QTest::addRow("Double: word") << "Double" << QByteArray(R"("договорная")");
        // If the comma were simply taken for a decimal point, this would hold two points. A comma
        // is accepted only as the decimal sign, as in "12,5".
        QTest::addRow("Double: thousands comma") << "Double" << QByteArray(R"("1,234.5")");
        QTest::addRow("Double: thousands space") << "Double" << QByteArray(R"("1 234")");
        QTest::addRow("Double: currency after") << "Double" << QByteArray(R"("12.5 руб")");
        QTest::addRow("Double: hexadecimal") << "Double" << QByteArray(R"("0x10")");
        QTest::addRow("Double: infinity") << "Double" << QByteArray(R"("inf")");
        QTest::addRow("Double: array") << "Double" << QByteArray("[1]");
        QTest::addRow("Int: boolean") << "Int" << QByteArray("true");
        QTest::addRow("Int: empty string") << "Int" << QByteArray(R"(" ")");
        QTest::addRow("Int: word") << "Int" << QByteArray(R"("seven")");
        QTest::addRow("Int: two signs") << "Int" << QByteArray(R"("+-7")");
        // One more than the largest qint64, so it has to be refused and not clamped or wrapped.
        QTest::addRow("Int: string past 64 bits") << "Int" << QByteArray(R"("9223372036854775808")");
        // 1e19 lies above the largest qint64, about 9.22e18. The limit holds for JSON numbers as
        // it does for strings.
        QTest::addRow("Int: number past 64 bits") << "Int" << QByteArray("1e19");
        QTest::addRow("Int: not a number") << "Int" << QByteArray(R"("nan")");
        QTest::addRow("Int: object") << "Int" << QByteArray("{}");
        QTest::addRow("String: object") << "String" << QByteArray(R"({"days": 3})");
        QTest::addRow("String: array") << "String" << QByteArray("[]");
    }
    // A value that does not read is left to the record, which takes it as absent and counts it.
    void readsNothingFromWhatIsNoValueOfItsType()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, fragment);
        const QJsonValue value = json(fragment);
        // The type column picks the reader. A name other than Double or Int falls through to
        // FlexibleString.
        if (type == QLatin1String("Double"))
            QVERIFY(!FlexibleDouble::read(value));
        else if (type == QLatin1String("Int"))
            QVERIFY(!FlexibleInt::read(value));
        else
            QVERIFY(!FlexibleString::read(value));
    }
};

KORVALA_TEST(FlexibleValuesTest)
#include "FlexibleValuesTest.moc"

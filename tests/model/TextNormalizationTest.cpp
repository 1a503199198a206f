/*
 * Checks TextNormalization through tables: a slot ending in `_data` fills rows, and Qt Test runs
 * the slot of the same name without the suffix once for each row. There QFETCH reads the row's
 * columns by name, so names and types must agree with addColumn. The rows share no state, so they
 * can be added or reordered freely. The moc include at the end supplies the meta-object code
 * through which Qt Test finds the private slots.
 */
#include "model/TextNormalization.h"

#include "support/TestRegistry.h"

#include <QTest>

class TextNormalizationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void normalizesSearchedArticles_data()
    {
        // White space goes only at the ends, line breaks and tabs included: " oc 90 " gives "OC
        // 90" with its inner space.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalized");
        QTest::addRow("spaces and line break") << "  a1b2\n"
                                               << "A1B2";
        QTest::addRow("inner spaces kept") << " oc 90 "
                                           << "OC 90";
        QTest::addRow("cyrillic") << "\tмасло"
                                  << "МАСЛО";
        // QCOMPARE treats a null and an empty QString as equal, so this row accepts either.
        QTest::addRow("only white space") << " \r\n\t"
                                          << "";
    }
    void normalizesSearchedArticles()
    {
        QFETCH(QString, typed);
        QFETCH(QString, normalized);
        QCOMPARE(TextNormalization::trimmedUpper(typed), normalized);
    }

    void dropsFormatCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::addRow("none") << "OC 90"
                              << "OC 90";
        QTest::addRow("right-to-left override") << u"OC\u202E09"_qs << "OC09";
        QTest::addRow("isolates at both ends") << u"\u2066OC90\u2069"_qs << "OC90";
        // `\U` takes exactly eight hex digits, so the literal is O, C, U+E0001, 9, 0. In UTF-16
        // that tag is a surrogate pair, which has to be classified as one code point and dropped
        // whole.
        QTest::addRow("language tag beyond the basic plane")
            << QString::fromUcs4(U"OC\U000E000190") << "OC90";
        // The two letters are surrogate pairs too and must survive, while the U+200B between them
        // goes.
        QTest::addRow("letters beyond the basic plane kept")
            << QString::fromUcs4(U"\U00020000\u200B\U00020001") << QString::fromUcs4(U"\U00020000\U00020001");
        QTest::addRow("only format characters") << u"\u200E\u200F\u061C\uFFF9"_qs << "";
    }
    void dropsFormatCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QCOMPARE(TextNormalization::withoutFormatCharacters(text), kept);
    }

    // An excerpt never leaves half a character behind (UTF-8 would turn it into "?"), nor a space before
    // its "…".
    void cutsExcerpts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("excerpt");
        // The limit counts UTF-16 units, and a text of exactly that length (10 here) stays whole.
        QTest::addRow("short enough") << "Нет связи." << 10 << "Нет связи.";
        // The "…" counts towards the limit: 10 leaves 9 units of text, "Нет связи".
        QTest::addRow("cut") << "Нет связи с сервером." << 10 << "Нет связи…";
        // Limit 11 leaves 10 units, "Нет связи " with its space, which is dropped before the "…"
        // goes on.
        QTest::addRow("cut after a space") << "Нет связи с сервером." << 11 << "Нет связи…";
        // Limit 5 leaves 4 units: "abc" and the first half of the pair. That half goes too, so the
        // result is shorter than the limit.
        QTest::addRow("pair at the cut") << QString::fromUcs4(U"abc\U0001F50Edef") << 5 << "abc…";
        // Here the 4 units are "ab" and the whole pair, so the pair stays.
        QTest::addRow("pair before the cut")
            << QString::fromUcs4(U"ab\U0001F50Edef") << 5 << QString::fromUcs4(U"ab\U0001F50E…");
    }
    void cutsExcerpts()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, excerpt);
        QCOMPARE(TextNormalization::excerpt(text, limit), excerpt);
    }

    void buildsArticleKeys_data()
    {
        QTest::addColumn<QString>("article");
        QTest::addColumn<QString>("key");
        QTest::addRow("dashes and spaces") << "ab-12 3"
                                           << "AB123";
        QTest::addRow("dots and slashes") << "0.986/452.042"
                                          << "0986452042";
        QTest::addRow("cyrillic letters kept") << "ВАЗ-2108"
                                               << "ВАЗ2108";
        // The expected literal is split before "1" because a `\x` escape takes every hex digit
        // that follows it.
        QTest::addRow("combining mark kept") << QString::fromUtf8("e\xcc\x81-1")
                                             << QString::fromUtf8("E\xcc\x81"
                                                                  "1");
        QTest::addRow("symbols dropped") << "#A+B*№1"
                                         << "AB1";
        // Upper-casing has to see the whole surrogate pair; taken unit by unit, the letter would
        // stay lower-case.
        QTest::addRow("letter outside the basic plane") << QString::fromUtf8("\xf0\x90\x90\xa8-1")
                                                        << QString::fromUtf8("\xf0\x90\x90\x80"
                                                                             "1");
    }
    void buildsArticleKeys()
    {
        QFETCH(QString, article);
        QFETCH(QString, key);
        QCOMPARE(TextNormalization::articleKey(article), key);
    }

    // The order of the code points, an unpaired surrogate read as U+FFFD: the order of toUcs4.
    void ordersByCodePoint_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        const QString astral = QString::fromUcs4(U"\U0001F600");
        // Plain UTF-16 comparison gives the opposite order: U+1F600 starts with the unit 0xD83D,
        // which is below 0xE000.
        QTest::addRow("beyond the basic plane after U+E000") << QStringLiteral("\uE000") << astral;
        QTest::addRow("prefix first") << QStringLiteral("AB") << QStringLiteral("ABC");
        QTest::addRow("first difference decides") << QStringLiteral("ABD") << QStringLiteral("AC");
        QTest::addRow("unpaired surrogate as U+FFFD, before the astral") << QString(QChar(0xD800)) << astral;
        // By its raw unit 0xDC00 would come before 0xFFFC; read as U+FFFD it comes after.
        QTest::addRow("unpaired surrogate as U+FFFD, after U+FFFC")
            << QString(QChar(0xFFFC)) << QString(QChar(0xDC00));
    }
    void ordersByCodePoint()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // Checks the row itself against the reference order before codePointLess is tried on it.
        QVERIFY(a.toUcs4() < b.toUcs4());
        QVERIFY(TextNormalization::codePointLess(a, b));
        QVERIFY(!TextNormalization::codePointLess(b, a));
        // A strict order, as std::sort requires, never puts a value before itself.
        QVERIFY(!TextNormalization::codePointLess(a, a));
    }

    void readsCNotationDoubles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::addRow("integer") << "3" << true << 3.0;
        QTest::addRow("plus sign") << "+2.5" << true << 2.5;
        QTest::addRow("minus") << "-0.5" << true << -0.5;
        QTest::addRow("exponent") << "1.5e2" << true << 150.0;
        QTest::addRow("leading point") << ".5" << true << 0.5;
        // Too small for a double is accepted as 0, whereas "1e400", too large for one, is refused
        // below.
        QTest::addRow("underflow is zero") << "1e-400" << true << 0.0;
        // Refused rows carry 0.0 only to fill the column; the test does not read it.
        QTest::addRow("comma") << "2,5" << false << 0.0;
        QTest::addRow("trailing text") << "3дн" << false << 0.0;
        QTest::addRow("empty") << "" << false << 0.0;
        QTest::addRow("two signs") << "+-1" << false << 0.0;
        QTest::addRow("overflow") << "1e400" << false << 0.0;
        QTest::addRow("infinity") << "inf" << false << 0.0;
        QTest::addRow("nan") << "nan" << false << 0.0;
    }
    void readsCNotationDoubles()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const auto parsed = TextNormalization::parseCDouble(text);
        // A failed QCOMPARE leaves the function, so the dereference below is reached only with a
        // value present.
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, value);
    }
};

KORVALA_TEST(TextNormalizationTest)
#include "TextNormalizationTest.moc"

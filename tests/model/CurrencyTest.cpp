/*
 * Runs Currency::normalized over a table of texts and compares each result exactly. The listed
 * rouble spellings, also with blanks, a tab or a no-break space around them, must give RUB; other
 * texts must come back unchanged.
 */
#include "model/Currency.h"

#include "support/TestRegistry.h"

#include <QTest>

class CurrencyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyRoubleSpellingIsOneCode_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("code");
        const QString rouble = QStringLiteral("RUB");
        for (const char* spelling :
             {"RUB", "rub", "RUR", "Rur", "руб.", "РУБ.", "руб", "Руб", "р.", "Р.", "₽"})
            QTest::addRow("%s", spelling) << QString::fromUtf8(spelling) << rouble;
        QTest::addRow("spaces around") << QStringLiteral(" Руб. ") << rouble;
        QTest::addRow("tab and no-break space") << QStringLiteral("\t₽\u00A0") << rouble;
        // Anything else is kept as the supplier wrote it, spaces included.
        QTest::addRow("dollars") << QStringLiteral("USD") << QStringLiteral("USD");
        QTest::addRow("euros") << QStringLiteral("EUR") << QStringLiteral("EUR");
        QTest::addRow("unknown, with spaces") << QStringLiteral(" eur ") << QStringLiteral(" eur ");
        QTest::addRow("kopecks") << QStringLiteral("коп.") << QStringLiteral("коп.");
        // The whole text has to match: this word begins with руб, a listed spelling, and still
        // stays as it is.
        QTest::addRow("rouble within a word") << QStringLiteral("рубли") << QStringLiteral("рубли");
        // QString equality treats null and empty text alike, so this row asks only for an empty
        // result.
        QTest::addRow("empty") << QString() << QString();
    }

    void everyRoubleSpellingIsOneCode()
    {
        QFETCH(QString, given);
        QFETCH(QString, code);
        QCOMPARE(Currency::normalized(given), code);
    }
};

KORVALA_TEST(CurrencyTest)
#include "CurrencyTest.moc"

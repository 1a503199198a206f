/*
 * Checks the message shown for each listed kind of Автолига portal error. A row gives a kind, a
 * status code and the expected text; the test builds the error through the matching factory
 * function and then compares its kind, its code and the text as read in three ways.
 */
#include "suppliers/autoliga/AutoligaPortalError.h"

#include "support/TestRegistry.h"

#include <QTest>

class AutoligaPortalErrorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void describesEveryCase_data()
    {
        // The enum value travels through the table as an int and is cast back before the switch.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("statusCode");
        QTest::addColumn<QString>("description");
        QTest::addRow("http 400") << int(AutoligaPortalError::Kind::http) << 400
                                  << "Портал Автолиги: HTTP 400. Проверьте учётные данные портала.";
        QTest::addRow("http 401") << int(AutoligaPortalError::Kind::http) << 401
                                  << "Портал Автолиги: HTTP 401. Проверьте учётные данные портала.";
        // Kinds other than http have no status of their own and must report 0.
        QTest::addRow("missingCredentials")
            << int(AutoligaPortalError::Kind::missingCredentials) << 0
            << "Укажите логин и пароль портала Автолиги в настройках поставщика.";
        QTest::addRow("invalidResponse") << int(AutoligaPortalError::Kind::invalidResponse) << 0
                                         << "Портал Автолиги вернул ответ неизвестного формата.";
        QTest::addRow("invalidAddress") << int(AutoligaPortalError::Kind::invalidAddress) << 0
                                        << "Не удалось сформировать адрес запроса к порталу Автолиги.";
    }

    void describesEveryCase()
    {
        QFETCH(int, kind);
        QFETCH(int, statusCode);
        QFETCH(QString, description);
        // The cases are listed without a default, so a compiler that warns about unhandled enum
        // values can point out a new kind. The last case leaves the switch for the return after
        // it, so the function returns an error on each path.
        const auto make = [&]() -> AutoligaPortalError {
            switch (AutoligaPortalError::Kind(kind)) {
            case AutoligaPortalError::Kind::http:
                return AutoligaPortalError::http(statusCode);
            case AutoligaPortalError::Kind::missingCredentials:
                return AutoligaPortalError::missingCredentials();
            case AutoligaPortalError::Kind::invalidResponse:
                return AutoligaPortalError::invalidResponse();
            case AutoligaPortalError::Kind::invalidAddress:
                break;
            }
            return AutoligaPortalError::invalidAddress();
        };
        const AutoligaPortalError error = make();
        QCOMPARE(int(error.kind()), kind);
        QCOMPARE(error.statusCode(), statusCode);
        QCOMPARE(error.description(), description);
        // Shown through the common base, as the search and the freshness check do.
        QCOMPARE(describeError(error), description);
        // what() gives bytes, which must be UTF-8 for the Cyrillic text to come back intact.
        QCOMPARE(QString::fromUtf8(error.what()), description);
    }
};

KORVALA_TEST(AutoligaPortalErrorTest)
#include "AutoligaPortalErrorTest.moc"

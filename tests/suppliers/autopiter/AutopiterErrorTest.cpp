/*
 * Checks that each kind of AutopiterError carries its kind and its Russian message. A data table
 * names the cases by string; the test body turns the string into a real error through a helper and
 * compares the kind, the description, the text from the shared describing function and what().
 * Table and helper must use the same strings, since the helper never rejects one.
 */
#include "suppliers/autopiter/AutopiterError.h"

#include "support/TestRegistry.h"

#include <QTest>

namespace {

// A string that matches no branch ends as missingAuthorizationCookie, so a mistyped row name shows
// up as a kind mismatch in the test, not as a failure here.
AutopiterError makeError(const QString& kind)
{
    // The 503 reappears in the expected text of the httpStatus row; the two change together.
    if (kind == u"httpStatus")
        return AutopiterError::httpStatus(503);
    // The detail has no full stop of its own: the expected description puts it between a prefix
    // and a closing full stop.
    if (kind == u"invalidSOAPResponse")
        return AutopiterError::invalidSOAPResponse(QStringLiteral("HTTP 500: soap:Server Ошибка сервера"));
    if (kind == u"missingCredentials")
        return AutopiterError::missingCredentials();
    if (kind == u"invalidHTTPResponse")
        return AutopiterError::invalidHTTPResponse();
    if (kind == u"authorizationRejected")
        return AutopiterError::authorizationRejected();
    if (kind == u"expiredAuthorizationCookie")
        return AutopiterError::expiredAuthorizationCookie();
    return AutopiterError::missingAuthorizationCookie();
}

} // namespace

class AutopiterErrorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with the test by the _data suffix, so both are renamed together.
    void describesEveryCase_data()
    {
        QTest::addColumn<QString>("kindName");
        QTest::addColumn<AutopiterError::Kind>("kind");
        QTest::addColumn<QString>("description");
        QTest::addRow("httpStatus") << "httpStatus" << AutopiterError::Kind::httpStatus
                                    << "Autopiter вернул HTTP 503.";
        QTest::addRow("invalidSOAPResponse")
            << "invalidSOAPResponse" << AutopiterError::Kind::invalidSOAPResponse
            << "Некорректный SOAP-ответ Autopiter: HTTP 500: soap:Server Ошибка сервера.";
        QTest::addRow("missingCredentials")
            << "missingCredentials" << AutopiterError::Kind::missingCredentials
            << "Не указаны User ID или пароль Autopiter.";
        QTest::addRow("invalidHTTPResponse")
            << "invalidHTTPResponse" << AutopiterError::Kind::invalidHTTPResponse
            << "Autopiter вернул некорректный HTTP-ответ.";
        QTest::addRow("authorizationRejected")
            << "authorizationRejected" << AutopiterError::Kind::authorizationRejected
            << "Autopiter отклонил авторизацию.";
        QTest::addRow("missingAuthorizationCookie")
            << "missingAuthorizationCookie" << AutopiterError::Kind::missingAuthorizationCookie
            << "Autopiter подтвердил авторизацию, но не вернул AuthCoocies.";
        QTest::addRow("expiredAuthorizationCookie")
            << "expiredAuthorizationCookie" << AutopiterError::Kind::expiredAuthorizationCookie
            << "Autopiter подтвердил авторизацию, но AuthCoocies пришёл уже просроченным: проверьте дату и "
               "время на устройстве.";
    }

    void describesEveryCase()
    {
        QFETCH(QString, kindName);
        QFETCH(AutopiterError::Kind, kind);
        QFETCH(QString, description);
        const AutopiterError error = makeError(kindName);
        QCOMPARE(error.kind(), kind);
        QCOMPARE(error.description(), description);
        // The search shows errors through the common base, whatever their type.
        QCOMPARE(describeError(error), description);
        // what() yields bytes, so the Cyrillic text must be decoded as UTF-8 before it can equal
        // the QString.
        QCOMPARE(QString::fromUtf8(error.what()), description);
    }
};

KORVALA_TEST(AutopiterErrorTest)
#include "AutopiterErrorTest.moc"

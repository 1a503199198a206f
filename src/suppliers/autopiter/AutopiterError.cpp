/*
 * Builds every AutopiterError: each factory fixes one Kind together with its Russian description,
 * and the constructor hands that description to KorvalaError. A status code is passed only by
 * httpStatus and a SOAP text only by invalidSOAPResponse; the other factories leave the defaults
 * of 0 and empty text.
 */
#include "suppliers/autopiter/AutopiterError.h"

#include "model/TextNormalization.h"

// The factories return braced lists, which works only while this constructor is not explicit.
AutopiterError::AutopiterError(Kind kind, QString description, int statusCode, QString soapText)
    : KorvalaError(std::move(description))
    , m_kind(kind)
    , m_statusCode(statusCode)
    , m_soapText(std::move(soapText))
{}

AutopiterError AutopiterError::httpStatus(int statusCode)
{
    return {Kind::httpStatus, QStringLiteral("Autopiter вернул HTTP ") + QString::number(statusCode) + u'.',
            statusCode};
}

AutopiterError AutopiterError::invalidSOAPResponse(const QString& text)
{
    // The text may be the service's whole fault page.
    QString shown = TextNormalization::excerpt(text, supplierTextLimit);
    // A braced list is evaluated left to right, so the description copies the excerpt before the
    // last argument moves it out; a form without that order could leave the message empty. The 0
    // only fills the status code's place to reach the text's parameter.
    return {Kind::invalidSOAPResponse, QStringLiteral("Некорректный SOAP-ответ Autopiter: ") + shown + u'.',
            0, std::move(shown)};
}

AutopiterError AutopiterError::missingCredentials()
{
    return {Kind::missingCredentials, QStringLiteral("Не указаны User ID или пароль Autopiter.")};
}

AutopiterError AutopiterError::invalidHTTPResponse()
{
    return {Kind::invalidHTTPResponse, QStringLiteral("Autopiter вернул некорректный HTTP-ответ.")};
}

AutopiterError AutopiterError::authorizationRejected()
{
    return {Kind::authorizationRejected, QStringLiteral("Autopiter отклонил авторизацию.")};
}

AutopiterError AutopiterError::missingAuthorizationCookie()
{
    return {Kind::missingAuthorizationCookie,
            QStringLiteral("Autopiter подтвердил авторизацию, но не вернул AuthCoocies.")};
}

AutopiterError AutopiterError::expiredAuthorizationCookie()
{
    return {Kind::expiredAuthorizationCookie,
            QStringLiteral("Autopiter подтвердил авторизацию, но AuthCoocies пришёл уже просроченным: "
                           "проверьте дату и время на устройстве.")};
}

AutopiterError AutopiterError::sessionTaken()
{
    // Shown after the supplier's name ("Autopiter: ..."); the credentials are not to blame, so it says so.
    return {Kind::sessionTaken, QStringLiteral("сессию занял другой вход с этим аккаунтом; повторите поиск")};
}

/*
 * Builds the portal's failures, each factory pairing a Kind with a Russian message for the user.
 * The constructor is private, so other code starts from a factory; http() alone passes a status,
 * the rest keep the default 0.
 */
#include "suppliers/autoliga/AutoligaPortalError.h"

AutoligaPortalError::AutoligaPortalError(Kind kind, QString description, int statusCode)
    : KorvalaError(std::move(description))
    , m_kind(kind)
    , m_statusCode(statusCode)
{}

AutoligaPortalError AutoligaPortalError::http(int statusCode)
{
    // A rejected login answers with a plain HTTP error, hence the hint about the credentials.
    return {Kind::http,
            QStringLiteral("Портал Автолиги: HTTP ") + QString::number(statusCode) +
                QStringLiteral(". Проверьте учётные данные портала."),
            statusCode};
}

AutoligaPortalError AutoligaPortalError::missingCredentials()
{
    return {Kind::missingCredentials,
            QStringLiteral("Укажите логин и пароль портала Автолиги в настройках поставщика.")};
}

// AutoligaClient raises this when an answer has no status or its body went past the session's cap.
AutoligaPortalError AutoligaPortalError::invalidResponse()
{
    return {Kind::invalidResponse, QStringLiteral("Портал Автолиги вернул ответ неизвестного формата.")};
}

AutoligaPortalError AutoligaPortalError::invalidAddress()
{
    return {Kind::invalidAddress,
            QStringLiteral("Не удалось сформировать адрес запроса к порталу Автолиги.")};
}

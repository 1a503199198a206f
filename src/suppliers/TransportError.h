#pragma once

#include "model/KorvalaError.h"

#include <QNetworkReply>

// A failure of the HTTP transport itself (no connection, time-out, cancellation, TLS). The user reads a
// fixed Russian text chosen by the failure's kind; Qt's own (English) words for it are the detail, for
// whoever opens the supplier's full error.
class TransportError : public KorvalaError {
public:
    // A failure as Qt reports it.
    TransportError(QNetworkReply::NetworkError code, const QString& qtText)
        : KorvalaError(describe(code), qtText)
        , m_code(code)
    {}

    // A failure that we word ourselves (a redirect or an address we refuse): the text is for the user.
    TransportError(QNetworkReply::NetworkError code, QString description, QString detail)
        : KorvalaError(std::move(description), std::move(detail))
        , m_code(code)
    {}

    [[nodiscard]] QNetworkReply::NetworkError code() const { return m_code; }

    // An exchange ended before its answer: cancelled through its token, or its session or client ended.
    // Worded as Qt words an aborted reply, so that every cancellation reads the same whoever noticed it.
    [[nodiscard]] static TransportError cancelled()
    {
        return {QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled")};
    }

    // The user's text for a code, without a final point: it follows the supplier's name.
    [[nodiscard]] static QString describe(QNetworkReply::NetworkError code)
    {
        switch (code) {
        case QNetworkReply::ConnectionRefusedError:
            return QStringLiteral("не удалось подключиться к серверу");
        case QNetworkReply::HostNotFoundError:
            return QStringLiteral("сервер не найден");
        case QNetworkReply::TimeoutError:
            return QStringLiteral("сервер не ответил вовремя");
        case QNetworkReply::SslHandshakeFailedError:
            return QStringLiteral("не удалось установить защищённое соединение");
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
            return QStringLiteral("нет подключения к сети");
        case QNetworkReply::RemoteHostClosedError:
            return QStringLiteral("сервер прервал соединение");
        case QNetworkReply::OperationCanceledError:
            return QStringLiteral("запрос отменён");
        // An answer came but its body could not be taken in (it failed to inflate, say).
        case QNetworkReply::UnknownContentError:
            return QStringLiteral("ответ не удалось прочитать");
        default:
            return QStringLiteral("ошибка сети");
        }
    }

private:
    QNetworkReply::NetworkError m_code;
};

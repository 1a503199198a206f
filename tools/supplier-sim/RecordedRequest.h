#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>
#include <utility>

// One request as a simulator received it, for tests to check what a client sent.
struct RecordedRequest {
    QByteArray method;
    QUrl url;
    // Decoded as web servers decode a query: "+" is a space, then percent-escapes; in the order sent.
    QList<std::pair<QString, QString>> queryItems;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of the first header of that name, in any letter case.
    [[nodiscard]] std::optional<QByteArray> header(const QByteArray& name) const
    {
        for (const auto& [headerName, value] : headers)
            if (headerName.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return std::nullopt;
    }

    [[nodiscard]] std::optional<QString> queryItem(const QString& name) const
    {
        for (const auto& [itemName, value] : queryItems)
            if (itemName == name)
                return value;
        return std::nullopt;
    }
};

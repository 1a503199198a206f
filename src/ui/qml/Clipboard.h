#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

// The system clipboard for the screens: a long press on a result row copies its brand and article.
class Clipboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static void copy(const QString& text);
    [[nodiscard]] Q_INVOKABLE static QString text();
};

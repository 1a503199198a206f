#pragma once

#include <QByteArray>
#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// What one run of korvala-cli left behind.
struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The environment of a korvala-cli run in a profile of its own: its home, settings and data live in the
// temporary folder, so runs never touch the user's stores. `extra` adds or overrides variables.
inline QProcessEnvironment cliEnvironment(const QTemporaryDir& profile, const QHash<QString, QString>& extra = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), profile.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), profile.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), profile.filePath(QStringLiteral("data")));
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        environment.insert(it.key(), it.value());
    return environment;
}

#include "cli/CredentialsCommand.h"

#include "cli/CliCommand.h"
#include "suppliers/KeychainStore.h"
#include "suppliers/SupplierDescriptor.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

QStringList knownAccounts()
{
    QStringList accounts;
    for (const char* account : CredentialAccounts::all)
        accounts.append(QString::fromLatin1(account));
    return accounts;
}

// One line of standard input, without its line feed; nothing else is changed.
QString readValueLine()
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return {};
    QByteArray line = input.readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    return QString::fromUtf8(line);
}

QCoro::Task<int> setCredential(QString account, QString value)
{
    try {
        co_await KeychainStore::shared().save(value, account);
        standardOutput() << "Сохранено: " << account << '\n';
    } catch (const KeychainStore::KeychainError& error) {
        standardOutput() << "Не удалось сохранить " << account << ": " << error.description() << '\n';
        co_return CliExit::failed;
    }
    co_return CliExit::ran;
}

QCoro::Task<int> printStatus()
{
    QTextStream& out = standardOutput();
    for (const QString& account : knownAccounts()) {
        out << account << ": ";
        try {
            const auto value = co_await KeychainStore::shared().readString(account);
            out << (value ? "сохранено" : "нет") << '\n';
        } catch (const KeychainStore::KeychainError& error) {
            out << "ошибка: " << error.description() << '\n';
        }
    }
    co_return CliExit::ran;
}

int runToCompletion(QCoro::Task<int> task)
{
    int status = CliExit::ran;
    bool done = false;
    task.then([&](int result) {
        status = result;
        done = true;
        QCoreApplication::quit();
    });
    if (!done)
        QCoreApplication::exec();
    standardOutput().flush();
    return status;
}

} // namespace

int runCredentialsCommand(const QStringList& arguments)
{
    const QString usage = QStringLiteral("usage: korvala-cli credentials set ACCOUNT | status");
    if (arguments.isEmpty())
        throw UsageError(usage);
    if (arguments[0] == QLatin1String("status") && arguments.size() == 1)
        return runToCompletion(printStatus());
    if (arguments[0] == QLatin1String("set") && arguments.size() == 2) {
        const QString& account = arguments[1];
        if (!knownAccounts().contains(account))
            throw UsageError(QStringLiteral("unknown account: ") + account + QStringLiteral(" (") +
                             knownAccounts().join(QStringLiteral(", ")) + u')');
        return runToCompletion(setCredential(account, readValueLine()));
    }
    throw UsageError(usage);
}

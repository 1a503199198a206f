#include "cli/CredentialsCommand.h"

#include "assembly/SupplierWiring.h"
#include "cli/CliCommand.h"
#include "cli/CliRun.h"
#include "model/SupplierTable.h"
#include "suppliers/KeychainStore.h"

#include <QFile>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

// Turns off the echo of a terminal on standard input while it lives, so a typed secret stays off the
// screen; does nothing when the input is a pipe or a file.
class HiddenTerminalInput {
public:
    HiddenTerminalInput()
    {
        if (isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &m_saved) != 0)
            return;
        termios hidden = m_saved;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden) == 0;
    }
    ~HiddenTerminalInput()
    {
        if (!m_active)
            return;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
        std::fputc('\n', stderr); // the user's Enter was not echoed either
    }
    HiddenTerminalInput(const HiddenTerminalInput&) = delete;
    HiddenTerminalInput& operator=(const HiddenTerminalInput&) = delete;

    [[nodiscard]] bool active() const { return m_active; }

private:
    termios m_saved{};
    bool m_active = false;
};

// One line of standard input, without its line feed (and carriage return); nothing else is changed.
QString readValueLine(const QString& account)
{
    HiddenTerminalInput hidden;
    if (hidden.active())
        std::fprintf(stderr, "%s: ", account.toLocal8Bit().constData());
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return {};
    QByteArray line = input.readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

QCoro::Task<int> setCredential(QString account, QString value)
{
    try {
        co_await KeychainStore::shared().save(value, account);
        // What the old credentials gave must not serve the next search (the app's, too: its jar reads the
        // cookie file again once it changed).
        for (const SupplierTableEntry& supplier : SupplierTable::all()) {
            if (supplier.credentialAccounts().contains(account))
                SupplierWiring::credentialsSaved(supplier.kind);
        }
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
    for (const QString& account : SupplierTable::credentialAccounts()) {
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
        const QStringList accounts = SupplierTable::credentialAccounts();
        if (!accounts.contains(account))
            throw UsageError(QStringLiteral("unknown account: ") + account + QStringLiteral(" (") +
                             accounts.join(QStringLiteral(", ")) + u')');
        const QString value = readValueLine(account);
        // An empty line would overwrite a saved credential with nothing; that is never what was meant.
        if (value.isEmpty())
            throw UsageError(QStringLiteral("no value for ") + account +
                             QStringLiteral(" on standard input; nothing was saved"));
        return runToCompletion(setCredential(account, value));
    }
    throw UsageError(usage);
}

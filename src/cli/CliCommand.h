#pragma once

#include <QStringList>
#include <QTextStream>
#include <stdexcept>

// Exit statuses of korvala-cli.
namespace CliExit {
inline constexpr int ran = 0;
inline constexpr int failed = 1; // the command could not do its work (a credential not saved)
inline constexpr int usage = 2;
} // namespace CliExit

// A mistake in the command line; main prints the message on one line and exits with CliExit::usage.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message)
        : std::runtime_error(message.toStdString())
    {}
};

[[nodiscard]] inline QTextStream& standardOutput()
{
    static QTextStream stream(stdout);
    return stream;
}

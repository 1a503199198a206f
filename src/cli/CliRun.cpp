/*
 * Lets ordinary blocking code run a coroutine to its end. A wrapper coroutine awaits the task,
 * stores its status or failure in a shared Completion and then quits the event loop, from which
 * runToCompletion returns that status.
 */
#include "cli/CliRun.h"

#include "cli/CliCommand.h"
#include "model/KorvalaError.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>

namespace {

struct Completion {
    bool done = false;
    // Starting as failed makes a loop that was ended by some other quit report a failure.
    int status = CliExit::failed;
};

// Owns nothing of the caller's frame: the shared completion outlives whichever side ends first.
QCoro::Task<> await(QCoro::Task<int> task, std::shared_ptr<Completion> completion)
{
    try {
        completion->status = co_await task;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvala-cli: %s\n", describeError(error).toLocal8Bit().constData());
        completion->status = CliExit::failed;
    } catch (...) {
        std::fprintf(stderr, "korvala-cli: unexpected failure\n");
        completion->status = CliExit::failed;
    }
    completion->done = true;
    QCoreApplication::quit();
}

} // namespace

int runToCompletion(QCoro::Task<int> task)
{
    auto completion = std::make_shared<Completion>();
    auto waiting = await(std::move(task), completion);
    // A task that never suspended has already called quit, which has no effect before the loop
    // runs, so exec would wait for good.
    if (!completion->done)
        QCoreApplication::exec();
    standardOutput().flush();
    return completion->status;
}

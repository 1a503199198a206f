#pragma once

#include <QCoroTask>

// Runs a command's coroutine in the application's event loop and returns its exit status. Whatever
// happens inside, it comes back: an exception the command did not expect is printed on standard error
// and ends the command with CliExit::failed.
[[nodiscard]] int runToCompletion(QCoro::Task<int> task);

#pragma once

#include "model/KorvalaError.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>
#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

// How a coroutine ended: its value, or the exception it threw. QCoro::waitFor never returns from a task
// that throws, and tests of error paths need exactly those.
template<typename T> struct TaskOutcome {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    std::optional<Value> value;
    std::exception_ptr error;

    [[nodiscard]] bool failed() const { return bool(error); }

    // The error's user-facing text; empty after a success.
    [[nodiscard]] QString errorDescription() const
    {
        if (!error)
            return {};
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& thrown) {
            return describeError(thrown);
        } catch (...) {
            return QStringLiteral("(not a std::exception)");
        }
    }

    // The error as E when it is one (or derives from it).
    template<typename E> [[nodiscard]] std::optional<E> errorAs() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E& thrown) {
            return thrown;
        } catch (...) {
            return std::nullopt;
        }
    }
};

namespace TaskOutcomeDetail {

template<typename T>
QCoro::Task<> capture(QCoro::Task<T>& task, TaskOutcome<T>& outcome, bool& done, QEventLoop& loop)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome.value.emplace();
        } else {
            outcome.value.emplace(co_await task);
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    done = true;
    loop.quit();
}

} // namespace TaskOutcomeDetail

// Runs the event loop (tests only) until the task ends. A task that is still running after the limit
// aborts the test program: its frame refers to this one, so there is no safe way to go on.
template<typename T>
TaskOutcome<T> runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    TaskOutcome<T> outcome;
    bool done = false;
    QEventLoop loop;
    auto capture = TaskOutcomeDetail::capture(task, outcome, done, loop);
    if (!done) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        qFatal("A task did not finish within %lld ms", static_cast<long long>(limit.count()));
    return outcome;
}

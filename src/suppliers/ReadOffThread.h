#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace ReadOffThreadDetail {

// What the worker hands back: the result, or whatever it threw. A QFuture carries only exceptions derived
// from QException and turns every other one into a QUnhandledException; the readers throw our own error
// types, which must reach the caller as they were thrown.
template<typename Result> struct Outcome {
    std::optional<Result> value;
    std::exception_ptr failure;
};

} // namespace ReadOffThreadDetail

// Runs read(input) on a thread of the global pool and resumes the awaiting coroutine on its own thread
// with the result, or with the exception read threw, unchanged. Reading a large answer and making its
// records takes tens of milliseconds that would otherwise freeze the screen.
//
// Both the function and its input are taken by value and moved to the worker, and the result is moved
// back: read must work on values only and touch no object that lives on the caller's thread (no QObject,
// no state shared with the caller) — everything it needs goes in through its captures or the input.
template<typename Read, typename Input>
QCoro::Task<std::invoke_result_t<Read&, Input&&>> readOffThread(Read read, Input input)
{
    using Result = std::invoke_result_t<Read&, Input&&>;
    using Outcome = ReadOffThreadDetail::Outcome<Result>;
    QFuture<Outcome> work =
        QtConcurrent::run([read = std::move(read), input = std::move(input)]() mutable -> Outcome {
            try {
                return Outcome{std::invoke(read, std::move(input)), nullptr};
            } catch (...) {
                return Outcome{std::nullopt, std::current_exception()};
            }
        });
    // Awaited as a plain future and then taken, not awaited for its result: the result would be a copy
    // sharing its records with the future's store, so that every later change to them (appending one
    // answer's offers to another's) would copy each record on this thread.
    co_await QFuture<void>(work);
    Outcome outcome = work.takeResult();
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return std::move(*outcome.value);
}

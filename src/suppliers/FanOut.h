#pragma once

#include "model/KorvalaError.h"
#include "model/PerformanceLog.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// A search that asks a supplier once per item (a brand, a catalog article) asks for every item at once
// and joins the answers. An item that fails loses only its own part: it leaves a line in the
// performance log, and the search goes on with the others; when every item failed, the first failure
// (the first to end) is thrown, so that a supplier that could not answer is not reported as having
// found nothing.
namespace FanOut {

template<typename Result> struct Joined {
    // The values of the items that succeeded, in the order their requests finished.
    QList<Result> values;
    qsizetype failures = 0;
    qsizetype items = 0;
    // The first failure to end, when some item failed: what a partial answer says it lost.
    std::exception_ptr firstFailure;
};

namespace Detail {

template<typename Result> struct Finished {
    qsizetype index = 0;
    std::optional<Result> value;
    std::exception_ptr failure;
};

// Holds its own copy of the work (so a lambda's captures live as long as its task) and of the item, and
// appends its outcome to the list it shares with the join when it ends: nothing points into the join's
// frame, and the list stands in the order the items finished.
template<typename Result, typename Work, typename Item>
QCoro::Task<> child(Work work, Item item, qsizetype index, std::shared_ptr<QList<Finished<Result>>> finished)
{
    Finished<Result> outcome;
    outcome.index = index;
    try {
        // Workaround for GCC 12, the fault described at all(): not awaited in one expression with the
        // call. Removed with the one there.
        QCoro::Task<Result> task = work(std::move(item));
        outcome.value = co_await task;
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    finished->append(std::move(outcome));
}

} // namespace Detail

template<typename Work, typename Item>
using ResultOf = typename std::invoke_result_t<Work&, Item>::value_type;

// Runs work(item) for every item side by side (each a QCoro::Task<Result>) and waits for all of them.
// A failed item writes "⚠️ <label(item)>: <description of the failure>" to the performance log, in the
// order the items finished, once all have finished. Throws the first failure when every item failed; gives
// nothing, and asks nothing, for no items.
//
// Everything is taken by value: the work and the label are copied, so they must not refer into a frame
// that may end before the join (see HttpSession.h for the rules of coroutines that send).
//
// Pass the work and the label as named objects, and await the returned task rather than the call.
// Workaround for GCC 12 (12.2): it destroys a lambda written as an argument inside the awaited
// expression once too often, and a QString it captured is freed while a request still uses it. Remove
// once GCC 12 is no longer a compiler we build with and the compilers left pass the tests under
// AddressSanitizer (scripts/sanitizers.sh) with the lambda written in place.
template<typename Item, typename Work, typename Label>
QCoro::Task<Joined<ResultOf<Work, Item>>> all(QList<Item> items, Work work, Label label)
{
    using Result = ResultOf<Work, Item>;
    auto finished = std::make_shared<QList<Detail::Finished<Result>>>();
    std::vector<QCoro::Task<>> children;
    children.reserve(std::size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i)
        children.push_back(Detail::child<Result>(work, items.at(i), i, finished));
    for (QCoro::Task<>& child : children)
        co_await child;

    Joined<Result> joined;
    joined.items = items.size();
    for (Detail::Finished<Result>& outcome : *finished) {
        if (outcome.failure) {
            ++joined.failures;
            if (!joined.firstFailure)
                joined.firstFailure = outcome.failure;
            PerformanceLog::append(QStringLiteral("⚠️ ") + label(items.at(outcome.index)) +
                                   QStringLiteral(": ") + describeFailure(outcome.failure));
            continue;
        }
        joined.values.append(std::move(*outcome.value));
    }
    if (joined.items > 0 && joined.failures == joined.items)
        std::rethrow_exception(joined.firstFailure);
    co_return joined;
}

} // namespace FanOut

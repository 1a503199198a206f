/*
 * Pairs each expected supplier with a promise that is fulfilled once, by whichever comes first:
 * the end of its run or a decision to stop waiting. Both ways go through answer(), which finishes
 * the promise and tells the listener. An entry stays in the map after its answer, marked as
 * answered, so that a late result is recognised and dropped.
 */
#include "search/SupplierAnswers.h"

std::shared_ptr<SupplierAnswers> makeSupplierAnswers()
{
    auto answers = std::make_shared<SupplierAnswers>();
    // Held weakly, so that the object does not keep itself alive.
    answers->m_self = answers;
    return answers;
}

QFuture<SupplierSearchResult> SupplierAnswers::expect(SupplierKind kind,
                                                      QCoro::Task<SupplierSearchResult> run)
{
    auto promise = std::make_shared<QPromise<SupplierSearchResult>>();
    promise->start();
    // Must precede deliver(): a run that has already ended is delivered during that call, and
    // answer() would find no entry.
    m_expected.insert(kind, Expected{promise, false});
    QFuture<SupplierSearchResult> future = promise->future();
    // The delivery runs on by itself: its task is let go here and ends when the run does.
    (void)deliver(m_self, kind, std::move(run));
    return future;
}

QCoro::Task<> SupplierAnswers::deliver(std::weak_ptr<SupplierAnswers> self, SupplierKind kind,
                                       QCoro::Task<SupplierSearchResult> run)
{
    SupplierSearchResult result = co_await run;
    // The answers may have gone with their search once nobody waited for this run any more.
    if (const std::shared_ptr<SupplierAnswers> answers = self.lock())
        answers->answer(kind, std::move(result));
}

void SupplierAnswers::answer(SupplierKind kind, SupplierSearchResult result)
{
    auto expected = m_expected.find(kind);
    if (expected == m_expected.end() || expected->answered)
        return;
    // Marked before the promise finishes, so a repeated answer stops at the check above.
    expected->answered = true;
    const Promise promise = expected->promise;
    promise->addResult(result);
    promise->finish();
    if (m_listener)
        m_listener(kind, result);
}

bool SupplierAnswers::stopWaitingFor(SupplierKind kind)
{
    if (!isAsked(kind))
        return false;
    answer(kind, SupplierSearchFailure{SupplierTable::entry(kind).runName + QStringLiteral(": ") +
                                           QString::fromUtf16(notWaitedFor),
                                       {}});
    return true;
}

void SupplierAnswers::stopWaitingForAll()
{
    // keys() returns a copy, so the loop does not walk the map while answers are given; suppliers
    // that have answered are skipped.
    for (const SupplierKind kind : m_expected.keys())
        stopWaitingFor(kind);
}

bool SupplierAnswers::isAsked(SupplierKind kind) const
{
    const auto expected = m_expected.constFind(kind);
    return expected != m_expected.cend() && !expected->answered;
}

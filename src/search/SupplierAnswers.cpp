#include "search/SupplierAnswers.h"

std::shared_ptr<SupplierAnswers> makeSupplierAnswers()
{
    auto answers = std::make_shared<SupplierAnswers>();
    answers->m_self = answers;
    return answers;
}

QFuture<SupplierSearchResult> SupplierAnswers::expect(SupplierKind kind, QCoro::Task<SupplierSearchResult> run)
{
    auto promise = std::make_shared<QPromise<SupplierSearchResult>>();
    promise->start();
    m_promises.insert(kind, promise);
    QFuture<SupplierSearchResult> future = promise->future();
    // The delivery runs on by itself: its task is let go here and ends when the run does.
    (void)deliver(m_self, kind, std::move(promise), std::move(run));
    return future;
}

QCoro::Task<> SupplierAnswers::deliver(std::weak_ptr<SupplierAnswers> self, SupplierKind kind, Promise promise,
                                      QCoro::Task<SupplierSearchResult> run)
{
    SupplierSearchResult result = co_await run;
    // The answers may have gone with their search when the user stopped waiting for this run.
    if (const std::shared_ptr<SupplierAnswers> answers = self.lock())
        answers->answer(kind, promise, std::move(result));
}

void SupplierAnswers::answer(SupplierKind kind, const Promise& promise, SupplierSearchResult result)
{
    if (promise->future().isFinished())
        return;
    promise->addResult(result);
    promise->finish();
    if (m_listener)
        m_listener(kind, result);
}

bool SupplierAnswers::stopWaitingFor(SupplierKind kind)
{
    if (!isAsked(kind))
        return false;
    answer(kind, m_promises.value(kind),
           SupplierSearchFailure{SupplierTable::entry(kind).runName + QStringLiteral(": ") +
                                     QString::fromUtf16(notWaitedFor),
                                 {}});
    return true;
}

bool SupplierAnswers::isAsked(SupplierKind kind) const
{
    const Promise promise = m_promises.value(kind);
    return promise && !promise->future().isFinished();
}

#pragma once

#include "model/SupplierTable.h"
#include "search/SupplierSearchResult.h"

#include <QCoroTask>
#include <QFuture>
#include <QMap>
#include <QPromise>
#include <functional>
#include <memory>

// The answers of one search's suppliers, each given once: by the supplier's run when it ends, or by the
// user who stopped waiting for it first. A run given up on goes on to its end in the background and its
// answer is dropped. Everything happens on the thread that started the search; the search and the screen
// that started it share this object.
class SupplierAnswers {
public:
    // Told of each answer as it is given, before whoever awaits it resumes.
    using Listener = std::function<void(SupplierKind, const SupplierSearchResult&)>;

    // The text a supplier given up on answers with, after its run name.
    static constexpr auto notWaitedFor = u"не дождались ответа";

    void setListener(Listener listener) { m_listener = std::move(listener); }

    // Waits for the supplier's run; its answer, or the one it is given up with, comes in the future.
    [[nodiscard]] QFuture<SupplierSearchResult> expect(SupplierKind kind,
                                                       QCoro::Task<SupplierSearchResult> run);

    // Answers for a supplier still being asked with "run name: не дождались ответа"; false, and nothing
    // changes, when it has answered already or was never asked.
    bool stopWaitingFor(SupplierKind kind);

    // Stops waiting for every supplier still being asked: the search then ends at once with what came.
    void stopWaitingForAll();

    // Asked and not answered yet.
    [[nodiscard]] bool isAsked(SupplierKind kind) const;

private:
    using Promise = std::shared_ptr<QPromise<SupplierSearchResult>>;
    struct Expected {
        Promise promise;
        // Kept here: the future's own state cannot tell, as taking its result resets it.
        bool answered = false;
    };

    static QCoro::Task<> deliver(std::weak_ptr<SupplierAnswers> self, SupplierKind kind,
                                 QCoro::Task<SupplierSearchResult> run);
    void answer(SupplierKind kind, SupplierSearchResult result);

    // Set by expect(): the object must be held by a shared pointer for its runs to reach it.
    std::weak_ptr<SupplierAnswers> m_self;
    QMap<SupplierKind, Expected> m_expected;
    Listener m_listener;

    friend std::shared_ptr<SupplierAnswers> makeSupplierAnswers();
};

[[nodiscard]] std::shared_ptr<SupplierAnswers> makeSupplierAnswers();

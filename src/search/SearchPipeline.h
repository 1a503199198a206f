#pragma once

#include "model/PartOffer.h"
#include "model/PerformanceLog.h"
#include "model/SupplierOffer.h"
#include "model/SupplierTable.h"
#include "search/SupplierAnswers.h"
#include "suppliers/Supplier.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// How one switched-on supplier's run ended.
struct SupplierOutcome {
    SupplierKind supplier{};
    qsizetype offerCount = 0; // offers it gave, before duplicates and other kinds of part were dropped
    bool failed = false;      // it gave nothing: `problem` says why
    QString problem;          // "run name: description" of a failure or of what it left out; else empty
    QString detail;           // the failing layer's own words under `problem`; often empty
    bool pending = false;     // still being asked: nothing else is set yet
};

// What a search publishes when it ends.
struct SearchOutcome {
    QList<SupplierOffer> offers;
    // The offers as table rows, made on a worker, as at the time they were made; empty when not made.
    std::optional<QList<PartOffer>> rows;
    // One per switched-on supplier, in the order they are asked.
    QList<SupplierOutcome> suppliers;
    std::optional<QString> errorMessage;
    std::optional<QString> statusMessage;
    double seconds = 0;
};

// What a search has while some of its suppliers are still being asked: the offers of those that have
// answered, deduplicated and guarded as the final result would have them from those suppliers alone.
struct SearchProgress {
    QList<SupplierOffer> offers;
    // The offers as table rows, made on the worker too, as at the time they were made.
    QList<PartOffer> rows;
    // One per switched-on supplier, in the order they are asked; those still asked are pending.
    QList<SupplierOutcome> suppliers;
    // Since the search began.
    double seconds = 0;
};

// One search from the switches to the published texts: the switched-on suppliers, the merge, duplicate
// removal, the semantic guard, the status or error text and the performance log's record. It takes
// everything by value and refers to nothing outside itself, so it runs to its end whatever happens to
// whoever started it, and it never throws: an unexpected failure becomes an error text.
namespace SearchPipeline {

struct Request {
    QString article; // normalized
    // The switched-on suppliers; they are asked, and their results taken, in the supplier table's order.
    QList<SupplierKind> switchedOn;
    SupplierList suppliers;
    // Where the suppliers' answers are given; the caller keeps it to stop waiting for one. Made by the
    // search when empty.
    std::shared_ptr<SupplierAnswers> answers;
    // Told, on the search's thread, of what the search has each time a supplier answers while others are
    // still asked; never after the search ended, and a report never follows a later one. May be empty.
    std::function<void(SearchProgress)> progress;
    // Where the search's lines go; set by the search.
    std::shared_ptr<PerformanceLog::Record> log;
};

[[nodiscard]] QCoro::Task<SearchOutcome> run(Request request);

// Counts, over lists of offers taken in order, the brands of the offers whose article is the searched one.
// A search counts each supplier's list as it comes, so that only the last one is counted once all are in.
class BrandCount {
public:
    explicit BrandCount(QString normalizedArticle);

    void count(const QList<SupplierOffer>& offers);
    // The brand counted most often (first seen wins a tie); empty when none qualified.
    [[nodiscard]] QString leader() const;

private:
    QString m_article;
    QHash<QString, qsizetype> m_positions;   // normalized brand → its place in m_counts
    QList<std::pair<QString, int>> m_counts; // in the order the brands were first seen
};

// The brand most often named by the offers (of all the lists, in order) whose article is the searched one
// (first seen wins a tie); empty when none qualifies. The portal is asked with it.
[[nodiscard]] QString brandHint(const QList<QList<SupplierOffer>>& offerLists,
                                const QString& normalizedArticle);

} // namespace SearchPipeline

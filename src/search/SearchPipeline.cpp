#include "search/SearchPipeline.h"

#include "model/KeepMarked.h"
#include "model/KorvalaError.h"
#include "model/OfferDeduplication.h"
#include "model/OfferSemanticGuard.h"
#include "model/PartialOffersError.h"
#include "model/PerformanceLog.h"
#include "model/TextNormalization.h"
#include "search/SupplierSearchResult.h"
#include "suppliers/ReadOffThread.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QPromise>
#include <QTimeZone>
#include <algorithm>
#include <memory>
#include <tuple>

using namespace std::chrono_literals;

namespace {

// Seconds with three decimals, as every timing line of the log shows them.
QString secondsText(qint64 nanoseconds)
{
    return QString::asprintf("%.3f", double(nanoseconds) / 1e9);
}

// One supplier's run: its own timing lines, and its outcome as a value; a failure never escapes. The
// supplier is held for as long as its search runs.
QCoro::Task<SupplierSearchResult> timedSupplierRun(std::shared_ptr<Supplier> supplier, SupplierKind kind,
                                                   QString article, QFuture<QString> brandHint,
                                                   std::shared_ptr<PerformanceLog::Record> log)
{
    const QString name = SupplierTable::entry(kind).runName;
    QElapsedTimer clock;
    clock.start();
    log->append(QStringLiteral("▶️ ") + name + QStringLiteral(": старт"));
    QString description;
    QString detail;
    try {
        if (!supplier)
            throwNotConnectedToSearch();
        auto pending = supplier->search(std::move(article), std::move(brandHint));
        QList<SupplierOffer> offers = co_await pending;
        log->append(QStringLiteral("✅ ") + name + QStringLiteral(": ") + secondsText(clock.nsecsElapsed()) +
                    QStringLiteral(" с · ") + QString::number(offers.size()) +
                    QStringLiteral(" предложений"));
        co_return SupplierSearchSuccess{std::move(offers), {}, {}};
    } catch (const PartialOffersError& partial) {
        // What did come is shown; what did not is said, never lost in silence.
        log->append(QStringLiteral("✅ ") + name + QStringLiteral(": ") + secondsText(clock.nsecsElapsed()) +
                    QStringLiteral(" с · ") + QString::number(partial.offers().size()) +
                    QStringLiteral(" предложений · ") + partial.description());
        co_return SupplierSearchSuccess{partial.offers(), name + QStringLiteral(": ") + partial.description(),
                                        partial.detail()};
    } catch (...) {
        description = describeFailure(std::current_exception());
        detail = failureDetail(std::current_exception());
    }
    log->append(QStringLiteral("❌ ") + name + QStringLiteral(": ") + secondsText(clock.nsecsElapsed()) +
                QStringLiteral(" с · ") + description);
    co_return SupplierSearchFailure{name + QStringLiteral(": ") + description, std::move(detail)};
}

// Lets the event loop run between two steps of the search's end: each step stays on the UI thread, one
// at a time, but the screen may draw a frame between them instead of waiting for all of them at once.
QCoro::Task<> nextEventLoopTurn()
{
    co_await QCoro::sleepFor(0ms);
}

using GuardReadings = std::vector<OfferSemanticGuard::OfferReading>;

// The guard's reading of the first two suppliers' offers, done on a worker while the portal answers. The
// lists come in by value and go when the reading ends, before the search merges them: shared past that
// point, the merge would copy every offer instead of moving it.
QList<GuardReadings> readForGuard(QList<QList<SupplierOffer>> offerLists, const QString& article)
{
    QList<GuardReadings> readings;
    for (const QList<SupplierOffer>& offers : offerLists)
        readings.append(OfferSemanticGuard::read(offers, article));
    return readings;
}

// How a supplier's result reads in the outcomes: its count, or its failure, and what it left out.
SupplierOutcome outcomeOf(SupplierKind kind, const SupplierSearchResult& result)
{
    SupplierOutcome outcome;
    outcome.supplier = kind;
    if (const auto* success = std::get_if<SupplierSearchSuccess>(&result)) {
        outcome.offerCount = success->offers.size();
        outcome.problem = success->shortfall;
        outcome.detail = success->shortfallDetail;
    } else {
        const auto& failure = std::get<SupplierSearchFailure>(result);
        outcome.failed = true;
        outcome.problem = failure.text;
        outcome.detail = failure.detail;
    }
    return outcome;
}

// The offers of the suppliers that answered, given in table order, as the final result would have them
// from those suppliers alone: merged, without duplicates, and guarded. It runs on a worker.
QList<SupplierOffer> offersSoFar(QList<QList<SupplierOffer>> offerLists, const QString& article)
{
    OfferDeduplication::Deduplicator deduplicator;
    QList<SupplierOffer> offers;
    for (QList<SupplierOffer>& more : offerLists) {
        const qsizetype from = offers.size();
        const std::vector<bool> first = deduplicator.firstOccurrences(more);
        offers.append(std::move(more));
        keepMarked(offers, first, from);
    }
    const GuardReadings readings = OfferSemanticGuard::read(offers, article);
    return OfferSemanticGuard::apply(std::move(offers), article, readings);
}

// The reports of a search's progress: each time a supplier answers while others are still asked, what
// the search has then is made on a worker and handed to the caller's report. A report made after a later
// one, or after the search ended, is dropped.
class ProgressReports : public std::enable_shared_from_this<ProgressReports> {
public:
    ProgressReports(QString article, QList<SupplierKind> asked, std::function<void(SearchProgress)> report)
        : m_article(std::move(article))
        , m_asked(std::move(asked))
        , m_report(std::move(report))
        , m_answers(m_asked.size())
    {
        m_clock.start();
    }

    void answered(SupplierKind kind, const SupplierSearchResult& result)
    {
        const qsizetype position = m_asked.indexOf(kind);
        if (m_ended || position < 0)
            return;
        m_answers[position] = result;
        if (std::all_of(m_answers.cbegin(), m_answers.cend(),
                        [](const auto& answer) { return answer.has_value(); })) {
            // The search's own end follows: no report, and the lists are let go for its merge.
            end();
            return;
        }
        QList<QList<SupplierOffer>> offerLists;
        SearchProgress progress;
        for (qsizetype i = 0; i < m_asked.size(); ++i) {
            if (!m_answers[i]) {
                SupplierOutcome pending;
                pending.supplier = m_asked[i];
                pending.pending = true;
                progress.suppliers.append(std::move(pending));
                continue;
            }
            progress.suppliers.append(outcomeOf(m_asked[i], *m_answers[i]));
            if (const auto* success = std::get_if<SupplierSearchSuccess>(&*m_answers[i]))
                offerLists.append(success->offers);
        }
        const auto pending = std::count(m_answers.cbegin(), m_answers.cend(), std::nullopt);
        (void)compose(shared_from_this(), ++m_made, std::move(offerLists), std::move(progress));
        // With one supplier left, its answer ends the search and no report follows: the lists go now, so
        // that the search's merge moves them instead of copying every offer.
        if (pending <= 1) {
            for (auto& answer : m_answers) {
                if (answer)
                    answer = SupplierSearchResult(SupplierSearchFailure{});
            }
        }
    }

    void end()
    {
        m_ended = true;
        m_answers.assign(m_answers.size(), std::nullopt);
    }

private:
    static QCoro::Task<> compose(std::shared_ptr<ProgressReports> self, int number,
                                 QList<QList<SupplierOffer>> offerLists, SearchProgress progress)
    {
        try {
            // Workaround for GCC 12 (12.2): a lambda written as an argument inside the awaited expression
            // is destroyed twice (see FanOut.h); built apart, it is not.
            auto composing = readOffThread(
                [article = self->m_article](QList<QList<SupplierOffer>> lists) {
                    QList<SupplierOffer> offers = offersSoFar(std::move(lists), article);
                    QList<PartOffer> rows = PartOffer::fromSupplierOffers(
                        offers, QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
                    return std::pair(std::move(offers), std::move(rows));
                },
                std::move(offerLists));
            std::tie(progress.offers, progress.rows) = co_await composing;
        } catch (...) {
            co_return; // the search's end reports whatever went wrong
        }
        if (self->m_ended || number <= self->m_reported || !self->m_report)
            co_return;
        self->m_reported = number;
        progress.seconds = double(self->m_clock.nsecsElapsed()) / 1e9;
        self->m_report(std::move(progress));
    }

    QString m_article;
    QList<SupplierKind> m_asked;
    std::function<void(SearchProgress)> m_report;
    std::vector<std::optional<SupplierSearchResult>> m_answers;
    QElapsedTimer m_clock;
    int m_made = 0;
    int m_reported = 0;
    bool m_ended = false;
};

// The suppliers' results merged in supplier order, without duplicates, each offer with its reading for
// the guard. The first two are merged while the portal still answers, the portal's when it has.
class MergedResults {
public:
    explicit MergedResults(QString article)
        : m_article(std::move(article))
    {}

    // Takes one supplier's result; its offers' readings, when they were read ahead, come along.
    void take(SupplierKind kind, SupplierSearchResult& result, std::optional<GuardReadings> readings)
    {
        SupplierOutcome outcome = outcomeOf(kind, result);
        if (!outcome.problem.isEmpty())
            m_failures.append(outcome.problem);
        if (auto* success = std::get_if<SupplierSearchSuccess>(&result))
            merge(std::move(success->offers), std::move(readings));
        m_outcomes.append(std::move(outcome));
    }

    QList<SupplierOffer> offers;
    GuardReadings readings;
    qsizetype offersBeforeDeduplication = 0;
    qint64 deduplicationNanoseconds = 0;

    [[nodiscard]] const QStringList& failures() const { return m_failures; }
    [[nodiscard]] QList<SupplierOutcome> takeOutcomes() { return std::move(m_outcomes); }

private:
    void merge(QList<SupplierOffer> more, std::optional<GuardReadings> moreReadings)
    {
        if (!moreReadings)
            moreReadings = OfferSemanticGuard::read(more, m_article);
        Q_ASSERT(moreReadings->size() == std::size_t(more.size()));
        QElapsedTimer clock;
        clock.start();
        offersBeforeDeduplication += more.size();
        const qsizetype from = offers.size();
        const std::vector<bool> first = m_deduplicator.firstOccurrences(more);
        offers.append(std::move(more));
        readings.insert(readings.end(), moreReadings->begin(), moreReadings->end());
        // The readings follow their offers through the deduplication.
        keepMarked(offers, first, from);
        keepMarked(readings, first, from);
        deduplicationNanoseconds += clock.nsecsElapsed();
    }

    QString m_article;
    OfferDeduplication::Deduplicator m_deduplicator;
    QStringList m_failures;
    QList<SupplierOutcome> m_outcomes;
};

// Logs the deduplication, applies the guard, and words the outcome.
QCoro::Task<SearchOutcome> conclude(QString article, MergedResults merged,
                                    std::shared_ptr<PerformanceLog::Record> log)
{
    QList<SupplierOffer> unique = std::move(merged.offers);
    log->append(QStringLiteral("🧹 Дедупликация: ") +
                secondsText(merged.deduplicationNanoseconds) + QStringLiteral(" с · ") +
                QString::number(merged.offersBeforeDeduplication) + QStringLiteral(" → ") +
                QString::number(unique.size()));

    co_await nextEventLoopTurn();
    QElapsedTimer step;
    step.start();
    const auto beforeGuard = unique.size();
    SearchOutcome outcome;
    outcome.suppliers = merged.takeOutcomes();
    outcome.offers = OfferSemanticGuard::apply(std::move(unique), article, merged.readings);
    log->append(QStringLiteral("🧠 Semantic Guard: ") + secondsText(step.nsecsElapsed()) +
                QStringLiteral(" с · ") + QString::number(beforeGuard) + QStringLiteral(" → ") +
                QString::number(outcome.offers.size()));

    const QStringList& failures = merged.failures();
    const auto count = outcome.offers.size();
    if (count > 0) {
        QString status = article + QStringLiteral(" — найдено предложений: ") + QString::number(count);
        if (!failures.isEmpty())
            status += QStringLiteral(". ") + failures.join(u' ');
        outcome.statusMessage = status;
    } else if (!failures.isEmpty()) {
        outcome.errorMessage = failures.join(u'\n');
    } else {
        outcome.statusMessage =
            QStringLiteral("По артикулу ") + article + QStringLiteral(" предложения не найдены.");
    }
    // The table's rows are made on workers while this thread draws; built apart for GCC 12 (12.2), see
    // compose().
    auto makingRows = readOffThread(
        [](QList<SupplierOffer> offers) {
            return PartOffer::fromSupplierOffers(offers, QDateTime::currentDateTime(),
                                                 QTimeZone::systemTimeZone());
        },
        outcome.offers);
    outcome.rows = co_await makingRows;
    co_return outcome;
}

// One switched-on supplier's run in a search, in the supplier table's order.
struct SupplierRun {
    SupplierKind kind;
    // Its search waits for the brand hint of the others (phase 2) or does not (phase 1).
    bool waitsForBrandHint = false;
    // Its answer, or the one it was given up with.
    QFuture<SupplierSearchResult> answer;
    // Its result, once taken from the answer.
    std::optional<SupplierSearchResult> result;
};

// Waits for a run's answer and takes it out of the future: a result read from the future would share its
// records with the future's store, so that each later change to them would copy every record.
QCoro::Task<SupplierSearchResult> takeAnswer(QFuture<SupplierSearchResult> answer)
{
    co_await QFuture<void>(answer);
    co_return answer.takeResult();
}

// Every run starts here and they proceed concurrently. A search that waits for the brand hint is handed
// the hint's future; its session, where it keeps one, gets under way at once.
std::vector<SupplierRun> startRuns(const SearchPipeline::Request& request, const QFuture<QString>& brandHint)
{
    std::vector<SupplierRun> runs;
    for (const SupplierTableEntry& entry : SupplierTable::all()) {
        if (!request.switchedOn.contains(entry.kind))
            continue;
        runs.push_back(
            SupplierRun{entry.kind,
                        entry.waitsForBrandHint,
                        request.answers->expect(
                            entry.kind, timedSupplierRun(request.suppliers.find(entry.kind), entry.kind,
                                                         request.article, brandHint, request.log)),
                        {}});
    }
    return runs;
}

// The switched-on suppliers in the order they are asked.
QList<SupplierKind> askedInOrder(const QList<SupplierKind>& switchedOn)
{
    QList<SupplierKind> asked;
    for (const SupplierTableEntry& entry : SupplierTable::all()) {
        if (switchedOn.contains(entry.kind))
            asked.append(entry.kind);
    }
    return asked;
}

// Phase 1: the suppliers that do not wait for the hint, awaited in table order; the brands of each one's
// offers are counted as its result comes in, the first one's while the next still answers. The lists are
// shared, not copied. The runs come in and go out by value: nothing of the caller's is referred to across
// a suspension.
struct PhaseOne {
    std::vector<SupplierRun> runs;
    QList<QList<SupplierOffer>> offers;
    QString brandHint;
};

QCoro::Task<PhaseOne> awaitPhaseOne(std::vector<SupplierRun> runs, QString article)
{
    PhaseOne phase{std::move(runs), {}, {}};
    SearchPipeline::BrandCount brands(std::move(article));
    for (SupplierRun& run : phase.runs) {
        if (run.waitsForBrandHint)
            continue;
        auto taking = takeAnswer(run.answer); // built apart for GCC 12 (12.2), see compose()
        run.result = co_await taking;
        if (const auto* success = std::get_if<SupplierSearchSuccess>(&*run.result)) {
            brands.count(success->offers);
            phase.offers.append(success->offers);
        }
    }
    phase.brandHint = brands.leader();
    co_return phase;
}

// Phase 2 and the join: every result taken in table order, those of phase 1 with the guard's readings
// made while phase 2 answered. One supplier per turn of the event loop: at tens of thousands of offers
// each takes tens of milliseconds. Everything comes in by value, and the merge goes out.
QCoro::Task<MergedResults> joinInTableOrder(std::vector<SupplierRun> runs,
                                            QList<GuardReadings> phaseOneReadings, QString article)
{
    MergedResults merged(std::move(article));
    for (SupplierRun& run : runs) {
        const bool readAhead = run.result.has_value();
        if (!run.result) {
            auto taking = takeAnswer(run.answer); // built apart for GCC 12 (12.2), as above
            run.result = co_await taking;
        }
        const bool read = readAhead && std::holds_alternative<SupplierSearchSuccess>(*run.result);
        merged.take(run.kind, *run.result,
                    read ? std::optional<GuardReadings>(phaseOneReadings.takeFirst()) : std::nullopt);
        run.result.reset();
        if (read)
            co_await nextEventLoopTurn();
    }
    co_return merged;
}

QCoro::Task<SearchOutcome> searchSuppliers(SearchPipeline::Request request)
{
    const QString article = request.article;
    if (request.switchedOn.isEmpty()) {
        SearchOutcome outcome;
        outcome.statusMessage = QStringLiteral("Включите хотя бы одного поставщика в настройках.");
        co_return outcome;
    }

    if (!request.answers)
        request.answers = makeSupplierAnswers();
    if (request.progress) {
        auto reports = std::make_shared<ProgressReports>(article, askedInOrder(request.switchedOn),
                                                         std::move(request.progress));
        request.answers->setListener([reports](SupplierKind kind, const SupplierSearchResult& result) {
            reports->answered(kind, result);
        });
    }

    QPromise<QString> brandHint;
    brandHint.start();
    std::vector<SupplierRun> runs = startRuns(request, brandHint.future());

    PhaseOne phaseOne = co_await awaitPhaseOne(std::move(runs), article);
    brandHint.addResult(phaseOne.brandHint);
    brandHint.finish();

    // While phase 2 answers: phase 1's offers are read for the guard on a worker, then merged and
    // deduplicated here.
    auto guardReading = readOffThread(
        [article](QList<QList<SupplierOffer>> offerLists) {
            return readForGuard(std::move(offerLists), article);
        },
        std::move(phaseOne.offers));
    QList<GuardReadings> phaseOneReadings = co_await guardReading;
    MergedResults merged =
        co_await joinInTableOrder(std::move(phaseOne.runs), std::move(phaseOneReadings), article);
    co_return co_await conclude(article, std::move(merged), request.log);
}

} // namespace

namespace SearchPipeline {

QCoro::Task<SearchOutcome> run(Request request)
{
    // The record of the whole search goes to the file in one write, when the search ends.
    request.log = std::make_shared<PerformanceLog::Record>();
    const std::shared_ptr<PerformanceLog::Record> log = request.log;
    QElapsedTimer clock;
    clock.start();
    log->append(QString());
    log->append(QStringLiteral("⏱️ ===== KORVALA iOS PERFORMANCE ====="));
    log->append(QStringLiteral("🔎 Артикул: ") + request.article);

    SearchOutcome outcome;
    try {
        auto search = searchSuppliers(std::move(request));
        outcome = co_await search;
    } catch (...) {
        outcome = {};
        outcome.errorMessage = describeFailure(std::current_exception());
    }

    outcome.seconds = double(clock.nsecsElapsed()) / 1e9;
    log->append(QStringLiteral("🏁 ВСЕГО: ") + secondsText(clock.nsecsElapsed()) + QStringLiteral(" с"));
    log->append(QStringLiteral("⏱️ ================================"));
    log->append(QString());
    log->write();
    co_return outcome;
}

BrandCount::BrandCount(QString normalizedArticle)
    : m_article(std::move(normalizedArticle))
{}

void BrandCount::count(const QList<SupplierOffer>& offers)
{
    // A supplier lists a brand's offers one after another: an offer with the same brand text as the
    // last counted one adds to its count without looking the brand up.
    const QString* lastBrand = nullptr;
    qsizetype lastPosition = 0;
    for (const SupplierOffer& offer : offers) {
        if (TextNormalization::trimmedUpper(offer.article) != m_article)
            continue;
        if (lastBrand && offer.brand == *lastBrand) {
            ++m_counts[lastPosition].second;
            continue;
        }
        const QString brand = TextNormalization::trimmedUpper(offer.brand);
        if (brand.isEmpty())
            continue;
        auto known = m_positions.constFind(brand);
        if (known == m_positions.cend()) {
            known = m_positions.insert(brand, m_counts.size());
            m_counts.append({brand, 0});
        }
        ++m_counts[*known].second;
        lastBrand = &offer.brand;
        lastPosition = *known;
    }
}

QString BrandCount::leader() const
{
    const std::pair<QString, int>* best = nullptr;
    for (const auto& counted : m_counts) {
        if (!best || counted.second > best->second)
            best = &counted;
    }
    return best ? best->first : QString();
}

QString brandHint(const QList<QList<SupplierOffer>>& offerLists, const QString& normalizedArticle)
{
    BrandCount brands(normalizedArticle);
    for (const QList<SupplierOffer>& offers : offerLists)
        brands.count(offers);
    return brands.leader();
}

} // namespace SearchPipeline

#include "search/SearchPipeline.h"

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
#include <QElapsedTimer>
#include <QHash>
#include <QPromise>

using namespace std::chrono_literals;

namespace {

using SupplierCall = std::function<QCoro::Task<QList<SupplierOffer>>()>;
// One supplier's part of a search; nothing when the supplier is switched off.
using SupplierRunResult = std::optional<SupplierSearchResult>;

// Seconds with three decimals, as every timing line of the log shows them.
QString secondsText(qint64 nanoseconds)
{
    return QString::asprintf("%.3f", double(nanoseconds) / 1e9);
}

QCoro::Task<QList<SupplierOffer>> notConnected()
{
    throw KorvalaError(QStringLiteral("поставщик пока не подключён к поиску."));
    co_return {};
}

QString runName(SupplierKind kind)
{
    return SupplierTable::entry(kind).runName;
}

// One supplier's run: its own timing lines, and its outcome as a value; a failure never escapes.
QCoro::Task<SupplierRunResult> timedSupplierRun(QString name, SupplierCall call)
{
    QElapsedTimer clock;
    clock.start();
    PerformanceLog::append(QStringLiteral("▶️ ") + name + QStringLiteral(": старт"));
    QString description;
    try {
        auto pending = call ? call() : notConnected();
        QList<SupplierOffer> offers = co_await pending;
        PerformanceLog::append(QStringLiteral("✅ ") + name + QStringLiteral(": ") +
                               secondsText(clock.nsecsElapsed()) + QStringLiteral(" с · ") +
                               QString::number(offers.size()) + QStringLiteral(" предложений"));
        co_return SupplierSearchSuccess{std::move(offers), {}};
    } catch (const PartialOffersError& partial) {
        // What did come is shown; what did not is said, never lost in silence.
        PerformanceLog::append(QStringLiteral("✅ ") + name + QStringLiteral(": ") +
                               secondsText(clock.nsecsElapsed()) + QStringLiteral(" с · ") +
                               QString::number(partial.offers().size()) + QStringLiteral(" предложений · ") +
                               partial.description());
        co_return SupplierSearchSuccess{partial.offers(),
                                        name + QStringLiteral(": ") + partial.description()};
    } catch (...) {
        description = describeFailure(std::current_exception());
    }
    PerformanceLog::append(QStringLiteral("❌ ") + name + QStringLiteral(": ") +
                           secondsText(clock.nsecsElapsed()) + QStringLiteral(" с · ") + description);
    co_return SupplierSearchFailure{name + QStringLiteral(": ") + description};
}

QCoro::Task<QList<SupplierOffer>>
searchAfterHint(std::function<QCoro::Task<QList<SupplierOffer>>(QString article, QString brandHint)> search,
                QString article, QFuture<QString> brandHint)
{
    // Awaited as a plain future: a cancelled one has no result to hand out.
    co_await QFuture<void>(brandHint);
    const QString hint = brandHint.resultCount() > 0 ? brandHint.result() : QString();
    auto pending = search(std::move(article), hint);
    co_return co_await pending;
}

QCoro::Task<SupplierRunResult> skipped()
{
    co_return std::nullopt;
}

SupplierCall articleCall(const SupplierSearchCalls::ArticleSearch& search, const QString& article)
{
    if (!search)
        return {};
    return [search, article] { return search(article); };
}

// Lets the event loop run between two steps of the search's end: each step stays on the UI thread, one
// at a time, but the screen may draw a frame between them instead of waiting for all of them at once.
QCoro::Task<> nextEventLoopTurn()
{
    co_await QCoro::sleepFor(0ms);
}

// Merges in supplier order, removes duplicates, applies the guard, and words the outcome. The results
// are those of the suppliers in SupplierKind order, nothing for a switched-off one.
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

// Keeps the entries marked, in order.
template<typename List> void keepMarked(List& list, const std::vector<bool>& marked)
{
    qsizetype next = 0;
    for (qsizetype i = 0; i < qsizetype(list.size()); ++i) {
        if (!marked[std::size_t(i)])
            continue;
        if (next != i)
            list[next] = std::move(list[i]);
        ++next;
    }
    list.resize(next);
}

// The readings are those of the first two suppliers' offers (the successful ones, in order).
QCoro::Task<SearchOutcome> conclude(QString article, QList<SupplierRunResult> results,
                                    QList<GuardReadings> phaseOneReadings)
{
    QList<SupplierOffer> merged;
    QStringList failures;
    QList<SupplierOutcome> supplierOutcomes;
    qsizetype total = 0;
    for (const SupplierRunResult& result : results) {
        if (const auto* success = result ? std::get_if<SupplierSearchSuccess>(&*result) : nullptr)
            total += success->offers.size();
    }
    merged.reserve(total);
    GuardReadings readings;
    readings.reserve(std::size_t(total));
    for (qsizetype position = 0; position < results.size(); ++position) {
        SupplierRunResult& result = results[position];
        if (!result)
            continue;
        SupplierOutcome supplierOutcome{SupplierKind(position)};
        if (auto* success = std::get_if<SupplierSearchSuccess>(&*result)) {
            supplierOutcome.offerCount = success->offers.size();
            supplierOutcome.problem = success->shortfall;
            GuardReadings listReadings = SupplierKind(position) != SupplierKind::autoliga && !phaseOneReadings.isEmpty()
                                             ? phaseOneReadings.takeFirst()
                                             : OfferSemanticGuard::read(success->offers, article);
            Q_ASSERT(listReadings.size() == std::size_t(success->offers.size()));
            readings.insert(readings.end(), listReadings.begin(), listReadings.end());
            merged.append(std::move(success->offers));
            if (!success->shortfall.isEmpty())
                failures.append(success->shortfall);
        } else {
            supplierOutcome.failed = true;
            supplierOutcome.problem = std::get<SupplierSearchFailure>(*result).text;
            failures.append(supplierOutcome.problem);
        }
        supplierOutcomes.append(std::move(supplierOutcome));
    }

    QElapsedTimer step;
    step.start();
    const auto beforeDeduplication = merged.size();
    // The readings follow their offers through the deduplication.
    const std::vector<bool> firstOfTheirID = OfferDeduplication::firstOccurrences(merged);
    keepMarked(merged, firstOfTheirID);
    keepMarked(readings, firstOfTheirID);
    QList<SupplierOffer> unique = std::move(merged);
    PerformanceLog::append(QStringLiteral("🧹 Дедупликация: ") +
                           secondsText(step.nsecsElapsed()) + QStringLiteral(" с · ") +
                           QString::number(beforeDeduplication) + QStringLiteral(" → ") +
                           QString::number(unique.size()));

    co_await nextEventLoopTurn();
    step.restart();
    const auto beforeGuard = unique.size();
    SearchOutcome outcome;
    outcome.suppliers = std::move(supplierOutcomes);
    outcome.offers = OfferSemanticGuard::apply(std::move(unique), article, readings);
    PerformanceLog::append(QStringLiteral("🧠 Semantic Guard: ") + secondsText(step.nsecsElapsed()) +
                           QStringLiteral(" с · ") + QString::number(beforeGuard) + QStringLiteral(" → ") +
                           QString::number(outcome.offers.size()));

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
    co_await nextEventLoopTurn();
    co_return outcome;
}

QCoro::Task<SearchOutcome> searchSuppliers(SearchPipeline::Request request)
{
    const QString article = request.article;
    const auto enabled = [&request](SupplierKind kind) { return request.enabled[std::size_t(kind)]; };
    if (!enabled(SupplierKind::autoEuro) && !enabled(SupplierKind::autopiter) &&
        !enabled(SupplierKind::autoliga)) {
        SearchOutcome outcome;
        outcome.statusMessage = QStringLiteral("Включите хотя бы одного поставщика в настройках.");
        co_return outcome;
    }

    // Every run starts here and they proceed concurrently; their results are taken in this fixed order.
    // The portal's search waits for the brand hint of the first two, but its session does not.
    QPromise<QString> hintPromise;
    hintPromise.start();
    auto autoEuroRun =
        enabled(SupplierKind::autoEuro)
            ? timedSupplierRun(runName(SupplierKind::autoEuro), articleCall(request.calls.autoEuro, article))
            : skipped();
    auto autopiterRun = enabled(SupplierKind::autopiter)
                            ? timedSupplierRun(runName(SupplierKind::autopiter),
                                               articleCall(request.calls.autopiter, article))
                            : skipped();
    SupplierCall portalCall;
    if (const SupplierSearchCalls::PortalSearch search = request.calls.autoliga) {
        portalCall = [search, article, hint = hintPromise.future()] { return search(article, hint); };
    }
    auto portalRun = enabled(SupplierKind::autoliga)
                         ? timedSupplierRun(runName(SupplierKind::autoliga), std::move(portalCall))
                         : skipped();

    // The brands of each supplier's offers are counted as its result comes in, AutoEuro's while
    // Autopiter still answers. The lists are shared, not copied.
    SearchPipeline::BrandCount brands(article);
    QList<QList<SupplierOffer>> phaseOneOffers;
    QList<SupplierRunResult> results;
    for (auto* run : {&autoEuroRun, &autopiterRun}) {
        results.append(co_await *run);
        if (const auto* success = results.last() ? std::get_if<SupplierSearchSuccess>(&*results.last()) : nullptr) {
            brands.count(success->offers);
            phaseOneOffers.append(success->offers);
        }
    }
    hintPromise.addResult(brands.leader());
    hintPromise.finish();

    auto guardReading = readOffThread(
        [article](QList<QList<SupplierOffer>> offerLists) { return readForGuard(std::move(offerLists), article); },
        std::move(phaseOneOffers));
    results.append(co_await portalRun);
    QList<GuardReadings> phaseOneReadings = co_await guardReading;
    co_return co_await conclude(article, std::move(results), std::move(phaseOneReadings));
}

} // namespace

SupplierSearchCalls::PortalSearch SupplierSearchCalls::portalAfterHint(
    std::function<QCoro::Task<QList<SupplierOffer>>(QString article, QString brandHint)> search)
{
    return [search = std::move(search)](QString article, QFuture<QString> brandHint) {
        return searchAfterHint(search, std::move(article), std::move(brandHint));
    };
}

namespace SearchPipeline {

QCoro::Task<SearchOutcome> run(Request request)
{
    // The record of the whole search goes to the file in one write, when this frame ends.
    PerformanceLog::Batch logBatch;
    QElapsedTimer clock;
    clock.start();
    PerformanceLog::append(QString());
    PerformanceLog::append(QStringLiteral("⏱️ ===== KORVALA iOS PERFORMANCE ====="));
    PerformanceLog::append(QStringLiteral("🔎 Артикул: ") + request.article);

    SearchOutcome outcome;
    try {
        auto search = searchSuppliers(std::move(request));
        outcome = co_await search;
    } catch (...) {
        outcome = {};
        outcome.errorMessage = describeFailure(std::current_exception());
    }

    outcome.seconds = double(clock.nsecsElapsed()) / 1e9;
    PerformanceLog::append(QStringLiteral("🏁 ВСЕГО: ") + secondsText(clock.nsecsElapsed()) +
                           QStringLiteral(" с"));
    PerformanceLog::append(QStringLiteral("⏱️ ================================"));
    PerformanceLog::append(QString());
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

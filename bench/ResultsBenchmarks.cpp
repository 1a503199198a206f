#include "BenchmarkData.h"
#include "model/OfferDeduplication.h"
#include "model/OfferSemanticGuard.h"
#include "ui/OfferDisplaySnapshot.h"

#include <QLocale>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int small = 10'000;
constexpr int large = 100'000;

const QList<KVSortRule> userRules{
    {KVSortColumn::manufacturer, true}, {KVSortColumn::delivery, true}, {KVSortColumn::price, false}};

// Every data set is made once, before any benchmark runs, so that all repetitions read the same memory
// laid out the same way; remade data would land wherever the last run left holes in the heap.
std::map<int, QList<PartOffer>>& rowSets()
{
    static std::map<int, QList<PartOffer>> sets;
    return sets;
}

std::map<int, QList<SupplierOffer>>& offerSets()
{
    static std::map<int, QList<SupplierOffer>> sets;
    return sets;
}

void makeDataSets()
{
    for (const int count : {small, large}) {
        rowSets()[count] = BenchmarkData::resultRows(count);
        offerSets()[count] = BenchmarkData::offers(count);
    }
}

const QList<PartOffer>& resultRows(int count)
{
    return rowSets().at(count);
}

const QList<SupplierOffer>& searchOffers(int count)
{
    return offerSets().at(count);
}

// The yardstick for the snapshot: one stable sort of the same rows by price.
void stableSortByPrice(benchmark::State& state)
{
    const QList<PartOffer>& rows = resultRows(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        QList<PartOffer> copy = rows;
        copy.detach();
        state.ResumeTiming();
        std::stable_sort(copy.begin(), copy.end(),
                         [](const PartOffer& a, const PartOffer& b) { return a.price < b.price; });
        benchmark::DoNotOptimize(copy.constData());
    }
}

void displaySnapshot(benchmark::State& state, bool withRules)
{
    ResultsState results;
    results.allRealOffers = resultRows(int(state.range(0)));
    results.maxRisk = 5;
    if (withRules)
        results.kvSortRules = userRules;
    for (auto _ : state) {
        OfferDisplaySnapshot snapshot = makeDisplaySnapshot(results);
        benchmark::DoNotOptimize(snapshot.displayed.size());
    }
}

void displaySnapshotDefaultOrder(benchmark::State& state)
{
    displaySnapshot(state, false);
}

void displaySnapshotSortRules(benchmark::State& state)
{
    displaySnapshot(state, true);
}

// The yardstick for the guard: reading the words of every description once.
void tokenizeNames(benchmark::State& state)
{
    const QList<SupplierOffer>& offers = searchOffers(int(state.range(0)));
    for (auto _ : state) {
        for (const SupplierOffer& offer : offers) {
            QStringList words = OfferSemanticGuard::tokens(offer.name);
            benchmark::DoNotOptimize(words.constData());
        }
    }
}

void semanticGuard(benchmark::State& state)
{
    const QList<SupplierOffer>& offers = searchOffers(int(state.range(0)));
    const QString article = BenchmarkData::searchedArticle();
    for (auto _ : state) {
        // The search hands its deduplicated list over; copying it is not the guard's work.
        state.PauseTiming();
        QList<SupplierOffer> input = offers;
        input.detach();
        state.ResumeTiming();
        QList<SupplierOffer> kept = OfferSemanticGuard::apply(std::move(input), article);
        benchmark::DoNotOptimize(kept.constData());
        state.PauseTiming();
        kept = {};
        state.ResumeTiming();
    }
}

// The guard as a search runs it: the texts of the offers read ahead (on a worker, while the last supplier
// answers), so that only the lookups and the verdict remain.
void semanticGuardTextsRead(benchmark::State& state)
{
    const QList<SupplierOffer>& offers = searchOffers(int(state.range(0)));
    const QString article = BenchmarkData::searchedArticle();
    const std::vector<OfferSemanticGuard::OfferReading> readings = OfferSemanticGuard::read(offers, article);
    for (auto _ : state) {
        state.PauseTiming();
        QList<SupplierOffer> input = offers;
        input.detach();
        state.ResumeTiming();
        QList<SupplierOffer> kept = OfferSemanticGuard::apply(std::move(input), article, readings);
        benchmark::DoNotOptimize(kept.constData());
        state.PauseTiming();
        kept = {};
        state.ResumeTiming();
    }
}

void deduplication(benchmark::State& state)
{
    const QList<SupplierOffer>& offers = searchOffers(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        QList<SupplierOffer> input = offers;
        input.detach();
        state.ResumeTiming();
        QList<SupplierOffer> kept = OfferDeduplication::deduplicated(std::move(input));
        benchmark::DoNotOptimize(kept.constData());
        state.PauseTiming();
        kept = {};
        state.ResumeTiming();
    }
}

// The fastest of the repetitions is the one least disturbed by whatever else runs on the machine.
double fastest(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

BENCHMARK(stableSortByPrice)
    ->Arg(small)
    ->Arg(large)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK(displaySnapshotDefaultOrder)
    ->Arg(small)
    ->Arg(large)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK(displaySnapshotSortRules)
    ->Arg(small)
    ->Arg(large)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK(tokenizeNames)
    ->Arg(small)
    ->Arg(large)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK(semanticGuard)
    ->Arg(small)
    ->Arg(large)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK(semanticGuardTextsRead)
    ->Arg(small)
    ->Arg(large)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);
BENCHMARK(deduplication)
    ->Arg(small)
    ->Arg(large)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

// Keeps the processor time per iteration of every benchmark so the limits can be checked once all have
// run: the fastest of the repetitions when there are several. Processor time, not wall time, so that the
// ratios depend less on what else the machine is doing.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const double perIteration =
                run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
                fastestRuns[run.run_name.str()] = perIteration;
            else if (run.run_type == Run::RT_Iteration)
                singleRuns[run.run_name.str()] = perIteration;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    [[nodiscard]] std::optional<double> seconds(const std::string& name) const
    {
        if (const auto fastestRun = fastestRuns.find(name); fastestRun != fastestRuns.end())
            return fastestRun->second;
        if (const auto single = singleRuns.find(name); single != singleRuns.end())
            return single->second;
        return std::nullopt;
    }

private:
    std::map<std::string, double> fastestRuns;
    std::map<std::string, double> singleRuns;
};

std::string name(const char* benchmark, int rows)
{
    return std::string(benchmark) + "/" + std::to_string(rows);
}

} // namespace

int main(int argc, char** argv)
{
    // The app runs in Russian; collation costs depend on the locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Repetitions in random order, judged by the fastest of each: other work on the machine then weighs
    // little and on both sides of a ratio alike. Options given on the command line come later and win.
    std::vector<char*> arguments{argv[0]};
    std::string repetitions = "--benchmark_repetitions=7";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::string aggregatesOnly = "--benchmark_report_aggregates_only=true";
    arguments.insert(arguments.end(), {repetitions.data(), interleaving.data(), aggregatesOnly.data()});
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    makeDataSets();
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    struct Limit {
        std::string measured;
        std::string yardstick;
        double maxRatio;
    };
    std::vector<Limit> limits;
    for (const int rows : {small, large}) {
        limits.push_back({name("displaySnapshotDefaultOrder", rows), name("stableSortByPrice", rows), 4});
        limits.push_back({name("displaySnapshotSortRules", rows), name("stableSortByPrice", rows), 4});
        limits.push_back({name("semanticGuard", rows), name("tokenizeNames", rows), 3});
    }
    // Growth from the small to the large set: the snapshot's work on top of its sort is linear, so it may
    // grow at most a quarter faster than the sort itself grows in this same run; a fixed factor would judge
    // the machine's caches rather than the code (the sort alone grows 15–24× from 10,000 to 100,000 rows
    // on our machines). The guard has no sort:
    // it keeps the fixed bound of ten times the rows plus a fifth.
    constexpr double growthMargin = 1.25;
    limits.push_back({name("semanticGuard", large), name("semanticGuard", small), 12});
    struct GrowthLimit {
        const char* measured;
        const char* yardstick;
    };
    const std::vector<GrowthLimit> growthLimits{{"displaySnapshotDefaultOrder", "stableSortByPrice"},
                                                {"displaySnapshotSortRules", "stableSortByPrice"}};

    bool allMet = true;
    std::printf("\n%-36s %-30s %8s %6s\n", "measured", "against", "ratio", "limit");
    for (const Limit& limit : limits) {
        const auto measured = reporter.seconds(limit.measured);
        const auto yardstick = reporter.seconds(limit.yardstick);
        if (!measured || !yardstick)
            continue; // filtered out on the command line
        const double ratio = *measured / *yardstick;
        const bool met = ratio <= limit.maxRatio;
        allMet = allMet && met;
        std::printf("%-36s %-30s %8.2f %6.0f %s\n", limit.measured.c_str(), limit.yardstick.c_str(), ratio,
                    limit.maxRatio, met ? "met" : "MISSED");
    }
    std::printf("\n%-36s %-30s %8s %6s\n", "growth large/small", "against growth of", "growth", "limit");
    for (const GrowthLimit& limit : growthLimits) {
        const auto measuredLarge = reporter.seconds(name(limit.measured, large));
        const auto measuredSmall = reporter.seconds(name(limit.measured, small));
        const auto yardstickLarge = reporter.seconds(name(limit.yardstick, large));
        const auto yardstickSmall = reporter.seconds(name(limit.yardstick, small));
        if (!measuredLarge || !measuredSmall || !yardstickLarge || !yardstickSmall)
            continue;
        const double growth = *measuredLarge / *measuredSmall;
        const double allowed = growthMargin * *yardstickLarge / *yardstickSmall;
        const bool met = growth <= allowed;
        allMet = allMet && met;
        std::printf("%-36s %-30s %8.2f %6.2f %s\n", limit.measured, limit.yardstick, growth, allowed,
                    met ? "met" : "MISSED");
    }
    return allMet ? 0 : 1;
}

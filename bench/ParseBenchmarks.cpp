// korvala-parse-bench: the suppliers' answer readers on answers of the end-to-end benchmark's size (the
// simulators' bulk catalog at 5,000 offers: one AutoEuro brand's items, one Autopiter article's prices,
// the portal's 300 rows, and its 3,000 rows of a 50,000-offer search), so a change to a reader can be
// weighed on its own. Prints the time per answer and per offer; no limits: bench/e2e.sh holds the targets.
#include "supplier-sim/AutoEuroSimulator.h"
#include "supplier-sim/AutoligaSimulator.h"
#include "supplier-sim/AutopiterSimulator.h"
#include "supplier-sim/DemoCatalog.h"
#include "suppliers/autoeuro/AutoEuroReader.h"
#include "suppliers/autoeuro/AutoEuroRecords.h"
#include "suppliers/autoliga/AutoligaOfferConverter.h"
#include "suppliers/autoliga/AutoligaReader.h"
#include "suppliers/autoliga/KVPortalIDStabilityTracker.h"
#include "suppliers/autopiter/AutopiterReader.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

namespace {

const DemoCatalog::Bulk bulk;

QByteArray autoEuroItemsAnswer()
{
    const AutoEuroCatalog catalog = DemoCatalog::autoEuro(bulk);
    const QJsonArray brands = catalog.brands(bulk.article);
    const QString brand = brands.first().toObject().value(QStringLiteral("brand")).toString();
    return AutoEuroSimulator::envelope(catalog.items(brand, bulk.article, true));
}

QString autopiterPriceAnswer()
{
    const AutopiterCatalog catalog = DemoCatalog::autopiter(bulk);
    const QList<AutopiterCatalogEntry> articles = catalog.find(bulk.article);
    return QString::fromUtf8(
        AutopiterSimulator::priceAnswer(catalog.prices(articles.first().articleId, true)));
}

QByteArray portalAnswer(int rows)
{
    DemoCatalog::Bulk sized = bulk;
    sized.portalRows = rows;
    return AutoligaSimulator::searchAnswer(
        DemoCatalog::autoliga(sized).groups(bulk.article, QString(), true));
}

// Everything the portal provider does with an answer's bytes: the offers, and the identity tracker's
// comparison with the previous answer to the same query; at the rows of a 5,000- and a 50,000-offer search.
void portalAnswerRead(benchmark::State& state)
{
    const QByteArray body = portalAnswer(int(state.range(0)));
    KVPortalIDStabilityTracker tracker;
    const QString queryKey = bulk.article + QStringLiteral("|");
    qsizetype offers = 0;
    for (auto _ : state) {
        AutoligaReader::Answer answer = AutoligaReader::readAnswer(body);
        offers = AutoligaOfferConverter::makeOffers(answer.rows, 0).size();
        tracker.record(std::move(answer.identities), queryKey);
        benchmark::DoNotOptimize(offers);
    }
    state.counters["offers"] = double(offers);
    state.counters["per offer"] =
        benchmark::Counter(double(offers) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(qint64(state.iterations()) * body.size());
}
BENCHMARK(portalAnswerRead)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

void autoEuroItems(benchmark::State& state)
{
    const QByteArray body = autoEuroItemsAnswer();
    qsizetype offers = 0;
    for (auto _ : state) {
        const auto envelope = AutoEuroReader::parseEnvelope<AutoEuroOffer>(body);
        offers = envelope.data ? envelope.data->size() : 0;
        benchmark::DoNotOptimize(offers);
    }
    state.counters["offers"] = double(offers);
    state.counters["per offer"] =
        benchmark::Counter(double(offers) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(qint64(state.iterations()) * body.size());
}
BENCHMARK(autoEuroItems)->Unit(benchmark::kMillisecond);

// The reading the client does: the answer's bytes checked as UTF-8 and read with pugixml.
void autopiterPricesPugi(benchmark::State& state)
{
    const QByteArray body = autopiterPriceAnswer().toUtf8();
    qsizetype offers = 0;
    for (auto _ : state) {
        offers = AutopiterReader::readPrices(body).size();
        benchmark::DoNotOptimize(offers);
    }
    state.counters["offers"] = double(offers);
    state.counters["per offer"] =
        benchmark::Counter(double(offers) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(qint64(state.iterations()) * body.size());
}
BENCHMARK(autopiterPricesPugi)->Unit(benchmark::kMillisecond);

// The floors under the readers above: the parser alone, with nothing read out of what it parsed. A
// reader built on the same parser cannot go below these, so they say how much a faster decoding of the
// records could win at most.
void autoEuroItemsJsonOnly(benchmark::State& state)
{
    const QByteArray body = autoEuroItemsAnswer();
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(body);
        benchmark::DoNotOptimize(document.isObject());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * body.size());
}
BENCHMARK(autoEuroItemsJsonOnly)->Unit(benchmark::kMillisecond);

void portalAnswerJsonOnly(benchmark::State& state)
{
    const QByteArray body = portalAnswer(int(state.range(0)));
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(body);
        benchmark::DoNotOptimize(document.isObject());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * body.size());
}
BENCHMARK(portalAnswerJsonOnly)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

void autopiterPricesPugiOnly(benchmark::State& state)
{
    const QByteArray body = autopiterPriceAnswer().toUtf8();
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(bool(document.load_buffer(body.constData(), size_t(body.size()))));
    }
    state.SetBytesProcessed(qint64(state.iterations()) * body.size());
}
BENCHMARK(autopiterPricesPugiOnly)->Unit(benchmark::kMillisecond);

// Qt's XML tokenizer over the same answer, for comparison with pugixml's parse.
void autopiterPricesTokensOnly(benchmark::State& state)
{
    const QString body = autopiterPriceAnswer();
    for (auto _ : state) {
        QXmlStreamReader xml(body);
        qsizetype tokens = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * body.toUtf8().size());
}
BENCHMARK(autopiterPricesTokensOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The readers' log lines are still composed, but not written: the terminal would be timed instead.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

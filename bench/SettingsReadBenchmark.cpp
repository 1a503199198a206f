// korvala-settings-bench: the settings file's read at the size of a large cart (2,000 items, about 1.4 MB
// in one value), by Qt's own INI reader and by ours, and the cart's decoding after it, so that the cost of
// reading line by line can be weighed against the plain form. No limits: bench/cart.sh holds the app's.
#include "cart/CartStore.h"
#include "cart/StoredCart.h"
#include "suppliers/SettingsFileFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct LargeCartFile {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("Korvala.conf"));
    QByteArray value;

    LargeCartFile()
    {
        StoredCart cart;
        for (int i = 0; i < 2000; ++i) {
            SupplierOffer offer;
            offer.supplierID = QStringLiteral("autoeuro");
            offer.supplierName = QStringLiteral("AutoEuro");
            offer.supplierOfferKey = QStringLiteral("bulk-%1").arg(i);
            offer.brand = QStringLiteral("MAHLE");
            offer.article = QStringLiteral("OC90");
            offer.name = QStringLiteral("Фильтр масляный двигателя, с обратным клапаном");
            offer.price = Decimal::fromInteger(100 + i);
            offer.currency = QStringLiteral("RUB");
            offer.deliveryDescription = QStringLiteral("2 дн.");
            offer.updatedAt = 800000000.25;
            cart.offers.append(offer);
            cart.quantities.insert(offer.id(), 1 + i % 5);
        }
        value = *cart.encode();
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QLatin1String(CartStore::cartStorageKey), value);
        settings.setValue(QStringLiteral("supplier.autoeuro.enabled"), true);
    }
};

const LargeCartFile& largeCart()
{
    static const LargeCartFile file;
    return file;
}

// A fresh copy per read: Qt answers a file it read before from its cache.
template<typename Open>
void readWith(benchmark::State& state, Open open)
{
    const LargeCartFile& file = largeCart();
    int copy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = file.path + QString::number(++copy) + QStringLiteral(".conf");
        QFile::copy(file.path, path);
        state.ResumeTiming();
        {
            std::unique_ptr<QSettings> settings = open(path);
            benchmark::DoNotOptimize(settings->value(QLatin1String(CartStore::cartStorageKey)));
        }
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
}

void qtIniRead(benchmark::State& state)
{
    readWith(state, [](const QString& path) { return std::make_unique<QSettings>(path, QSettings::IniFormat); });
}
BENCHMARK(qtIniRead)->Unit(benchmark::kMillisecond);

void lineByLineRead(benchmark::State& state)
{
    readWith(state, [](const QString& path) { return std::make_unique<QSettings>(path, SettingsFileFormat::format()); });
}
BENCHMARK(lineByLineRead)->Unit(benchmark::kMillisecond);

void cartDecoding(benchmark::State& state)
{
    const QByteArray& value = largeCart().value;
    for (auto _ : state)
        benchmark::DoNotOptimize(StoredCart::read(value).cart.offers.size());
}
BENCHMARK(cartDecoding)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "search/SearchViewModel.h"

#include "model/KorvalaError.h"
#include "model/OfferDeduplication.h"
#include "model/OfferSemanticGuard.h"
#include "model/PerformanceLog.h"
#include "model/TextNormalization.h"
#include "suppliers/SupplierPreferences.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QTimer>

namespace {

QString seconds3(qint64 nanoseconds)
{
    return QString::asprintf("%.3f", double(nanoseconds) / 1e9);
}

QCoro::Task<QList<SupplierOffer>> notConnected()
{
    throw KorvalaError(QStringLiteral("поставщик пока не подключён к поиску."));
    co_return {};
}

} // namespace

SearchViewModel::SearchViewModel(SupplierPreferences& preferences, Suppliers suppliers, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_suppliers(std::move(suppliers))
{}

void SearchViewModel::setArticle(const QString& article)
{
    if (m_article == article)
        return;
    m_article = article;
    Q_EMIT articleChanged();
}

void SearchViewModel::search()
{
    const QString normalized = TextNormalization::trimmedUpper(m_article);
    if (normalized.isEmpty() || m_isLoading || m_searchActive)
        return;
    m_searchActive = true;
    setArticle(normalized);
    setOffers({});
    setErrorMessage(std::nullopt);
    setStatusMessage(std::nullopt);
    setSearchDurationDisplay(std::nullopt);
    QTimer::singleShot(0, this, [this, normalized] { run(normalized); });
}

QCoro::Task<> SearchViewModel::run(QString article)
{
    setIsLoading(true);
    setErrorMessage(std::nullopt);
    setStatusMessage(QStringLiteral("Ищем оригинал и аналоги…"));
    QElapsedTimer clock;
    clock.start();
    PerformanceLog::append(QString());
    PerformanceLog::append(QStringLiteral("⏱️ ===== KORVALA iOS PERFORMANCE ====="));
    PerformanceLog::append(QStringLiteral("🔎 Артикул: ") + article);

    const bool autoEuroOn = m_preferences.autoEuroEnabled();
    const bool autopiterOn = m_preferences.autopiterEnabled();
    const bool autoligaOn = m_preferences.autoligaEnabled();

    if (!autoEuroOn && !autopiterOn && !autoligaOn) {
        setOffers({});
        setErrorMessage(std::nullopt);
        setStatusMessage(QStringLiteral("Включите хотя бы одного поставщика в настройках."));
    } else {
        const auto call = [article](const ArticleSearch& search) {
            return [search, article]() { return search ? search(article) : notConnected(); };
        };
        // Both runs start here and proceed concurrently; their results are taken in this fixed order.
        std::optional<QCoro::Task<std::optional<SupplierSearchResult>>> autoEuroRun;
        std::optional<QCoro::Task<std::optional<SupplierSearchResult>>> autopiterRun;
        if (autoEuroOn)
            autoEuroRun.emplace(timedSupplierRun(autoEuroRunName, call(m_suppliers.autoEuro)));
        if (autopiterOn)
            autopiterRun.emplace(timedSupplierRun(autopiterRunName, call(m_suppliers.autopiter)));
        std::optional<SupplierSearchResult> autoEuroResult;
        std::optional<SupplierSearchResult> autopiterResult;
        if (autoEuroRun)
            autoEuroResult = co_await *autoEuroRun;
        if (autopiterRun)
            autopiterResult = co_await *autopiterRun;
        QList<std::optional<SupplierSearchResult>> results{autoEuroResult, autopiterResult};

        std::optional<SupplierSearchResult> portalResult;
        if (autoligaOn) {
            QList<SupplierOffer> phaseOneOffers;
            for (const auto& result : results) {
                if (const auto* success = result ? std::get_if<SupplierSearchSuccess>(&*result) : nullptr)
                    phaseOneOffers.append(success->offers);
            }
            const QString hint = brandHint(phaseOneOffers, article);
            const PortalSearch portal = m_suppliers.autoliga;
            // Named, not temporary: GCC 12 mishandles temporaries that live across a co_await.
            std::function<QCoro::Task<QList<SupplierOffer>>()> portalCall = [portal, article, hint]() {
                return portal ? portal(article, hint) : notConnected();
            };
            auto portalRun = timedSupplierRun(autoligaRunName, std::move(portalCall));
            portalResult = co_await portalRun;
        }
        results.append(portalResult);
        publish(article, results);
    }

    PerformanceLog::append(QStringLiteral("🏁 ВСЕГО: ") + seconds3(clock.nsecsElapsed()) +
                           QStringLiteral(" с"));
    setSearchDurationDisplay(durationDisplay(double(clock.nsecsElapsed()) / 1e9));
    PerformanceLog::append(QStringLiteral("⏱️ ================================"));
    PerformanceLog::append(QString());
    m_searchActive = false;
    setIsLoading(false);
    Q_EMIT searchFinished();
}

QCoro::Task<std::optional<SupplierSearchResult>>
SearchViewModel::timedSupplierRun(QString runName, std::function<QCoro::Task<QList<SupplierOffer>>()> call)
{
    QElapsedTimer clock;
    clock.start();
    PerformanceLog::append(QStringLiteral("▶️ ") + runName + QStringLiteral(": старт"));
    QString description;
    try {
        auto pending = call();
        QList<SupplierOffer> offers = co_await pending;
        PerformanceLog::append(QStringLiteral("✅ ") + runName + QStringLiteral(": ") +
                               seconds3(clock.nsecsElapsed()) + QStringLiteral(" с · ") +
                               QString::number(offers.size()) + QStringLiteral(" предложений"));
        co_return SupplierSearchSuccess{std::move(offers)};
    } catch (const std::exception& error) {
        description = describeError(error);
    } catch (...) {
        description = QStringLiteral("Неизвестная ошибка.");
    }
    PerformanceLog::append(QStringLiteral("❌ ") + runName + QStringLiteral(": ") +
                           seconds3(clock.nsecsElapsed()) + QStringLiteral(" с · ") + description);
    co_return SupplierSearchFailure{runName + QStringLiteral(": ") + description};
}

void SearchViewModel::publish(const QString& article,
                              const QList<std::optional<SupplierSearchResult>>& results)
{
    QList<SupplierOffer> merged;
    QStringList failures;
    for (const auto& result : results) {
        if (!result)
            continue;
        if (const auto* success = std::get_if<SupplierSearchSuccess>(&*result))
            merged.append(success->offers);
        else
            failures.append(std::get<SupplierSearchFailure>(*result).text);
    }

    QElapsedTimer step;
    step.start();
    QList<SupplierOffer> unique = OfferDeduplication::deduplicated(merged);
    PerformanceLog::append(QStringLiteral("🧹 Дедупликация: ") + seconds3(step.nsecsElapsed()) +
                           QStringLiteral(" с · ") + QString::number(merged.size()) + QStringLiteral(" → ") +
                           QString::number(unique.size()));

    step.restart();
    const auto beforeGuard = unique.size();
    QList<SupplierOffer> guarded = OfferSemanticGuard::apply(std::move(unique), article);
    PerformanceLog::append(QStringLiteral("🧠 Semantic Guard: ") + seconds3(step.nsecsElapsed()) +
                           QStringLiteral(" с · ") + QString::number(beforeGuard) + QStringLiteral(" → ") +
                           QString::number(guarded.size()));

    setOffers(std::move(guarded));
    const auto count = m_offers.size();
    if (count > 0) {
        QString status = article + QStringLiteral(" — найдено предложений: ") + QString::number(count);
        if (!failures.isEmpty())
            status += QStringLiteral(". ") + failures.join(u' ');
        setErrorMessage(std::nullopt);
        setStatusMessage(status);
    } else if (!failures.isEmpty()) {
        setErrorMessage(failures.join(u'\n'));
        setStatusMessage(std::nullopt);
    } else {
        setErrorMessage(std::nullopt);
        setStatusMessage(QStringLiteral("По артикулу ") + article +
                         QStringLiteral(" предложения не найдены."));
    }
}

QString SearchViewModel::brandHint(const QList<SupplierOffer>& offers, const QString& normalizedArticle)
{
    QHash<QString, int> counts;
    QStringList firstSeen;
    for (const SupplierOffer& offer : offers) {
        if (TextNormalization::trimmedUpper(offer.article) != normalizedArticle)
            continue;
        const QString brand = TextNormalization::trimmedUpper(offer.brand);
        if (brand.isEmpty())
            continue;
        if (!counts.contains(brand))
            firstSeen.append(brand);
        ++counts[brand];
    }
    QString best;
    int bestCount = 0;
    for (const QString& brand : firstSeen) {
        if (counts.value(brand) > bestCount) {
            best = brand;
            bestCount = counts.value(brand);
        }
    }
    return best;
}

QString SearchViewModel::durationDisplay(double seconds)
{
    QLocale russian(QLocale::Russian);
    russian.setNumberOptions(QLocale::OmitGroupSeparator);
    return QStringLiteral("Поиск: ") + russian.toString(seconds > 0 ? seconds : 0.0, 'f', 1) +
           QStringLiteral(" с");
}

void SearchViewModel::setOffers(QList<SupplierOffer> offers)
{
    if (offers.isEmpty() && m_offers.isEmpty())
        return;
    m_offers = std::move(offers);
    Q_EMIT offersChanged();
}

void SearchViewModel::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void SearchViewModel::setErrorMessage(std::optional<QString> message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void SearchViewModel::setStatusMessage(std::optional<QString> message)
{
    if (m_statusMessage == message)
        return;
    m_statusMessage = std::move(message);
    Q_EMIT statusMessageChanged();
}

void SearchViewModel::setSearchDurationDisplay(std::optional<QString> display)
{
    if (m_searchDurationDisplay == display)
        return;
    m_searchDurationDisplay = std::move(display);
    Q_EMIT searchDurationDisplayChanged();
}

/*
 * Runs an article search for the screen and republishes its progress through setters that emit
 * change signals. search() clears what the last search published and defers begin() to the event
 * loop; begin() hands a request to the pipeline, whose partial reports reach publishProgress() and
 * whose outcome reaches publish(). A search is recognised by the m_generation value it started
 * with, which forgetRunningSearch() raises, so late results of a replaced or cancelled search are
 * dropped.
 */
#include "search/SearchViewModel.h"

#include "model/FreedOffThread.h"
#include "model/TextNormalization.h"
#include "suppliers/SupplierPreferences.h"

#include <QCoroTask>
#include <QLocale>
#include <QPointer>
#include <QTimer>

SearchViewModel::SearchViewModel(SupplierPreferences& preferences, Suppliers suppliers, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_suppliers(std::move(suppliers))
{
    m_waitingTicker.setInterval(1000);
    connect(&m_waitingTicker, &QTimer::timeout, this, [this] {
        updateProgressStatus();
        Q_EMIT waitingTick();
    });
}

void SearchViewModel::setArticle(const QString& article)
{
    if (m_article == article)
        return;
    m_article = article;
    Q_EMIT articleChanged();
}

bool SearchViewModel::search()
{
    const QString normalized =
        TextNormalization::trimmedUpper(TextNormalization::withoutFormatCharacters(m_article));
    if (normalized.isEmpty())
        return false;
    // Whatever comes next, the running search is not the one on screen any more. Its loading state stays
    // for the search that replaces it, which sets it again at its start.
    forgetRunningSearch();
    // The earlier search is already given up and no begin() will follow, so the loading flag has
    // to be cleared here.
    if (std::optional<QString> refusal = TextNormalization::articleRefusal(normalized)) {
        setIsLoading(false);
        m_offersExtendEarlier = false;
        setOffers({});
        setSupplierOutcomes({});
        setStatusMessage(std::nullopt);
        setSearchDurationDisplay(std::nullopt);
        setErrorMessage(std::move(refusal));
        return false;
    }
    m_searchActive = true;
    // Taken after forgetRunningSearch() has raised it. If it went from 4 to 5, the deferred call
    // carries 5; a cancel() before the event loop runs makes it 6, and begin() is skipped.
    const quint64 generation = m_generation;
    setArticle(normalized);
    m_offersExtendEarlier = false;
    m_progressRecords.clear();
    setOffers({});
    setSupplierOutcomes({});
    setErrorMessage(std::nullopt);
    setStatusMessage(std::nullopt);
    setSearchDurationDisplay(std::nullopt);
    QTimer::singleShot(0, this, [this, normalized, generation] {
        if (generation == m_generation)
            begin(normalized, generation);
    });
    return true;
}

void SearchViewModel::cancel()
{
    if (!m_searchActive)
        return;
    // Comes before the signals below, so that their handlers already see isBusy() as false.
    forgetRunningSearch();
    // What came before the cancel stays on screen, said to be incomplete; the suppliers not heard from
    // say why they are missing.
    QList<SupplierOutcome> outcomes = m_supplierOutcomes;
    for (SupplierOutcome& outcome : outcomes) {
        if (!outcome.pending)
            continue;
        outcome.pending = false;
        outcome.failed = true;
        outcome.problem =
            SupplierTable::entry(outcome.supplier).runName + QStringLiteral(": поиск отменён до ответа");
    }
    setSupplierOutcomes(std::move(outcomes));
    setStatusMessage(m_article + QStringLiteral(" — поиск отменён") +
                     (m_offers.isEmpty()
                          ? QString()
                          : QStringLiteral(" · неполные результаты: ") + QString::number(m_offers.size())));
    setIsLoading(false);
    Q_EMIT searchCancelled();
}

bool SearchViewModel::stopWaitingFor(SupplierKind kind)
{
    // m_answers is still null between search() accepting an article and begin() running, although
    // the search already counts as active.
    return m_searchActive && m_answers && m_answers->stopWaitingFor(kind);
}

int SearchViewModel::secondsAsked() const
{
    // Rounds down: 2999 ms gives 2. The clock is not stopped when a search ends, so the value has
    // meaning only while one runs.
    return m_searchClock.isValid() ? int(m_searchClock.elapsed() / 1000) : 0;
}

void SearchViewModel::forgetRunningSearch()
{
    // Raised before the answers are given up: stopWaitingForAll() answers at once on this thread,
    // and whatever report that sets off must already fail the generation check.
    ++m_generation;
    m_searchActive = false;
    // The search given up ends now, instead of holding its log's record and its offers until its slowest
    // supplier answers; their requests still run to their end.
    if (const std::shared_ptr<SupplierAnswers> answers = std::exchange(m_answers, nullptr))
        answers->stopWaitingForAll();
    m_waitingTicker.stop();
}

void SearchViewModel::preconnect()
{
    for (const SupplierTableEntry& supplier : SupplierTable::all()) {
        if (!m_preferences.isEnabled(supplier.kind))
            continue;
        if (const std::shared_ptr<Supplier> found = m_suppliers.find(supplier.kind))
            found->preconnect();
    }
}

void SearchViewModel::begin(const QString& article, quint64 generation)
{
    setIsLoading(true);
    setErrorMessage(std::nullopt);
    setStatusMessage(QStringLiteral("Ищем оригинал и аналоги…"));
    SearchPipeline::Request request;
    request.article = article;
    // The switches are read once, here; changing one during the search affects the next search
    // only.
    for (const SupplierTableEntry& supplier : SupplierTable::all()) {
        if (m_preferences.isEnabled(supplier.kind))
            request.switchedOn.append(supplier.kind);
    }
    request.suppliers = m_suppliers;
    // The request and this object share the same answers, which is how stopWaitingFor() reaches
    // the running search.
    m_answers = makeSupplierAnswers();
    request.answers = m_answers;
    m_searchClock.start();
    // The pipeline holds nothing of ours; its reports and outcome come back only while this object lives.
    request.progress = [self = QPointer<SearchViewModel>(this), generation](SearchProgress progress) {
        if (self && generation == self->m_generation && self->m_searchActive)
            self->publishProgress(std::move(progress));
    };
    QCoro::connect(SearchPipeline::run(std::move(request)), this, [this, generation](SearchOutcome outcome) {
        if (generation == m_generation)
            publish(std::move(outcome));
    });
}

void SearchViewModel::publishProgress(SearchProgress progress)
{
    // Recorded before the lists are moved out of `progress` further down. With three suppliers
    // asked and one pending, `answered` gets two names.
    m_progressRecords.append({progress.seconds, progress.offers.size(), {}});
    for (const SupplierOutcome& outcome : progress.suppliers) {
        if (!outcome.pending)
            m_progressRecords.last().answered.append(SupplierTable::entry(outcome.supplier).displayName);
    }
    m_progressOfferCount = progress.offers.size();
    // The first rows of a search start its result; a later supplier's add to them.
    const bool earlierShown = !m_offers.isEmpty();
    // Set before setOffers(), whose signal handlers may read it. If the first report brings 0
    // offers and the second 5, it is false for both and turns true with the third.
    m_offersExtendEarlier = earlierShown;
    setOffers(std::move(progress.offers), std::move(progress.rows));
    setSupplierOutcomes(std::move(progress.suppliers));
    // Reads m_supplierOutcomes and m_progressOfferCount, so both must be set by now.
    updateProgressStatus();
    // Starting a running timer restarts its interval, so the next tick comes a full second after
    // this report.
    m_waitingTicker.start();
}

void SearchViewModel::updateProgressStatus()
{
    QStringList pending;
    for (const SupplierOutcome& outcome : m_supplierOutcomes) {
        if (outcome.pending)
            pending.append(SupplierTable::entry(outcome.supplier).displayName);
    }
    // Nobody is awaited, so the status text already shown is left alone.
    if (pending.isEmpty())
        return;
    // With one supplier left, how long it has been asked; with more, who they are.
    const QString waiting = pending.size() == 1
                                ? QStringLiteral("ещё отвечает: ") + pending.first() + QStringLiteral(" · ") +
                                      QString::number(secondsAsked()) + QStringLiteral(" с")
                                : QStringLiteral("ещё отвечают: ") + pending.join(QStringLiteral(", "));
    setStatusMessage(m_article + QStringLiteral(" — найдено предложений: ") +
                     QString::number(m_progressOfferCount) + QStringLiteral(" · ") + waiting);
}

void SearchViewModel::publish(SearchOutcome outcome)
{
    m_waitingTicker.stop();
    m_answers.reset();
    // Has to be read before setOffers() replaces the offers of the last progress report.
    m_offersExtendEarlier = !m_offers.isEmpty();
    setOffers(std::move(outcome.offers), std::move(outcome.rows));
    setErrorMessage(std::move(outcome.errorMessage));
    setStatusMessage(std::move(outcome.statusMessage));
    setSearchDurationDisplay(durationDisplay(outcome.seconds));
    setSupplierOutcomes(std::move(outcome.suppliers));
    // Cleared only now, so handlers of the signals above still see isBusy() as true, while those
    // of isLoadingChanged and searchFinished see false.
    m_searchActive = false;
    setIsLoading(false);
    Q_EMIT searchFinished();
}

QString SearchViewModel::durationDisplay(double seconds)
{
    // The Russian locale gives the decimal comma, and leaving out the group separator keeps long
    // times in one piece: 1234.56 becomes "1234,6".
    QLocale russian(QLocale::Russian);
    russian.setNumberOptions(QLocale::OmitGroupSeparator);
    return QStringLiteral("Поиск: ") + russian.toString(seconds > 0 ? seconds : 0.0, 'f', 1) +
           QStringLiteral(" с");
}

void SearchViewModel::setSupplierOutcomes(QList<SupplierOutcome> outcomes)
{
    // Only empty after empty is silent; any other list is announced without being compared with
    // the old one.
    if (outcomes.isEmpty() && m_supplierOutcomes.isEmpty())
        return;
    m_supplierOutcomes = std::move(outcomes);
    Q_EMIT supplierOutcomesChanged();
}

void SearchViewModel::setOffers(QList<SupplierOffer> offers, std::optional<QList<PartOffer>> rows)
{
    // With no offers before or after, there is no signal and `rows` is dropped.
    if (offers.isEmpty() && m_offers.isEmpty())
        return;
    // The new list is in place before the old one is handed over.
    freeOffThread(std::exchange(m_offers, std::move(offers)));
    // Rows made ahead are read by whoever the signal reaches, and belong to these offers only.
    m_offerRows = std::move(rows);
    Q_EMIT offersChanged();
    // The rows last only for the emit above: a directly connected slot can read them, while a
    // queued one finds offerRows() empty.
    m_offerRows.reset();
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
    // An absent message and a present but empty one compare as different, so going from one to the
    // other still emits.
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

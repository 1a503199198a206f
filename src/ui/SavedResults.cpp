#include "ui/SavedResults.h"

#include "search/SearchViewModel.h"
#include "ui/OfferResults.h"
#include "ui/SearchField.h"

#include <QDebug>

SavedResults::SavedResults(QString path, SearchViewModel* search, SearchField* field, OfferResults* results,
                           QObject* parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_search(search)
    , m_results(results)
    , m_field(field)
{
    m_fileWork.setMaxThreadCount(1);
    connect(m_search, &SearchViewModel::searchFinished, this, &SavedResults::keepFinishedSearch);
    connect(m_field, &SearchField::searchStarting, this, [this] { setShowing(false); });
}

SavedResults::~SavedResults()
{
    m_fileWork.waitForDone();
}

void SavedResults::load()
{
    m_saved = LastSearchStore::load(m_path);
    Q_EMIT savedChanged();
}

void SavedResults::loadInBackground()
{
    // A search that ends meanwhile writes after this read on the same thread, and its outcome comes back
    // after this one: the newer search wins.
    m_fileWork.start([this, path = m_path] {
        std::optional<SavedSearch> saved = LastSearchStore::load(path);
        QMetaObject::invokeMethod(
            this,
            [this, saved = std::move(saved)]() mutable {
                m_saved = std::move(saved);
                Q_EMIT savedChanged();
            },
            Qt::QueuedConnection);
    });
}

QString SavedResults::offerText() const
{
    if (!m_saved)
        return {};
    return QStringLiteral("Последний поиск: ") + m_saved->article + QStringLiteral(" · ") +
           timeText(m_saved->time, QDateTime::currentDateTime());
}

void SavedResults::show()
{
    if (!m_saved || m_search->isBusy())
        return;
    m_field->setQuery(m_saved->article);
    m_results->receiveSearchOffers(m_saved->offers);
    setShowing(true);
}

QString SavedResults::label() const
{
    if (!m_showing || !m_saved)
        return {};
    return QStringLiteral("Сохранённые результаты · ") + m_saved->article + QStringLiteral(" · ") +
           timeText(m_saved->time, QDateTime::currentDateTime());
}

QString SavedResults::timeText(const QDateTime& time, const QDateTime& now)
{
    const QDateTime local = time.toLocalTime();
    if (local.date() == now.toLocalTime().date())
        return local.toString(QStringLiteral("HH:mm"));
    return local.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

void SavedResults::keepFinishedSearch()
{
    if (m_search->offers().isEmpty())
        return;
    SavedSearch search{m_search->article(), QDateTime::currentDateTime(), m_search->offers()};
    // The worker gets values only (the offers are shared, and nobody changes them; it cuts them to what
    // is kept, copying up to 2,000 offers there and not here); its outcome comes back through the event
    // loop, and never after this object has gone: it waits for the worker.
    m_fileWork.start([this, path = m_path, search = std::move(search)]() mutable {
        if (search.offers.size() > LastSearchStore::maximumOffers)
            search.offers = search.offers.first(LastSearchStore::maximumOffers);
        std::optional<QString> failure = LastSearchStore::save(path, search);
        // Said here, on the worker: a process that ends right after its search never runs the reply.
        if (failure)
            qWarning().noquote() << *failure;
        QMetaObject::invokeMethod(
            this,
            [this, search = std::move(search), failure = std::move(failure)]() mutable {
                written(std::move(search), std::move(failure));
            },
            Qt::QueuedConnection);
    });
}

void SavedResults::written(SavedSearch search, std::optional<QString> failure)
{
    const QString error = failure.value_or(QString());
    if (error != m_writeError) {
        m_writeError = error;
        Q_EMIT writeErrorChanged();
    }
    if (failure)
        return;
    m_saved = std::move(search);
    Q_EMIT savedChanged();
}

void SavedResults::setShowing(bool showing)
{
    if (m_showing == showing)
        return;
    m_showing = showing;
    Q_EMIT showingChanged();
}

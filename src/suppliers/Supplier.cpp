/*
 * Looks suppliers up by kind and builds a Supplier out of plain functions. The adapters byArticle
 * and afterHint bring simpler calls to the common Search signature, the second by waiting for the
 * brand hint first. A call that was left empty ends in a task that fails with the "not connected"
 * error.
 */
#include "suppliers/Supplier.h"

#include "model/KorvalaError.h"

#include <QCoroFuture>

void throwNotConnectedToSearch()
{
    throw KorvalaError(QStringLiteral("поставщик пока не подключён к поиску."));
}

void throwNotConnectedToCheck()
{
    throw KorvalaError(QStringLiteral("поставщик пока не подключён к проверке."));
}

namespace {

QCoro::Task<QList<SupplierOffer>> searchNotConnected()
{
    throwNotConnectedToSearch();
    // Not reached, but co_return makes this a coroutine: the exception is kept in the task and
    // comes out at the caller's co_await, not from the call itself.
    co_return {};
}

QCoro::Task<std::optional<QString>> checkNotConnected()
{
    throwNotConnectedToCheck();
    co_return std::nullopt;
}

// Takes everything by value, since the coroutine can outlast the lambda that started it.
QCoro::Task<QList<SupplierOffer>>
searchOnceHinted(std::function<QCoro::Task<QList<SupplierOffer>>(QString article, QString brandHint)> search,
                 QString article, QFuture<QString> brandHint)
{
    // Awaited as a plain future: a cancelled one has no result to hand out.
    co_await QFuture<void>(brandHint);
    // A future that ended with no result gives an empty hint, and the search still runs.
    const QString hint = brandHint.resultCount() > 0 ? brandHint.result() : QString();
    auto pending = search(std::move(article), hint);
    co_return co_await pending;
}

} // namespace

std::shared_ptr<Supplier> SupplierList::find(SupplierKind kind) const
{
    // Null entries are skipped, and of two suppliers of one kind the first added wins.
    for (const std::shared_ptr<Supplier>& supplier : m_suppliers) {
        if (supplier && supplier->kind() == kind)
            return supplier;
    }
    return nullptr;
}

SupplierFromCalls::SupplierFromCalls(SupplierKind kind, Search search, Check check)
    : m_kind(kind)
    , m_search(std::move(search))
    , m_check(std::move(check))
{}

SupplierFromCalls::Search
SupplierFromCalls::byArticle(std::function<QCoro::Task<QList<SupplierOffer>>(QString article)> search)
{
    // An empty function must stay an empty Search: wrapped in the lambda it would test as set, and
    // search() would call it instead of reporting "not connected".
    if (!search)
        return {};
    return [search = std::move(search)](QString article, QFuture<QString>) { return search(std::move(article)); };
}

SupplierFromCalls::Search SupplierFromCalls::afterHint(
    std::function<QCoro::Task<QList<SupplierOffer>>(QString article, QString brandHint)> search)
{
    if (!search)
        return {};
    return [search = std::move(search)](QString article, QFuture<QString> brandHint) {
        return searchOnceHinted(search, std::move(article), std::move(brandHint));
    };
}

QCoro::Task<QList<SupplierOffer>> SupplierFromCalls::search(QString article, QFuture<QString> brandHint)
{
    // The call is copied into the task: the supplier may go before its search ends.
    return m_search ? m_search(std::move(article), std::move(brandHint)) : searchNotConnected();
}

QCoro::Task<std::optional<QString>> SupplierFromCalls::checkFreshness(SupplierOffer row, CartQuantity quantity)
{
    return m_check ? m_check(std::move(row), std::move(quantity)) : checkNotConnected();
}

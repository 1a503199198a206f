#pragma once

#include "cart/CartFreshnessCheck.h"
#include "suppliers/Supplier.h"
#include "suppliers/autoeuro/AutoEuroFreshness.h"
#include "suppliers/autoliga/AutoligaFreshness.h"
#include "suppliers/autopiter/AutopiterFreshness.h"

#include <QCoroTask>
#include <QFuture>
#include <functional>

// The three suppliers of the table as tests wire them: one function per supplier's search, turned into
// the supplier list a search takes. A function left empty leaves its supplier out (unless `preconnect` is
// given), and its runs fail as a missing supplier's do.
struct SearchStandIns {
    using ArticleSearch = std::function<QCoro::Task<QList<SupplierOffer>>(QString article)>;
    using PortalSearch = std::function<QCoro::Task<QList<SupplierOffer>>(QString article, QFuture<QString> brandHint)>;

    ArticleSearch autoEuro;
    ArticleSearch autopiter;
    PortalSearch autoliga;
    // Told of every supplier opened ahead of a search.
    std::function<void(SupplierKind)> preconnect;

    // A portal search of (article, hint), called once the hint is known.
    static PortalSearch portalAfterHint(std::function<QCoro::Task<QList<SupplierOffer>>(QString, QString)> search)
    {
        return SupplierFromCalls::afterHint(std::move(search));
    }

    // The calls of a supplier list, to wrap.
    static SearchStandIns from(const SupplierList& suppliers)
    {
        SearchStandIns standIns;
        const auto articleCall = [&suppliers](SupplierKind kind) -> ArticleSearch {
            std::shared_ptr<Supplier> supplier = suppliers.find(kind);
            if (!supplier)
                return {};
            return [supplier](QString article) { return supplier->search(std::move(article), QFuture<QString>()); };
        };
        standIns.autoEuro = articleCall(SupplierKind::autoEuro);
        standIns.autopiter = articleCall(SupplierKind::autopiter);
        if (std::shared_ptr<Supplier> portal = suppliers.find(SupplierKind::autoliga)) {
            standIns.autoliga = [portal](QString article, QFuture<QString> hint) {
                return portal->search(std::move(article), std::move(hint));
            };
        }
        return standIns;
    }

    [[nodiscard]] SupplierList list() const
    {
        SupplierList suppliers;
        const auto add = [&](SupplierKind kind, SupplierFromCalls::Search search) {
            // A supplier that is only told of being opened ahead is in the list too.
            if (search || preconnect)
                suppliers.add(std::make_shared<Opened>(kind, std::move(search), preconnect));
        };
        add(SupplierKind::autoEuro, SupplierFromCalls::byArticle(autoEuro));
        add(SupplierKind::autopiter, SupplierFromCalls::byArticle(autopiter));
        add(SupplierKind::autoliga, autoliga);
        return suppliers;
    }
    operator SupplierList() const { return list(); }

private:
    // A stand-in that says when it is opened ahead.
    class Opened final : public Supplier {
    public:
        Opened(SupplierKind kind, SupplierFromCalls::Search search, std::function<void(SupplierKind)> opened)
            : m_calls(kind, std::move(search))
            , m_opened(std::move(opened))
        {}
        [[nodiscard]] SupplierKind kind() const override { return m_calls.kind(); }
        QCoro::Task<QList<SupplierOffer>> search(QString article, QFuture<QString> hint) override
        {
            return m_calls.search(std::move(article), std::move(hint));
        }
        QCoro::Task<std::optional<QString>> checkFreshness(SupplierOffer row, CartQuantity quantity) override
        {
            return m_calls.checkFreshness(std::move(row), std::move(quantity));
        }
        void preconnect() override
        {
            if (m_opened)
                m_opened(m_calls.kind());
        }

    private:
        SupplierFromCalls m_calls;
        std::function<void(SupplierKind)> m_opened;
    };
};

// The requests each supplier's freshness rules make, as tests wire them, turned into the suppliers a
// check takes. A supplier whose requests are all empty is left out.
struct FreshnessStandIns {
    AutoEuroFreshness::Requests autoEuro;
    AutopiterFreshness::Search autopiter;
    AutoligaFreshness::Requests portal;
    std::function<QDateTime()> clock;

    [[nodiscard]] CartCheckSuppliers suppliers() const
    {
        CartCheckSuppliers check;
        check.clock = clock;
        if (autoEuro.delivery || autoEuro.items)
            check.suppliers.add(std::make_shared<SupplierFromCalls>(
                SupplierKind::autoEuro, SupplierFromCalls::Search(),
                [requests = autoEuro](SupplierOffer row, Supplier::CartQuantity quantity) {
                    return AutoEuroFreshness::check(requests, std::move(row), std::move(quantity));
                }));
        if (autopiter)
            check.suppliers.add(std::make_shared<SupplierFromCalls>(
                SupplierKind::autopiter, SupplierFromCalls::Search(),
                [search = autopiter](SupplierOffer row, Supplier::CartQuantity quantity) {
                    return AutopiterFreshness::check(search, std::move(row), std::move(quantity));
                }));
        if (portal.search || portal.origin)
            check.suppliers.add(std::make_shared<SupplierFromCalls>(
                SupplierKind::autoliga, SupplierFromCalls::Search(),
                [requests = portal](SupplierOffer row, Supplier::CartQuantity quantity) {
                    return AutoligaFreshness::check(requests, std::move(row), std::move(quantity));
                }));
        return check;
    }
    operator CartCheckSuppliers() const { return suppliers(); }
};

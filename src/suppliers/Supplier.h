#pragma once

#include "model/SupplierOffer.h"
#include "model/SupplierTable.h"

#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// One supplier as the search and the cart's freshness check know it: its row of the supplier table (the
// descriptor: names, colours, credential fields, host, whether its search waits for the brand hint) and
// the two things they ask of it. Every supplier is called the same way; nothing outside its folder and
// the assembly knows which one it is.
//
// Both calls take their arguments by value and may outlive the caller's frame; an implementation keeps
// what it refers to alive for as long as it lives (the assembly's suppliers live as long as the process).
class Supplier {
public:
    // The cart row's quantity as the cart holds it when the supplier has answered; nothing when the cart is
    // gone, and the check then ends without a verdict.
    using CartQuantity = std::function<std::optional<int>()>;

    virtual ~Supplier() = default;

    [[nodiscard]] virtual SupplierKind kind() const = 0;
    [[nodiscard]] const SupplierTableEntry& descriptor() const { return SupplierTable::entry(kind()); }

    // One search by article. The brand hint is resolved once the suppliers that do not wait for it have
    // answered (empty when none qualified); a supplier whose row waits for it asks with it, the others
    // leave it. Failures are thrown as the supplier's own errors; a partial answer as PartialOffersError.
    virtual QCoro::Task<QList<SupplierOffer>> search(QString article, QFuture<QString> brandHint) = 0;

    // One cart row of this supplier asked again: the verdict text, or nothing when the cart went away
    // while the supplier answered. Failures are thrown, and the check words them.
    virtual QCoro::Task<std::optional<QString>> checkFreshness(SupplierOffer row, CartQuantity quantity) = 0;

    // Opens the supplier's connection ahead of a search it is about to be asked in, where it keeps one.
    virtual void preconnect() {}
    // New credentials were stored: whatever the supplier keeps of the old ones (a key read once, a
    // session) is dropped.
    virtual void credentialsSaved() {}
};

// What a search or a check says of a supplier it has no way to ask.
[[noreturn]] void throwNotConnectedToSearch();
[[noreturn]] void throwNotConnectedToCheck();

// The suppliers a search or a check may ask, any order; each is found by its kind. A kind without a
// supplier fails its run or its rows with a text instead of contacting anybody.
class SupplierList {
public:
    SupplierList() = default;
    explicit SupplierList(QList<std::shared_ptr<Supplier>> suppliers)
        : m_suppliers(std::move(suppliers))
    {}

    void add(std::shared_ptr<Supplier> supplier) { m_suppliers.append(std::move(supplier)); }
    [[nodiscard]] std::shared_ptr<Supplier> find(SupplierKind kind) const;
    [[nodiscard]] bool isEmpty() const { return m_suppliers.isEmpty(); }

private:
    QList<std::shared_ptr<Supplier>> m_suppliers;
};

// A supplier made of two functions: the stand-ins of tests and benchmarks, and suppliers wired from
// calls of the caller's. A call left empty throws "not connected" as a missing supplier would.
class SupplierFromCalls final : public Supplier {
public:
    using Search = std::function<QCoro::Task<QList<SupplierOffer>>(QString article, QFuture<QString> brandHint)>;
    using Check = std::function<QCoro::Task<std::optional<QString>>(SupplierOffer row, CartQuantity quantity)>;

    SupplierFromCalls(SupplierKind kind, Search search, Check check = {});

    // A search call of (article) alone, for a supplier that does not wait for the hint.
    [[nodiscard]] static Search byArticle(std::function<QCoro::Task<QList<SupplierOffer>>(QString article)> search);
    // A search call of (article, hint) that is called once the hint is known.
    [[nodiscard]] static Search afterHint(
        std::function<QCoro::Task<QList<SupplierOffer>>(QString article, QString brandHint)> search);

    [[nodiscard]] SupplierKind kind() const override { return m_kind; }
    QCoro::Task<QList<SupplierOffer>> search(QString article, QFuture<QString> brandHint) override;
    QCoro::Task<std::optional<QString>> checkFreshness(SupplierOffer row, CartQuantity quantity) override;

private:
    SupplierKind m_kind;
    Search m_search;
    Check m_check;
};

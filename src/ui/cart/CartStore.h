#pragma once

#include "model/SupplierOffer.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSettings>
#include <QString>
#include <optional>

// The cart: a snapshot of every offer the user put into it, with a quantity of 1 to 999, and the
// freshness text of each item. User changes are written to the settings store at once; freshness
// texts and the checking flag live only in memory.
//
// Snapshot and quantity are kept together per id, so an item can never lose its quantity or exist
// without its snapshot.
class CartStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(int itemCount READ itemCount NOTIFY cartChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY cartChanged)
    Q_PROPERTY(int totalQuantity READ totalQuantity NOTIFY cartChanged)
    Q_PROPERTY(bool isCheckingCart READ isCheckingCart WRITE setIsCheckingCart NOTIFY isCheckingCartChanged)

public:
    static constexpr const char* cartStorageKey = "KorvalaIOS.savedCart.v1";
    static constexpr int minimumQuantity = 1;
    static constexpr int maximumQuantity = 999;

    // The status of every item read from the store: verdicts are not kept across restarts.
    [[nodiscard]] static QString recheckNeededText();

    // The store must outlive the cart. The cart starts empty; loadCart fills it.
    explicit CartStore(QSettings& defaults, QObject* parent = nullptr);

    [[nodiscard]] QSet<QString> cartIDs() const;
    [[nodiscard]] QHash<QString, SupplierOffer> cartSnapshots() const;
    [[nodiscard]] QHash<QString, int> cartQuantities() const;
    [[nodiscard]] const QHash<QString, QString>& cartFreshness() const { return m_freshness; }
    [[nodiscard]] bool isCheckingCart() const { return m_isCheckingCart; }

    [[nodiscard]] Q_INVOKABLE bool contains(const QString& id) const { return m_items.contains(id); }
    // 1 for an id that is not in the cart, as every reader of a quantity expects.
    [[nodiscard]] Q_INVOKABLE int quantity(const QString& id) const;
    [[nodiscard]] std::optional<SupplierOffer> snapshot(const QString& id) const;
    [[nodiscard]] std::optional<QString> freshness(const QString& id) const;

    [[nodiscard]] int itemCount() const { return int(m_items.size()); }
    [[nodiscard]] bool isEmpty() const { return m_items.isEmpty(); }
    // The badge: quantities, not items, so quantities 3 and 1 give 4.
    [[nodiscard]] int totalQuantity() const;

    // The snapshots ascending by id in code-point order: the cart panel's rows and the freshness
    // check's work list.
    [[nodiscard]] QList<SupplierOffer> cartItems() const;

    // Removes the id when it is in the cart; otherwise adds the first offer of the current search
    // results with this id, at quantity 1. An id in neither cannot be added. Clears the id's freshness
    // text and saves in every case.
    void toggleCart(const QString& id, const QList<SupplierOffer>& currentOffers);
    // Clamps to 1…999 and saves; an id not in the cart changes nothing and writes nothing.
    Q_INVOKABLE void setCartQuantity(const QString& id, int quantity);

    // For the freshness check. Texts for ids no longer in the cart are dropped: the item was removed
    // while its check was under way, and a later add must start without a verdict.
    void setFreshness(const QString& id, const QString& text);
    void setIsCheckingCart(bool checking);

    // Replaces the cart with the stored one. A stored cart that cannot be read as a whole is ignored:
    // the cart stays as it is and the stored bytes stay until the next save. Writes nothing.
    void loadCart();
    // Writes the whole cart. Nothing is written when the document would not read back, so the last
    // readable cart stays in the store.
    void saveCart();

Q_SIGNALS:
    // Items, snapshots or quantities changed.
    void cartChanged();
    void freshnessChanged();
    void isCheckingCartChanged();

private:
    struct Item {
        SupplierOffer snapshot;
        int quantity = minimumQuantity;
    };

    QSettings& m_defaults;
    QHash<QString, Item> m_items;
    QHash<QString, QString> m_freshness;
    bool m_isCheckingCart = false;
};

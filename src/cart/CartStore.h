#pragma once

#include "model/StoredSettingsKeys.h"
#include "model/SupplierOffer.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSettings>
#include <QString>
#include <functional>
#include <optional>

// The cart: a snapshot of every offer the user put into it, with a quantity of 1 to 999, and the
// freshness text of each item. User changes are written to the settings store at once; freshness
// texts and the checking flag live only in memory.
//
// Snapshot and quantity are kept together per id, so an item can never lose its quantity or exist
// without its snapshot.
//
// The app and the CLI change the same stored cart, so every change is made to the stored cart as it is
// at that moment, under the store's lock: an add, a removal or a quantity of this process, never a copy
// of what this process once loaded. The cart then shows what is stored. The stored cart is read item
// by item; when some of it cannot be read, its bytes are copied beside the settings before anything
// replaces them, and storageWarning says so and where the copy is.
class CartStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(int itemCount READ itemCount NOTIFY cartChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY cartChanged)
    Q_PROPERTY(int totalQuantity READ totalQuantity NOTIFY cartChanged)
    Q_PROPERTY(bool isCheckingCart READ isCheckingCart WRITE setIsCheckingCart NOTIFY isCheckingCartChanged)
    // Empty, or why the last change was not stored.
    Q_PROPERTY(QString saveError READ saveError NOTIFY storageMessagesChanged)
    // Empty, or that the stored cart was partly unreadable and where its copy is.
    Q_PROPERTY(QString storageWarning READ storageWarning NOTIFY storageMessagesChanged)
    // Empty, or that the settings file could not be read at all: the cart is then not known, which the
    // panel says instead of calling it empty.
    Q_PROPERTY(QString readError READ readError NOTIFY storageMessagesChanged)

public:
    static constexpr const char* cartStorageKey = StoredSettingsKeys::cart;
    static constexpr int minimumQuantity = 1;
    static constexpr int maximumQuantity = 999;

    // An item's last finished freshness check: its verdict text and when it was reached.
    struct CheckResult {
        QString status;
        QDateTime checkedAt;

        friend bool operator==(const CheckResult&, const CheckResult&) = default;
    };

    // An item as it was just before it left the cart: what a restore puts back.
    struct RemovedItem {
        SupplierOffer snapshot;
        int quantity = minimumQuantity;
        std::optional<QString> freshness;
        std::optional<CheckResult> lastCheck;
    };

    // The status of every item read from the store: verdicts are not kept across restarts.
    [[nodiscard]] static QString recheckNeededText();

    // The store must outlive the cart. The cart starts empty; loadCart fills it.
    explicit CartStore(QSettings& settings, QObject* parent = nullptr);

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
    // Nothing until a check has finished the item; kept while a new check runs, dropped with the
    // item's freshness text otherwise (removal, a changed snapshot, a load).
    [[nodiscard]] std::optional<CheckResult> lastCheck(const QString& id) const;

    // The item with its quantity and verdict, for putting it back after a removal; nothing for an id
    // not in the cart.
    [[nodiscard]] std::optional<RemovedItem> removable(const QString& id) const;

    [[nodiscard]] int itemCount() const { return int(m_items.size()); }
    [[nodiscard]] bool isEmpty() const { return m_items.isEmpty(); }
    // The badge: quantities, not items, so quantities 3 and 1 give 4.
    [[nodiscard]] int totalQuantity() const;

    // The snapshots ascending by id in code-point order: the cart panel's rows and the freshness
    // check's work list.
    [[nodiscard]] QList<SupplierOffer> cartItems() const;

    // Removes the id when it is in the cart; otherwise adds the first offer of the current search
    // results with this id, at quantity 1. An id in neither cannot be added. Clears the id's freshness
    // text in every case. False when the change could not be stored (saveError says why); the cart
    // then shows what is stored.
    bool toggleCart(const QString& id, const QList<SupplierOffer>& currentOffers);
    // Adds every offer whose id is not in the stored cart yet, at quantity 1 (the first of two offers with
    // one id wins), as one change: one lock and one write however many there are. Clears the freshness
    // text of every id given. False when the change could not be stored (saveError says why); the cart
    // then shows what is stored.
    bool addOffers(const QList<SupplierOffer>& offers);
    // Clamps to 1…999 and stores; an id not in the cart changes nothing and writes nothing. False
    // when the quantity could not be stored.
    Q_INVOKABLE bool setCartQuantity(const QString& id, int quantity);

    // Puts a removed item back with its quantity and, when its snapshot is the one stored, its verdict.
    // When the stored cart holds the id again by now (another process added it), what is stored stays.
    // A stored change like any other: false when it could not be stored (saveError says why).
    bool restore(const RemovedItem& item);

    [[nodiscard]] const QString& saveError() const { return m_saveError; }
    [[nodiscard]] const QString& storageWarning() const { return m_storageWarning; }
    [[nodiscard]] const QString& readError() const { return m_readError; }
    // Where an unreadable stored cart is copied: beside the settings file.
    [[nodiscard]] QString unreadableCopyPath(const QByteArray& stored) const;

    // For the freshness check. Texts for ids no longer in the cart are dropped: the item was removed
    // while its check was under way, and a later add must start without a verdict.
    void setFreshness(const QString& id, const QString& text);
    // A check's verdict for an item: its freshness text, and its last check with the time.
    void setCheckResult(const QString& id, const CheckResult& result);
    void setIsCheckingCart(bool checking);

    // Replaces the cart with the stored one, every readable item of it; every item needs a new
    // freshness check. Writes nothing to the store.
    void loadCart();
    // Reads the stored cart again, for changes another process made; items that did not change keep
    // their freshness text.
    Q_INVOKABLE void reloadCart();

Q_SIGNALS:
    // Items, snapshots or quantities changed.
    void cartChanged();
    void storageMessagesChanged();
    void freshnessChanged();
    void isCheckingCartChanged();

private:
    struct Item {
        SupplierOffer snapshot;
        int quantity = minimumQuantity;
    };
    using Items = QHash<QString, Item>;
    // Applies one change of this process to the stored items; false when it changes nothing.
    using Edit = std::function<bool(Items&)>;

    // The stored items, read item by item; an unreadable part is copied aside first, and nothing is
    // returned when that copy cannot be made (the stored bytes must then stay where they are).
    [[nodiscard]] std::optional<Items> readStored(const QVariant& stored, QString& warning) const;
    void read(bool keepFreshness);
    [[nodiscard]] bool change(const Edit& edit);
    void show(Items items, bool keepFreshness);
    void setMessages(const QString& saveError, const QString& storageWarning);

    QSettings& m_settings;
    Items m_items;
    QHash<QString, QString> m_freshness;
    QHash<QString, CheckResult> m_lastChecks;
    bool m_isCheckingCart = false;
    QString m_saveError;
    QString m_storageWarning;
    QString m_readError;
};

#pragma once

#include "model/PartOffer.h"
#include "model/SupplierOffer.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QSet>
#include <optional>

class CartStore;

// The cart panel's entries, one per cart item in the cart's order (ascending id), with every text and
// state the panel draws. It follows the cart at once: entries come and go with the items, and a quantity
// or a freshness text changes its entry in place.
class CartItemsModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        OfferIdRole = Qt::UserRole + 1, // "offerId": the offer's id
        HeadlineRole,                   // "headline": "MANN · W 712/75"
        PriceTextRole,                  // "priceText": "125,50 руб."
        SupplierRole,                   // "supplier": the supplier's name
        SupplierColorRole,              // "supplierColor": "#rrggbb", light appearance
        SupplierColorDarkRole,          // "supplierColorDark": "#rrggbb", dark appearance
        SupplierItalicRole,             // "supplierItalic"
        QuantityRole,                   // "quantity": 1…999
        QuantityTextRole,               // "quantityText": "Количество: 2"
        CanDecreaseRole,                // "canDecrease": the minus button is on
        CanIncreaseRole,                // "canIncrease": the plus button is on
        SumTextRole,                    // "sumText": "Сумма: 251.00 RUB"
        DeliveryTextRole,               // "deliveryText": "Доставка: 5 янв., 09:00" or empty
        HasVerdictRole,                 // "hasVerdict": the item has a freshness text
        VerdictTextRole,                // "verdictText": "Актуально", … ; empty without one
        VerdictToneRole,                // "verdictTone": VerdictTone
        StatusDetailRole,               // "statusDetail": the verdict's full text, a finding a line
        StockWarningRole,               // "stockWarning": "больше, чем в наличии (9)"
        DetailShownRole,                // "detailShown": the full text is open under the verdict
    };
    Q_ENUM(Role)

    // How the verdict is coloured: green, red, or the secondary text colour.
    enum class VerdictTone { None, Current, NotCurrent, Unconfirmed };
    Q_ENUM(VerdictTone)

    // The cart must outlive the model or be its parent.
    explicit CartItemsModel(CartStore* cart, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // The row of an id, or -1.
    [[nodiscard]] int rowOf(const QString& id) const;
    // The entry's value for a role, by id; invalid for an id not in the cart.
    [[nodiscard]] QVariant value(const QString& id, Role role) const;

    // "Сумма: 251.00 RUB": the exact price as a real times the quantity, two decimals, a decimal point.
    [[nodiscard]] static QString sumText(const SupplierOffer& offer, int quantity);

    // The minus and plus buttons.
    Q_INVOKABLE void decrease(const QString& id);
    Q_INVOKABLE void increase(const QString& id);
    // A typed quantity: digits, clamped to 1…999 however large. Anything else changes nothing. False
    // when the text was no quantity or the change could not be stored.
    Q_INVOKABLE bool enterQuantity(const QString& id, const QString& typed);
    // A tap on the verdict: opens its full text, or closes it. An entry that leaves the cart closes it.
    Q_INVOKABLE void toggleDetail(const QString& id);

private:
    // The row's texts are converted when a view first asks for them: a long cart shows a screenful.
    struct Entry {
        SupplierOffer offer;
        mutable std::optional<PartOffer> row;

        [[nodiscard]] const PartOffer& shown() const;
    };

    void followItems();
    void refreshAll(const QList<int>& roles);

    QPointer<CartStore> m_cart;
    QList<Entry> m_entries;
    QSet<QString> m_openDetails;
};

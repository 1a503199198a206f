#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>

class CartStore;
class OfferResults;

// The rows the results table draws: the results' display snapshot, in display order, with every cell
// text, colour and state of a row ready to draw. It follows the results: a new snapshot resets it, an
// opened row or a cart change updates the rows concerned.
class ResultRowsModel : public QAbstractListModel {
    Q_OBJECT

public:
    // Names in QML are given by roleNames(), in brackets.
    enum Role {
        OfferIdRole = Qt::UserRole + 1, // (offerId) the offer id, supplier id "|" offer key
        ManufacturerRole,               // (manufacturer)
        ArticleRole,                    // (article)
        NameRole,                       // (name)
        PriceTextRole,                  // (priceText) "12,50 руб."
        QuantityTextRole,               // (quantityText) the stock, "5"
        DeliveryTextRole,               // (deliveryText) "3 дн.", "5 янв., 09:00" or "—"
        DeliveryDayTextRole,            // (deliveryDayText) the narrow cell: "3 дн.", "5 янв." or "—"
        DeliveryDetailRole,             // (deliveryDetail) "Доставка: 5 янв., 09:00" or empty
        RiskTextRole,                   // (riskText) "2.50%" or "—"
        SupplierRole,                   // (supplier) display name
        SupplierColorRole,              // (supplierColor) "#rrggbb"
        SupplierItalicRole,             // (supplierItalic) bool
        BackgroundRole,                 // (background) "#rrggbb", by colour group and position
        TextColorRole,                  // (textColor) "#rrggbb"
        ExpandedRole,                   // (expanded) bool: details open
        InCartRole,                     // (inCart) bool
        CartAccessibleNameRole,         // (cartAccessibleName) "Корзина: MANN, W712"
    };
    Q_ENUM(Role)

    // The cart tells which rows are in it; it must outlive the model.
    ResultRowsModel(OfferResults* results, CartStore* cart);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    void rowsChanged(const QString& id, const QList<int>& roles);

    OfferResults* m_results;
    CartStore* m_cart;
};

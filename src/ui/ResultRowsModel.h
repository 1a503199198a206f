#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>

class ContentView;

// The rows the results table draws: the screen's display snapshot, in display order, with every cell
// text, colour and state of a row ready to draw. It follows the screen: a new snapshot resets it, an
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
        DeliveryTextRole,               // (deliveryText) "3 дн." or "—"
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

    explicit ResultRowsModel(ContentView* view);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    void rowsChanged(const QString& id, const QList<int>& roles);

    ContentView* m_view;
};

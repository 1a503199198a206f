#include "ui/ResultRowsModel.h"

#include "cart/CartStore.h"
#include "ui/OfferResults.h"
#include "ui/ResultsTable.h"
#include "ui/RowStyle.h"

ResultRowsModel::ResultRowsModel(OfferResults* results, CartStore* cart)
    : QAbstractListModel(results)
    , m_results(results)
    , m_cart(cart)
{
    // The snapshot is read again only when the table asks for its rows.
    connect(results, &OfferResults::snapshotChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(results, &OfferResults::expandedChanged, this,
            [this](const QString& id) { rowsChanged(id, {ExpandedRole}); });
    connect(cart, &CartStore::cartChanged, this, [this] { rowsChanged({}, {InCartRole}); });
}

int ResultRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_results->snapshot().displayed.size());
}

QVariant ResultRowsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PartOffer& row = m_results->snapshot().displayed[index.row()];
    switch (Role(role)) {
    case OfferIdRole:
        return row.id;
    case ManufacturerRole:
        return row.manufacturer;
    case ArticleRole:
        return row.article;
    case NameRole:
        return row.name;
    case PriceTextRole:
        return ResultsTable::formatPrice(row.price);
    case QuantityTextRole:
        return QString::number(row.quantity);
    case DeliveryTextRole:
        return ResultsTable::formatDelivery(row);
    case DeliveryDayTextRole:
        return ResultsTable::formatDeliveryDay(row);
    case DeliveryDetailRole:
        return ResultsTable::deliveryDetail(row);
    case RiskTextRole:
        return ResultsTable::formatRisk(row.riskPercent);
    case SupplierRole:
        return row.supplier;
    case SupplierColorRole:
        return RowStyle::supplierColor(row.supplier);
    case SupplierItalicRole:
        return RowStyle::supplierItalic(row.supplier);
    case BackgroundRole:
        return RowStyle::rowBackground(row.colorGroup, index.row());
    case TextColorRole:
        return RowStyle::rowTextColor(row.colorGroup);
    case ExpandedRole:
        return m_results->isExpanded(row.id);
    case InCartRole:
        return m_cart->contains(row.id);
    case CartAccessibleNameRole:
        return QStringLiteral("Корзина: ") + row.manufacturer + QStringLiteral(", ") + row.article;
    }
    return {};
}

QHash<int, QByteArray> ResultRowsModel::roleNames() const
{
    return {
        {OfferIdRole, "offerId"},
        {ManufacturerRole, "manufacturer"},
        {ArticleRole, "article"},
        {NameRole, "name"},
        {PriceTextRole, "priceText"},
        {QuantityTextRole, "quantityText"},
        {DeliveryTextRole, "deliveryText"},
        {DeliveryDayTextRole, "deliveryDayText"},
        {DeliveryDetailRole, "deliveryDetail"},
        {RiskTextRole, "riskText"},
        {SupplierRole, "supplier"},
        {SupplierColorRole, "supplierColor"},
        {SupplierItalicRole, "supplierItalic"},
        {BackgroundRole, "background"},
        {TextColorRole, "textColor"},
        {ExpandedRole, "expanded"},
        {InCartRole, "inCart"},
        {CartAccessibleNameRole, "cartAccessibleName"},
    };
}

void ResultRowsModel::rowsChanged(const QString& id, const QList<int>& roles)
{
    // An empty id stands for every row. The snapshot is not computed for a table that has not asked yet.
    if (!m_results->snapshotReady())
        return;
    const DisplayedRows& rows = m_results->snapshot().displayed;
    if (rows.isEmpty())
        return;
    if (id.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(int(rows.size()) - 1), roles);
        return;
    }
    for (qsizetype position = 0; position < rows.size(); ++position) {
        if (rows[position].id == id)
            Q_EMIT dataChanged(index(int(position)), index(int(position)), roles);
    }
}

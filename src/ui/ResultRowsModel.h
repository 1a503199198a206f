#pragma once

#include "ui/OfferDisplaySnapshot.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <chrono>
#include <optional>

class CartStore;
class OfferResults;

// The rows the results table draws: the results' display snapshot, in display order, with every cell
// text, colour and state of a row ready to draw. The model keeps its own copy of the rows it has shown and
// follows each new snapshot: when the rows it keeps stay in their order (offers of a later supplier joining
// a sorted list) it removes and inserts rows where they changed, so a list over it keeps its place;
// otherwise (another order, a first or an empty list, a change in too many places) it resets. While held
// (the list under the user's finger) it stays as it is and takes the latest snapshot on release.
class ResultRowsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool held READ held WRITE setHeld NOTIFY heldChanged)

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
        SupplierColorRole,              // (supplierColor) "#rrggbb", light appearance
        SupplierColorDarkRole,          // (supplierColorDark) "#rrggbb", dark appearance
        SupplierItalicRole,             // (supplierItalic) bool
        BackgroundRole,                 // (background) "#rrggbb", by colour group and position
        BackgroundDarkRole,             // (backgroundDark) the same in the dark appearance
        TextColorRole,                  // (textColor) "#rrggbb"
        TextColorDarkRole,              // (textColorDark) "#rrggbb"
        ExpandedRole,                   // (expanded) bool: details open
        InCartRole,                     // (inCart) bool
        CartAccessibleNameRole,         // (cartAccessibleName) "Корзина: MANN, W712"
        ArrivedRole, // (arrived) bool: inserted among shown rows a moment ago (arrivalMarkDuration)
        CopyLineRole, // (copyLine) the whole row as one line for the clipboard (ResultsTable::copyLine)
    };
    Q_ENUM(Role)

    // How long a row inserted into the shown rows is marked as arrived.
    static constexpr std::chrono::milliseconds arrivalMarkDuration{800};
    // A change in more places than this resets instead: a list handles each run of rows on its own.
    static constexpr int maxChangeRuns = 512;

    // The cart tells which rows are in it; it must outlive the model.
    ResultRowsModel(OfferResults* results, CartStore* cart);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] bool held() const { return m_held; }
    void setHeld(bool held);

    // The position of the row with this id; -1 when it is not shown.
    [[nodiscard]] Q_INVOKABLE int rowOf(const QString& id) const;

Q_SIGNALS:
    void heldChanged();
    // Around the rows removed and inserted in place: a list keeps the row at its top where it was.
    void rowsAboutToShift();
    void rowsShifted();

private:
    // A change being announced: the first `done` rows are the next snapshot's, the rest the shown ones'
    // from `shownFrom` on.
    struct Transition {
        DisplayedRows next;
        qsizetype done = 0;
        qsizetype shownFrom = 0;
    };

    void follow();
    void reset();
    [[nodiscard]] bool changeInPlace(DisplayedRows next);
    void clearArrived(quint64 batch);
    void rowsChanged(const QString& id, const QList<int>& roles);
    void emitChangedRuns(const std::vector<bool>& changed, const QList<int>& roles);
    [[nodiscard]] const PartOffer& rowAt(qsizetype position) const;
    [[nodiscard]] qsizetype size() const;
    void load() const;

    OfferResults* m_results;
    CartStore* m_cart;
    // The rows the model has announced. Read from the snapshot when first asked after a reset, so a model
    // nobody reads computes no snapshot.
    mutable DisplayedRows m_shown;
    mutable bool m_loaded = false;
    std::optional<Transition> m_transition;
    bool m_held = false;
    bool m_pending = false;
    bool m_announcing = false;
    // Ids of rows marked as arrived, with the update that inserted them.
    QHash<QString, quint64> m_arrived;
    quint64 m_lastBatch = 0;
};

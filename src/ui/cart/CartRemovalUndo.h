#pragma once

#include "cart/CartStore.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

// The moment after a removal in which "Отменить" puts the item back: its snapshot, quantity and verdict.
// One removal at a time: a second one takes the offer over, as the snackbar shows one line and the last
// tap is the one the user has in mind; the earlier item had its moment and stays removed.
class CartRemovalUndo : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isOffered READ isOffered NOTIFY changed)
    // "Убрано из корзины: MANN · W 712/75" while offered.
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    static constexpr int defaultDurationMs = 5000;

    // The cart must outlive this object or be its parent.
    explicit CartRemovalUndo(CartStore* cart, QObject* parent = nullptr);

    [[nodiscard]] bool isOffered() const { return m_removed.has_value(); }
    [[nodiscard]] QString text() const;
    [[nodiscard]] int durationMs() const { return m_timer.interval(); }
    void setDurationMs(int ms) { m_timer.setInterval(ms); }

    // Removes the id from the cart and, when it left, offers it back; the item taken before is let go.
    // False when the removal could not be stored (the cart says why; nothing is offered then).
    bool remove(const QString& id, const QList<SupplierOffer>& currentOffers);

    // Puts the offered item back as a stored change and ends the offer, whether or not the write
    // succeeded: a failure shows as the cart's save error like any other. False then, or when nothing
    // was offered.
    Q_INVOKABLE bool undo();
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    CartStore* m_cart;
    std::optional<CartStore::RemovedItem> m_removed;
    QTimer m_timer;
};

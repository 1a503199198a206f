#pragma once

#include "model/SupplierOffer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The cart as it is kept in the settings store: one compact JSON document
// {"offers": [offer, …], "quantities": {id: integer, …}}. This is only the wire form; which offers and
// quantities the cart keeps from it is the cart store's business. Offers are read in this version's form
// (SupplierOffer::inCurrentForm), whichever version stored them.
struct StoredCart {
    QList<SupplierOffer> offers;
    QHash<QString, qint64> quantities;

    // The document, or nothing when it would not read back: a number JSON cannot hold (a time that is
    // not a number) is written as null, and a null in a required field makes the whole cart unreadable.
    [[nodiscard]] std::optional<QByteArray> encode() const;

    // The whole document or nothing: both keys must be present, every offer must read, and every
    // quantity, including those of unknown ids, must be a whole number. Unknown keys are ignored.
    [[nodiscard]] static std::optional<StoredCart> decode(const QByteArray& bytes);

    struct Reading;
    // Item by item: every offer that reads is kept, whatever else is damaged. A document that is not
    // JSON any more (cut off, a corrupted byte) is searched for the offer objects and quantities that
    // are still whole. A quantity that cannot be read leaves its item at quantity 1.
    [[nodiscard]] static Reading read(const QByteArray& bytes);
};

struct StoredCart::Reading {
    StoredCart cart;
    // Offers or quantities that were there and could not be read; with a document too damaged to
    // tell, at least 1.
    int unreadable = 0;

    [[nodiscard]] bool complete() const { return unreadable == 0; }
};

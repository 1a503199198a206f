#pragma once

#include "model/SupplierDescriptor.h"
#include "model/SupplierOffer.h"

#include <QCoroTask>
#include <QList>

// A supplier adapter that can search by article. Errors are thrown as the adapter's own error type.
class SupplierSearchProviding {
public:
    virtual ~SupplierSearchProviding() = default;
    [[nodiscard]] virtual SupplierDescriptor descriptor() const = 0;
    virtual QCoro::Task<QList<SupplierOffer>> search(QString article) = 0;
};

// A supplier adapter whose connection (credentials, address) can be verified.
class SupplierConnectionChecking {
public:
    virtual ~SupplierConnectionChecking() = default;
    virtual QCoro::Task<void> checkConnection() = 0;
};

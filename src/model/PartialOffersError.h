#pragma once

#include "model/KorvalaError.h"
#include "model/SupplierOffer.h"

#include <QList>
#include <QString>
#include <utility>

// A supplier answered only in part: some of its requests failed for good, and the offers of the others are
// carried here. It is thrown rather than returned so that a caller that cannot say "in part" (the cart's
// freshness check, which would take a missing offer for one that is gone) fails as for any other error,
// while the search shows the offers and says what is missing. Its detail, when there is one, is what the
// supplier said about the first of the failed requests.
class PartialOffersError : public KorvalaError {
public:
    PartialOffersError(QList<SupplierOffer> offers, QString description, QString detail = {})
        : KorvalaError(std::move(description), std::move(detail))
        , m_offers(std::move(offers))
    {}

    [[nodiscard]] const QList<SupplierOffer>& offers() const { return m_offers; }

private:
    QList<SupplierOffer> m_offers;
};

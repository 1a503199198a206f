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

    // "не получены <what> по <failed> из <asked> <items>", the items' genitive singular after 1, 21, 31…
    // and the genitive plural otherwise: "из 1 бренда", "из 21 бренда", "из 2 (11, 12) брендов".
    [[nodiscard]] static QString lostText(const QString& what, qsizetype failed, qsizetype asked,
                                          const QString& itemSingular, const QString& itemPlural)
    {
        const bool singular = asked % 10 == 1 && asked % 100 != 11;
        return QStringLiteral("не получены ") + what + QStringLiteral(" по ") + QString::number(failed) +
               QStringLiteral(" из ") + QString::number(asked) + u' ' +
               (singular ? itemSingular : itemPlural);
    }

private:
    QList<SupplierOffer> m_offers;
};

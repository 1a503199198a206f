#include "model/OfferDeduplication.h"

#include "support/OfferFixtures.h"
#include "support/TestRegistry.h"

#include <QTest>

class OfferDeduplicationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsTheFirstOfEveryIdInOrder()
    {
        SupplierOffer first = makeTestOffer(QStringLiteral("autoeuro"), QStringLiteral("k1"));
        SupplierOffer samePrice = makeTestOffer(QStringLiteral("autoeuro"), QStringLiteral("k2"));
        SupplierOffer repeated = first;
        repeated.price = Decimal::fromInteger(1); // same id, other price: still a repeat
        const SupplierOffer otherSupplier = makeTestOffer(QStringLiteral("autopiter"), QStringLiteral("k1"));
        const SupplierOffer otherCase = makeTestOffer(QStringLiteral("autoeuro"), QStringLiteral("K1"));
        const SupplierOffer spaced = makeTestOffer(QStringLiteral("autoeuro"), QStringLiteral("k1 "));

        const QList<SupplierOffer> result = OfferDeduplication::deduplicated(
            {first, samePrice, repeated, otherSupplier, otherCase, samePrice, spaced});
        QCOMPARE(result, QList<SupplierOffer>({first, samePrice, otherSupplier, otherCase, spaced}));
    }

    // The identity is one joined text: a supplier id holding the separator can meet another offer's key.
    void comparesTheJoinedIdentity()
    {
        const SupplierOffer joinedInId = makeTestOffer(QStringLiteral("a|b"), QStringLiteral("c"));
        const SupplierOffer joinedInKey = makeTestOffer(QStringLiteral("a"), QStringLiteral("b|c"));
        const SupplierOffer other = makeTestOffer(QStringLiteral("a"), QStringLiteral("b"));
        QCOMPARE(OfferDeduplication::deduplicated({joinedInId, other, joinedInKey}),
                 QList<SupplierOffer>({joinedInId, other}));
    }

    void emptyStaysEmpty() { QVERIFY(OfferDeduplication::deduplicated({}).isEmpty()); }
};

KORVALA_TEST(OfferDeduplicationTest)
#include "OfferDeduplicationTest.moc"

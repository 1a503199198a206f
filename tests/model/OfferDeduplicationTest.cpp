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

    // In parts, the same as at once: a repeat of an earlier part's offer is no first, also when a later
    // part brings a supplier id with the separator.
    void deduplicatesInParts()
    {
        const SupplierOffer a = makeTestOffer(QStringLiteral("a"), QStringLiteral("b|c"));
        const SupplierOffer b = makeTestOffer(QStringLiteral("autoeuro"), QStringLiteral("k1"));
        const SupplierOffer joined = makeTestOffer(QStringLiteral("a|b"), QStringLiteral("c"));
        OfferDeduplication::Deduplicator parts;
        QCOMPARE(parts.firstOccurrences({a, b, b}), std::vector<bool>({true, true, false}));
        QCOMPARE(parts.firstOccurrences({b, makeTestOffer(QStringLiteral("autoeuro"), QStringLiteral("k2"))}),
                 std::vector<bool>({false, true}));
        QCOMPARE(parts.firstOccurrences({joined, b, a}), std::vector<bool>({false, false, false}));
    }

    void emptyStaysEmpty() { QVERIFY(OfferDeduplication::deduplicated({}).isEmpty()); }
};

KORVALA_TEST(OfferDeduplicationTest)
#include "OfferDeduplicationTest.moc"

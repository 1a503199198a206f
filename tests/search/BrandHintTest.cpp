/*
 * Feeds SearchPipeline::brandHint small lists of offers and checks which brand it suggests for the
 * searched article OC90. Each row isolates one rule of the count: ties, foreign articles, spelling
 * variants or blank brands.
 */
#include "search/SearchPipeline.h"
#include "support/OfferFixtures.h"
#include "support/TestRegistry.h"

#include <QTest>

namespace {

using OfferList = QList<SupplierOffer>;

// An AutoEuro offer of the brand for the article.
SupplierOffer offer(const char* brand, const char* article = "OC90")
{
    // The counter runs on across all calls, so two offers with the same brand and article still
    // have different keys.
    static int key = 0;
    return makeTestOffer(QStringLiteral("autoeuro"), QString::number(++key), QString::fromUtf8(brand),
                         QString::fromUtf8(article));
}

} // namespace

class BrandHintTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void countsTheSearchedArticlesBrands_data()
    {
        QTest::addColumn<QList<OfferList>>("lists");
        QTest::addColumn<QString>("hint");
        // Each brand counts two over both lists together; BOSCH wins because it comes first in the
        // first list.
        QTest::addRow("a tie across the lists goes to the first seen")
            << QList<OfferList>{{offer("BOSCH"), offer("MANN")}, {offer("MANN"), offer("BOSCH")}}
            << QStringLiteral("BOSCH");
        // Three MANN in a row, the middle one for another article: two count, against three BOSCH.
        QTest::addRow("a run of one brand counts only the searched article")
            << QList<OfferList>{{offer("MANN"), offer("MANN", "OC91"), offer("MANN")},
                                {offer("BOSCH"), offer("BOSCH"), offer("BOSCH")}}
            << QStringLiteral("BOSCH");
        // Trimmed and in upper case there are two BOSCH and three MANN, so MANN wins although
        // BOSCH was seen first.
        QTest::addRow("spellings of a brand count together")
            << QList<OfferList>{{offer(" bosch"), offer("BOSCH\n"), offer("Mann"), offer("MANN"),
                                 offer("mann ")}}
            << QStringLiteral("MANN");
        // MANN can be the hint only if " oc90 " is matched with OC90 after trimming and
        // upper-casing.
        QTest::addRow("article trimmed and in upper case")
            << QList<OfferList>{{offer("MANN", " oc90 "), offer("BOSCH", "OC-90")}} << QStringLiteral("MANN");
        // The blank brands belong to the right article but name nothing, and BOSCH belongs to
        // another article. The empty second list must do no harm.
        QTest::addRow("empty brands and other articles give no hint")
            << QList<OfferList>{{offer(""), offer("  "), offer("BOSCH", "W712")}, {}} << QString();
    }
    void countsTheSearchedArticlesBrands()
    {
        QFETCH(QList<OfferList>, lists);
        QFETCH(QString, hint);
        QCOMPARE(SearchPipeline::brandHint(lists, QStringLiteral("OC90")), hint);
    }
};

KORVALA_TEST(BrandHintTest)
#include "BrandHintTest.moc"

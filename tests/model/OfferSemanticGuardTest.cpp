/*
 * Checks the filter that removes offers whose description contradicts what the searched article is
 * known to be. The tests climb the same path the data takes: guardKey normalizes articles, tokens
 * splits a description, meaning turns it into a part type and an optional purpose, brandVerdicts
 * counts those meanings per brand over the rows with the searched article, and apply keeps or
 * drops offers by the outcome. Offers without a recognizable meaning are kept, and without a clear
 * verdict the list stays whole. Expected results are positions in the input list, which the two
 * helpers below make possible.
 */
#include "model/OfferSemanticGuard.h"

#include "support/OfferFixtures.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace OfferSemanticGuard;

namespace {

// One offer per (brand, article, name); ids follow the list position.
struct Row {
    // Plain pointers to string literals keep the tables short; offersOf decodes them as UTF-8,
    // which the Cyrillic names need.
    const char* brand;
    const char* article;
    const char* name;
};

QList<SupplierOffer> offersOf(const QList<Row>& rows)
{
    QList<SupplierOffer> offers;
    for (const Row& row : rows) {
        // The size before the append serves as the offer key, so the offers get 0, 1, 2 and so on.
        // Without it, rows with the same brand, article and name would be equal and keptPositions
        // could not tell them apart.
        offers.append(makeTestOffer(QStringLiteral("autoeuro"), QString::number(offers.size()),
                                    QString::fromUtf8(row.brand), QString::fromUtf8(row.article),
                                    QString::fromUtf8(row.name)));
    }
    return offers;
}

// Turns the offers that were kept back into input positions, in output order, so a changed order
// fails as well as a wrong selection. The search returns the first equal offer and therefore
// relies on the unique keys from offersOf; an offer that was altered on the way shows up as -1.
QList<int> keptPositions(const QList<SupplierOffer>& input, const QList<SupplierOffer>& output)
{
    QList<int> positions;
    for (const SupplierOffer& offer : output)
        positions.append(int(input.indexOf(offer)));
    return positions;
}

} // namespace

class OfferSemanticGuardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void guardKeyKeepsLettersAndNumbersWithTheirMarks_data()
    {
        QTest::addColumn<QString>("article");
        QTest::addColumn<QString>("key");
        QTest::addRow("punctuation and case") << QStringLiteral(" w 712/75.") << QStringLiteral("W71275");
        // Upper case keeps the Ё as a letter of its own, unlike tokens, which reads it as е.
        QTest::addRow("cyrillic") << QStringLiteral("ё-12") << QStringLiteral("Ё12");
        // Nothing is left of such an article. The expected null string compares equal to an empty
        // one.
        QTest::addRow("only punctuation") << QStringLiteral(" -./ ") << QString();
        // A mark belongs to the character before it: kept with a letter, dropped with a space (where the
        // shared article key would keep it).
        QTest::addRow("mark on a letter") << QStringLiteral("e\u0301-1") << QStringLiteral("E\u03011");
        QTest::addRow("mark on a space") << QStringLiteral("1 \u0301") << QStringLiteral("1");
    }

    void guardKeyKeepsLettersAndNumbersWithTheirMarks()
    {
        QFETCH(QString, article);
        QFETCH(QString, key);
        QCOMPARE(guardKey(article), key);
    }

    void tokensAreLowerCaseWordsWithoutYo()
    {
        // A hyphen separates words, so ёж-12 gives two tokens, and the superscript two is not
        // taken as a digit: x² leaves just x.
        QCOMPARE(tokens(QStringLiteral("ЁЛКА, ёж-12 (x²)")), QStringList({"елка", "еж", "12", "x"}));
        QCOMPARE(tokens(QStringLiteral(" -- ")), QStringList());
    }

    void meaningOfDescriptions_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("partType"); // empty: no meaning
        QTest::addColumn<QString>("purpose");
        // The description doubles as the row name. It goes in as an argument of "%s", so a percent
        // sign in it could not be read as a format.
        const auto row = [](const char* description, const char* type, const char* purpose) {
            QTest::addRow("%s", description) << QString::fromUtf8(description) << QString::fromLatin1(type)
                                             << QString::fromLatin1(purpose);
        };
        row("Фильтр масляный", "filter", "oil");
        row("ФИЛЬТР ВОЗДУШНЫЙ", "filter", "air");
        row("Oil filter, spin-on", "filter", "oil");
        // Two part words occur, valve and pump; the one that comes first in the text is reported,
        // and the fuel purpose is attached to it. "Насос и фильтр" below likewise gives the pump.
        row("клапан топливного насоса", "valve", "fuel");
        row("Насос и фильтр", "pump", "");
        row("Diesel pump", "pump", "fuel");
        // The hyphen splits the compound, so the filter is found as a word of its own.
        row("фильтр-элемент", "filter", "");
        row("Фильтр салона угольный", "filter", "cabin");
        row("Подшипник масляный", "bearing", ""); // only filters, pumps and valves have a purpose
        row("Опора двигателя", "mount", "");
        row("Болт М10×1,25", "bolt", "");
        row("Гайка колеса", "nut", "");
        row("Рессорная подвеска", "leafSpring", "");
        row("ОПОРЁ", "mount", ""); // ё is read as е
        row("масляный", "", "");   // a purpose alone means nothing
        // The word begins like фильтр but is an adjective, so a shared beginning is not enough to
        // make a filter.
        row("фильтровальный элемент", "", "");
        // The English phrase is not recognized, although the Russian adjective for the same part
        // is.
        row("leaf spring", "", "");
        row("", "", "");
    }

    void meaningOfDescriptions()
    {
        QFETCH(QString, description);
        QFETCH(QString, partType);
        QFETCH(QString, purpose);
        const std::optional<Meaning> found = meaning(description);
        // No meaning is folded into an empty string to match the table. The purpose is compared
        // separately, which tells масляный (no meaning at all) from a bearing that is recognized
        // but has no purpose.
        QCOMPARE(found ? text(found->partType) : QString(), partType);
        QCOMPARE(found && found->purpose ? text(*found->purpose) : QString(), purpose);
    }

    void verdictCountsVotesRecognizedAndExactRows()
    {
        const QList<SupplierOffer> offers = offersOf({
            {"MANN", "W712", "масляный фильтр"},
            {"mann ", "w-712", "Фильтр масляный"},
            {"MANN", "W 712", "воздушный фильтр"},
            {"MANN", "W712", "втулка"},
            {"MANN", "W713", "насос"}, // another article: not an exact row
        });
        // The brand spellings "MANN" and "mann " must fall into one entry, and W712, w-712 and W
        // 712 share one guard key; the W713 pump is left out of every count.
        const QList<BrandConsensus> verdicts = brandVerdicts(offers, guardKey(QStringLiteral("W712")));
        QCOMPARE(verdicts.size(), 1);
        // Four rows have the searched article. втулка has no meaning, so three are recognized, and
        // all three vote for filter. The purpose is settled apart from that, two oil against one
        // air, and does not lower the three votes.
        QCOMPARE(verdicts.first(),
                 (BrandConsensus{QStringLiteral("MANN"), Meaning{PartType::filter, Purpose::oil}, 3, 3, 4}));
    }

    void apply_data()
    {
        QTest::addColumn<QString>("article");
        QTest::addColumn<QList<SupplierOffer>>("offers");
        QTest::addColumn<QList<int>>("kept");

        // With a single offer there is nothing to weigh it against, so it stays whatever it
        // describes.
        QTest::addRow("one offer is never judged")
            << QStringLiteral("W712") << offersOf({{"MANN", "W712", "насос"}}) << QList<int>{0};
        QTest::addRow("article of punctuation only")
            << QStringLiteral("-/-") << offersOf({{"MANN", "-", "фильтр"}, {"MANN", "/", "насос"}})
            << QList<int>{0, 1};
        // The exact rows settle on an oil filter, two against one. That drops the air filters at 2
        // and 3, even though 2 has the searched article, and the pump at 5. A filter with no
        // purpose (4) does not contradict it, and rows without a meaning (6 and 7) are not judged.
        QTest::addRow("oil filter consensus") << QStringLiteral("W712")
                                              << offersOf({{"MANN", "W712", "масляный фильтр"},
                                                           {"MANN", "W712", "масляный фильтр"},
                                                           {"MANN", "W712", "воздушный фильтр"},
                                                           {"BOSCH", "P1", "фильтр воздушный"},
                                                           {"BOSCH", "P2", "фильтр"},
                                                           {"BOSCH", "P3", "насос"},
                                                           {"BOSCH", "P4", "втулка"},
                                                           {"BOSCH", "P5", "масляный"}})
                                              << QList<int>{0, 1, 4, 6, 7};
        // One vote of two is only half, and a verdict needs more, so even the unrelated bolt
        // stays.
        QTest::addRow("one against one is no majority")
            << QStringLiteral("W712")
            << offersOf({{"MANN", "W712", "фильтр"}, {"MANN", "W712", "насос"}, {"X", "P1", "болт"}})
            << QList<int>{0, 1, 2};
        // Two votes of three are a majority; the pump goes despite its exact article, and so does
        // the valve of another brand.
        QTest::addRow("two against one is") << QStringLiteral("W712")
                                            << offersOf({{"MANN", "W712", "фильтр"},
                                                         {"MANN", "W712", "фильтр"},
                                                         {"MANN", "W712", "насос"},
                                                         {"X", "P1", "клапан"}})
                                            << QList<int>{0, 1};
        // The type is unanimous but the purpose is tied, so the verdict is a filter of no
        // particular purpose, and a cabin filter fits that.
        QTest::addRow("purposes split evenly give none") << QStringLiteral("W712")
                                                         << offersOf({{"MANN", "W712", "масляный фильтр"},
                                                                      {"MANN", "W712", "воздушный фильтр"},
                                                                      {"X", "P1", "фильтр салонный"}})
                                                         << QList<int>{0, 1, 2};
        // Both brands have two votes from two recognized rows but name different parts. With no
        // way to rank them there is no verdict, and the bearing stays too.
        QTest::addRow("equal brands naming different parts disagree") << QStringLiteral("W712")
                                                                      << offersOf({{"MANN", "W712", "фильтр"},
                                                                                   {"MANN", "W712", "фильтр"},
                                                                                   {"AISIN", "W712", "насос"},
                                                                                   {"AISIN", "W712", "насос"},
                                                                                   {"X", "P1", "подшипник"}})
                                                                      << QList<int>{0, 1, 2, 3, 4};
        // Votes are equal at two each, but AISIN has three recognized rows, the bolt included,
        // against two for MANN. So pump wins although MANN is unanimous, AISIN's own bolt is
        // dropped, and помпа at 6 stays because it reads as a pump.
        QTest::addRow("more recognized rows outrank") << QStringLiteral("W712")
                                                      << offersOf({{"MANN", "W712", "фильтр"},
                                                                   {"MANN", "W712", "фильтр"},
                                                                   {"AISIN", "W712", "насос"},
                                                                   {"AISIN", "W712", "насос"},
                                                                   {"AISIN", "W712", "болт"},
                                                                   {"X", "P1", "подшипник"},
                                                                   {"X", "P2", "помпа"}})
                                                      << QList<int>{2, 3, 6};
        // Same kind, other purpose: no disagreement; the brand first in text order decides.
        QTest::addRow("equal brands naming different purposes")
            << QStringLiteral("W712")
            << offersOf({{"MANN", "W712", "воздушный фильтр"},
                         {"MANN", "W712", "воздушный фильтр"},
                         {"BOSCH", "W712", "масляный фильтр"},
                         {"BOSCH", "W712", "масляный фильтр"}})
            << QList<int>{2, 3};
        // Apart, the three spellings would be three equal brands that disagree.
        QTest::addRow("brands differing in case and spaces are one")
            << QStringLiteral("W712")
            << offersOf(
                   {{"Bosch", "W712", "фильтр"}, {" BOSCH\n", "W712", "фильтр"}, {"bosch", "W712", "насос"}})
            << QList<int>{0, 1};
        // The article and the first two offers all reduce to W71275. The third differs in its last
        // digit, so it has no vote, but it is still judged and dropped as a pump.
        QTest::addRow("exact rows found by their guard key")
            << QStringLiteral("w 712/75")
            << offersOf(
                   {{"MANN", "W712-75", "фильтр"}, {"MANN", "w71275", "фильтр"}, {"X", "W71276", "насос"}})
            << QList<int>{0, 1};
        // No offer can vote on the searched article, so nothing is dropped, even though the two
        // descriptions disagree.
        QTest::addRow("no exact rows")
            << QStringLiteral("W712") << offersOf({{"MANN", "W713", "фильтр"}, {"MANN", "W714", "насос"}})
            << QList<int>{0, 1};
    }

    void apply()
    {
        QFETCH(QString, article);
        QFETCH(QList<SupplierOffer>, offers);
        QFETCH(QList<int>, kept);
        // The namespace has to be spelled out: inside this class the plain name apply finds the
        // test slot and hides the function, in spite of the using directive.
        QCOMPARE(keptPositions(offers, OfferSemanticGuard::apply(offers, article)), kept);

        // The same verdict when the offers were read ahead.
        QCOMPARE(keptPositions(offers, OfferSemanticGuard::apply(offers, article,
                                                                 OfferSemanticGuard::read(offers, article))),
                 kept);
    }

    void applyLeavesTheCallersListAlone()
    {
        const QList<SupplierOffer> offers =
            offersOf({{"MANN", "W712", "фильтр"}, {"MANN", "W712", "фильтр"}, {"X", "P1", "насос"}});
        const QList<SupplierOffer> copy = offers;
        // The pump must be dropped here, otherwise the comparison below would prove nothing about
        // a call that had no reason to change the list.
        QCOMPARE(OfferSemanticGuard::apply(offers, QStringLiteral("W712")).size(), 2);
        QCOMPARE(offers, copy);
    }
};

KORVALA_TEST(OfferSemanticGuardTest)
#include "OfferSemanticGuardTest.moc"

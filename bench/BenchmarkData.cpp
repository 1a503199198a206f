/*
 * Builds two synthetic data sets in memory: display rows that come in groups with varied
 * spellings, and supplier offers of which a small share match one article. Both draw from the same
 * brand, description and supplier tables, through a generator local to the call, so calls do not
 * influence each other. Each draw advances that generator: adding, removing or reordering one
 * changes the data made after it and breaks comparison with earlier measurements. The C++ standard
 * leaves the algorithms of the distributions and of the shuffle open, so another standard library
 * may give other data.
 */
#include "BenchmarkData.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <random>

namespace BenchmarkData {

namespace {

// "Bosch" and "Mahle " repeat other entries except for case and a trailing space; tidying them
// would remove spelling variants from the data. Some entries are not plain ASCII.
const QStringList brands{
    QStringLiteral("BOSCH"),     QStringLiteral("Bosch"),         QStringLiteral("MANN-FILTER"),
    QStringLiteral("MAHLE"),     QStringLiteral("Mahle "),        QStringLiteral("FILTRON"),
    QStringLiteral("KNECHT"),    QStringLiteral("SAKURA"),        QStringLiteral("HENGST"),
    QStringLiteral("UFI"),       QStringLiteral("DENSO"),         QStringLiteral("VALEO"),
    QStringLiteral("NGK"),       QStringLiteral("FEBI BILSTEIN"), QStringLiteral("LEMFÖRDER"),
    QStringLiteral("SACHS"),     QStringLiteral("TRW"),           QStringLiteral("ATE"),
    QStringLiteral("SKF"),       QStringLiteral("FAG"),           QStringLiteral("GATES"),
    QStringLiteral("CONTITECH"), QStringLiteral("HELLA"),         QStringLiteral("PIERBURG"),
    QStringLiteral("ELRING"),    QStringLiteral("CORTECO"),       QStringLiteral("MEYLE"),
    QStringLiteral("LYNXAUTO"),  QStringLiteral("MASUMA"),        QStringLiteral("Тольятти-Лада"),
};

const QStringList descriptions{
    QStringLiteral("Фильтр масляный"),
    QStringLiteral("Фильтр воздушный"),
    QStringLiteral("Фильтр салона угольный"),
    QStringLiteral("Фильтр топливный дизельный"),
    QStringLiteral("Насос водяной (помпа) с прокладкой"),
    QStringLiteral("Клапан топливного насоса высокого давления"),
    QStringLiteral("Подшипник ступицы передний"),
    QStringLiteral("Опора двигателя задняя"),
    QStringLiteral("Втулка стабилизатора, 22 мм"),
    QStringLiteral("Колодки тормозные передние дисковые"),
    QStringLiteral("Ремень ГРМ 137 зуб."),
    QStringLiteral("Oil filter, spin-on"),
    QStringLiteral("Air filter element"),
    QStringLiteral("Болт крепления М10×1,25"),
    QStringLiteral("Свеча зажигания Ёмкостная"),
};

// Parallel to supplierIDs: one index picks both the name and the ID. Both generators hard-code
// three suppliers, and resultRows() gives index 2 special treatment.
const QStringList suppliers{QStringLiteral("AutoEuro"), QStringLiteral("Autopiter"),
                            QStringLiteral("Автолига")};
const QStringList supplierIDs{QStringLiteral("autoeuro"), QStringLiteral("autopiter"),
                              QStringLiteral("autoliga")};

// Two letters and six digits, such as AB123456. spelledArticle() cuts at fixed positions that
// assume this length. Nothing prevents the same article from being drawn twice.
QString randomArticle(std::mt19937& random)
{
    static const QString letters = QStringLiteral("ABCDEFGHKLMNPRSTUWXZ");
    std::uniform_int_distribution<int> letter(0, int(letters.size()) - 1);
    std::uniform_int_distribution<int> digit(0, 9);
    QString article;
    for (int i = 0; i < 2; ++i)
        article += letters[letter(random)];
    for (int i = 0; i < 6; ++i)
        article += QChar(u'0' + digit(random));
    return article;
}

// The same article as different suppliers write it.
QString spelledArticle(const QString& article, std::mt19937& random)
{
    // AB123456 stays as it is or becomes "AB 123456", "AB123-456" or "ab123456", each with equal
    // chance.
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
    case 0:
        return article;
    case 1:
        return article.left(2) + u' ' + article.mid(2);
    case 2:
        return article.left(5) + u'-' + article.mid(5);
    default:
        return article.toLower();
    }
}

} // namespace

QList<PartOffer> resultRows(int count)
{
    std::mt19937 random(20240611);
    // About one article per ten rows, shared between suppliers and brands.
    QStringList articles;
    // At least one article even for a count below 10, because pickArticle needs a non-empty range:
    // with no articles its upper bound would be -1.
    for (int i = 0; i < std::max(1, count / 10); ++i)
        articles.append(randomArticle(random));

    std::uniform_int_distribution<int> groupSize(1, 12);
    std::uniform_int_distribution<int> pickArticle(0, int(articles.size()) - 1);
    std::uniform_int_distribution<int> pickBrand(0, int(brands.size()) - 1);
    std::uniform_int_distribution<int> pickDescription(0, int(descriptions.size()) - 1);
    std::uniform_int_distribution<int> cents(5000, 2000000);
    std::uniform_int_distribution<int> days(0, 30);
    std::uniform_int_distribution<int> percent(0, 999);
    std::uniform_int_distribution<int> one(0, 99);

    std::array<QList<PartOffer>, 3> bySupplier;
    int made = 0;
    while (made < count) {
        const int supplier = std::uniform_int_distribution<int>(0, 2)(random);
        const QString article = articles[pickArticle(random)];
        const QString brand = brands[pickBrand(random)];
        // The last group is cut to what is still missing, so exactly count rows are made: with 20
        // of 25 made, a drawn size of 12 becomes 5.
        const int size = std::min(groupSize(random), count - made);
        for (int i = 0; i < size; ++i, ++made) {
            PartOffer row;
            // The running number continues across groups and suppliers, which keeps IDs unique. It
            // follows the order of making, not the final order after the shuffle.
            row.id = supplierIDs[supplier] + u'|' + QString::number(made);
            // About one row in ten gets a leading space and lower case, so BOSCH becomes " bosch"
            // within the same group.
            row.manufacturer = one(random) < 10 ? u' ' + brand.toLower() : brand;
            row.article = spelledArticle(article, random);
            row.name = descriptions[pickDescription(random)];
            row.price = cents(random) / 100.0;
            row.quantity = one(random);
            // About a tenth of the rows keep the default delivery time. The days are drawn only
            // when they are used, so this threshold also affects the later draws.
            if (one(random) < 90)
                row.deliveryDays = days(random);
            if (one(random) < 50)
                row.riskPercent = percent(random) / 100.0;
            row.supplier = suppliers[supplier];
            // The supplier test comes first, so rows of the other two suppliers use no draw here.
            if (supplier == 2 && one(random) < 15)
                row.colorGroup = PartOffer::ColorGroup(one(random) % 3);
            bySupplier[std::size_t(supplier)].append(row);
        }
    }
    // Suppliers answer one after the other; inside one answer groups are interleaved.
    QList<PartOffer> rows;
    rows.reserve(count);
    for (QList<PartOffer>& block : bySupplier) {
        // Shuffling each block before appending it mixes the groups of one supplier without mixing
        // suppliers.
        std::shuffle(block.begin(), block.end(), random);
        rows.append(block);
    }
    // In the app every row's texts are allocated as its answer is read and converted, row after row;
    // supplier names are shared constants. The shuffled rows stay alive meanwhile, so that the copies
    // do not fill the holes they would leave.
    const auto fresh = [](const QString& text) { return QString(text.constData(), text.size()); };
    QList<PartOffer> converted;
    converted.reserve(count);
    for (const PartOffer& row : std::as_const(rows)) {
        // This copy still shares its text buffers with the source row; the assignments below
        // replace four of them with separate allocations, made in final row order.
        PartOffer copy = row;
        copy.id = fresh(row.id);
        copy.manufacturer = fresh(row.manufacturer);
        copy.article = fresh(row.article);
        copy.name = fresh(row.name);
        converted.append(std::move(copy));
    }
    return converted;
}

QString searchedArticle()
{
    // Differs from both exact spellings in offers(), "W712/75" and "w 712-75": they agree only
    // when case, spaces and separators are ignored.
    return QStringLiteral("W 712/75");
}

QList<SupplierOffer> offers(int count)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pickBrand(0, int(brands.size()) - 1);
    std::uniform_int_distribution<int> pickDescription(0, int(descriptions.size()) - 1);
    std::uniform_int_distribution<int> one(0, 99);
    QList<SupplierOffer> result;
    result.reserve(count);
    for (int i = 0; i < count; ++i) {
        SupplierOffer offer;
        // Suppliers alternate offer by offer here, unlike the blocks of resultRows().
        const int supplier = i % 3;
        offer.supplierID = supplierIDs[supplier];
        offer.supplierName = suppliers[supplier];
        offer.supplierOfferKey = QString::number(i);
        offer.brand = brands[pickBrand(random)];
        // About 5% of the offers are exact, so 3,000 offers hold about 150, or five for each of
        // the 30 brand entries. The others cannot match by chance: randomArticle() gives two
        // letters and six digits, while the searched article has one letter and five digits.
        const bool exact = one(random) < 5;
        offer.article = exact ? (one(random) < 50 ? QStringLiteral("W712/75") : QStringLiteral("w 712-75"))
                              : randomArticle(random);
        offer.name =
            exact ? (one(random) < 80 ? QStringLiteral("Фильтр масляный") : QStringLiteral("Oil filter"))
                  : descriptions[pickDescription(random)];
        // Prices run from 100 to 5099 and then repeat: offer 4999 costs 5099 and offer 5000 costs
        // 100 again.
        offer.price = Decimal::fromInteger(100 + i % 5000);
        offer.currency = QStringLiteral("RUB");
        offer.availableQuantity = i % 40;
        result.append(offer);
    }
    return result;
}

} // namespace BenchmarkData

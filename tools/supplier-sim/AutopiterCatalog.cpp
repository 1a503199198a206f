/*
 * Keeps a small parts stock in memory and answers two lookups on it: a number search that yields
 * catalog entries, and a price query that yields the offers for one article id. Articles and
 * offers are separate lists joined by that id, and an article's group number decides which others
 * count as its crosses. Both lists are filled at construction and the lookups only read them, so
 * results come in list order.
 */
#include "supplier-sim/AutopiterCatalog.h"

#include "model/TextNormalization.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

// Takes the stock as given. Should two articles share an id, article() returns the first, and an
// offer whose id has no article is not listed by prices().
AutopiterCatalog::AutopiterCatalog(QList<Article> articles, QList<Offer> offers)
    : m_articles(std::move(articles))
    , m_offers(std::move(offers))
{}

AutopiterCatalog::AutopiterCatalog()
{
    const QString oilFilter = QStringLiteral("Фильтр масляный");
    const QString brakePads = QStringLiteral("Колодки тормозные дисковые передние");
    const QString sparkPlug = QStringLiteral("Свеча зажигания");
    // The plain oil filters share group 1, while OC 90 OF stands alone in group 4: a search for
    // OC90 finds it, but it is not priced as a cross of OC 90.
    m_articles = {
        {1003481, QStringLiteral("KNECHT"), QStringLiteral("OC 90"), oilFilter, 92, 1},
        {1003482, QStringLiteral("MAHLE"), QStringLiteral("OC 90"), oilFilter, 88, 1},
        {1003497, QStringLiteral("KNECHT"), QStringLiteral("OC 90 OF"),
         QStringLiteral("Фильтр масляный с обратным клапаном"), 41, 4},
        {2207515, QStringLiteral("MANN-FILTER"), QStringLiteral("W 712/75"), oilFilter, 95, 1},
        {3110336, QStringLiteral("BOSCH"), QStringLiteral("0 451 103 336"), oilFilter, 81, 1},
        {4413301, QStringLiteral("TRW"), QStringLiteral("GDB1330"), brakePads, 77, 2},
        {4413302, QStringLiteral("TEXTAR"), QStringLiteral("2355301"), brakePads, 70, 2},
        {5120006, QStringLiteral("NGK"), QStringLiteral("BKR6E"), sparkPlug, 90, 3},
        {5120007, QStringLiteral("DENSO"), QStringLiteral("K20PR-U"), sparkPlug, 85, 3},
    };

    const auto offer = [this](qint64 articleId, const char* uid, qint64 seller, const char* price,
                              const char* available, qint64 minSales, qint64 days, const char* region,
                              const char* successPercent) {
        // The region names are Cyrillic and need fromUtf8; fromLatin1 would turn each of their
        // letters into two wrong characters.
        m_offers.append({articleId, QString::fromLatin1(uid), seller, QString::fromLatin1(price),
                         QString::fromUtf8(available), minSales, days, QString::fromUtf8(region),
                         QString::fromLatin1(successPercent)});
    };
    offer(1003481, "8F3A21C7-1003481-01", 4102, "498.00", "12", 1, 1, "Челябинск", "98.4");
    offer(1003481, "8F3A21C7-1003481-02", 5530, "461.50", "4", 1, 4, "Екатеринбург", "91");
    offer(1003482, "8F3A21C7-1003482-01", 4102, "521.30", "7", 1, 2, "Москва", "97.5");
    offer(1003497, "8F3A21C7-1003497-01", 6011, "689.00", "2", 1, 6, "Новосибирск", "88.2");
    offer(2207515, "8F3A21C7-2207515-01", 4102, "603.90", "40", 1, 0, "Челябинск", "100");
    offer(2207515, "8F3A21C7-2207515-02", 7720, "566.00", ">10", 2, 7, "Москва", "79.9");
    offer(3110336, "8F3A21C7-3110336-01", 5530, "477.25", "9", 1, 3, "Екатеринбург", "95.1");
    offer(4413301, "8F3A21C7-4413301-01", 4102, "2150.00", "5", 1, 1, "Челябинск", "99");
    offer(4413302, "8F3A21C7-4413302-01", 7720, "2399.90", "3", 1, 5, "Москва", "96.7");
    offer(5120006, "8F3A21C7-5120006-01", 4102, "279.00", "120", 4, 1, "Челябинск", "99.6");
    offer(5120007, "8F3A21C7-5120007-01", 6011, "312.40", "24", 4, 3, "Екатеринбург", "93");
}

QList<AutopiterCatalogEntry> AutopiterCatalog::find(const QString& number) const
{
    const QString key = TextNormalization::articleKey(number);
    QList<AutopiterCatalogEntry> found;
    // Every string starts with the empty one, so without this return a blank number would match
    // the whole stock.
    if (key.isEmpty())
        return found;
    for (const Article& article : m_articles) {
        // Both sides are reduced to their key before the prefix test, so OC90 yields 1003481,
        // 1003482 and 1003497, in that order.
        if (TextNormalization::articleKey(article.number).startsWith(key))
            found.append(
                {article.id, article.catalogName, article.number, article.name, article.salesRating});
    }
    return found;
}

// An unknown id gives an empty list, the same as an article without offers. For 1003481 with
// crosses the result is its own two offers, then those of 1003482, 2207515 (two) and 3110336, six
// in all.
QList<AutopiterPriceEntry> AutopiterCatalog::prices(qint64 articleId, bool withCrosses) const
{
    QList<AutopiterPriceEntry> list;
    const std::optional<Article> asked = article(articleId);
    if (!asked)
        return list;
    for (const Offer& offer : m_offers) {
        if (offer.articleId == articleId)
            list.append(entry(*asked, offer));
    }
    if (!withCrosses)
        return list;
    // A second pass keeps the article's own offers ahead of the crosses. The id test stops them
    // from being listed twice, since an article is also in its own group.
    for (const Offer& offer : m_offers) {
        const std::optional<Article> other = article(offer.articleId);
        if (offer.articleId != articleId && other && other->group == asked->group)
            list.append(entry(*other, offer));
    }
    return list;
}

std::optional<AutopiterCatalog::Article> AutopiterCatalog::article(qint64 id) const
{
    for (const Article& article : m_articles) {
        if (article.id == id)
            return article;
    }
    return std::nullopt;
}

AutopiterPriceEntry AutopiterCatalog::entry(const Article& article, const Offer& offer)
{
    // An offer of 0 days is due today at 18:00, even when that hour has passed; one of 4 days is
    // due at 18:00 four days from now. The text built from it below carries no zone offset.
    const QDateTime delivery(QDate::currentDate().addDays(offer.days), QTime(18, 0));
    AutopiterPriceEntry entry;
    entry.detailUid = offer.detailUid;
    entry.sellerId = offer.sellerId;
    entry.number = article.number;
    entry.shortNumber = TextNormalization::articleKey(article.number);
    entry.catalogName = article.catalogName;
    entry.name = article.name;
    entry.numberOfAvailable = offer.available;
    entry.minNumberOfSales = offer.minSales;
    entry.salePrice = offer.salePrice;
    entry.numberOfDaysSupply = offer.days;
    entry.deliveryDate = delivery.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    entry.region = offer.region;
    entry.successfulOrdersPercent = offer.successPercent;
    entry.currencyName = QStringLiteral("RUB");
    return entry;
}

#pragma once

#include <QList>
#include <QString>
#include <optional>

// One "SearchCatalogModel" of a FindCatalog answer.
struct AutopiterCatalogEntry {
    qint64 articleId = 0;
    QString catalogName;
    QString number;
    QString name;
    std::optional<qint64> salesRating;
};

// One "PriceSearchModel" of a GetPriceId answer. Texts are written as they stand (an empty one leaves its
// element out), so an answer can carry values in the shapes the service may send them.
struct AutopiterPriceEntry {
    QString detailUid;
    std::optional<qint64> sellerId;
    QString number;
    QString shortNumber;
    QString catalogName;
    QString name;
    QString numberOfAvailable;
    std::optional<qint64> minNumberOfSales;
    QString salePrice;
    std::optional<qint64> numberOfDaysSupply;
    QString deliveryDate;
    QString region;
    QString successfulOrdersPercent;
    QString currencyName;
};

// The demo stock behind the Autopiter simulator: catalog articles of a few parts, grouped with their
// cross-references, and the sellers' offers of each. A catalog lookup finds every article whose number
// begins with the searched one (spaces, dashes and slashes aside), as a parts catalog does, so "OC90" also
// finds "OC 90 OF", which the client must not price.
class AutopiterCatalog {
public:
    struct Article {
        qint64 id = 0;
        QString catalogName;
        QString number;
        QString name;
        qint64 salesRating = 0;
        // Articles of one group replace each other: they are each other's crosses.
        int group = 0;
    };
    struct Offer {
        qint64 articleId = 0;
        QString detailUid;
        qint64 sellerId = 0;
        QString salePrice;
        QString available;
        qint64 minSales = 1;
        qint64 days = 0;
        QString region;
        QString successPercent;
    };

    // The built-in stock the simulator's tests rely on.
    AutopiterCatalog();
    AutopiterCatalog(QList<Article> articles, QList<Offer> offers);

    [[nodiscard]] QList<AutopiterCatalogEntry> find(const QString& number) const;
    // The offers of the article; with crosses, also those of the articles that replace it. Delivery dates
    // are counted from today, in local time as the service writes them.
    [[nodiscard]] QList<AutopiterPriceEntry> prices(qint64 articleId, bool withCrosses) const;

private:
    [[nodiscard]] std::optional<Article> article(qint64 id) const;
    [[nodiscard]] static AutopiterPriceEntry entry(const Article& article, const Offer& offer);

    QList<Article> m_articles;
    QList<Offer> m_offers;
};

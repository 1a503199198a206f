#pragma once

#include "supplier-sim/AutoEuroCatalog.h"
#include "supplier-sim/AutoligaCatalog.h"
#include "supplier-sim/AutopiterCatalog.h"

#include <QString>

// The stock that supplier-sim serves for the demo: about thirty part numbers of filters (oil, air, fuel,
// cabin), pumps, wheel bearings and engine mounts in groups of interchangeable parts, offered by all three
// suppliers in each one's own shapes. It is written so that a demo search shows what the app does with
// real answers:
//  - crosses of another kind of part (a valve or a cabin filter among oil or air filters, a bolt among
//    pumps), which the semantic guard drops;
//  - one part at one supplier offered four or five times, with equal prices, terms and refusal rates, so
//    that every tie-break of the useful-offers choice decides something;
//  - an article whose exact rows name two brands equally often (LX1566), for the portal's brand hint;
//  - the portal's three row colours and its rows without an id;
//  - offers without a delivery term, without a refusal rate and with stock such as ">10";
//  - in AutoEuro's real answers, a few rows without a price, which the app leaves out.
// The changed prices are the same stock a while later: some prices, stock and terms moved and one offer
// sold out, so that the cart's freshness check has something to say.
namespace DemoCatalog {

enum class Prices { usual, changed };

[[nodiscard]] AutoEuroCatalog autoEuro(Prices prices = Prices::usual);
[[nodiscard]] AutopiterCatalog autopiter(Prices prices = Prices::usual);
[[nodiscard]] AutoligaCatalog autoliga(Prices prices = Prices::usual);

// A synthetic answer set for load measurements: one article that AutoEuro knows under `autoEuroBrands`
// brands, Autopiter under `autopiterArticles` catalog articles, and for which the portal answers
// `portalRows` rows; `offers` in all, spread over AutoEuro and Autopiter in equal parts per request.
// Every offer is distinct; a few crosses name another kind of part, as real answers do.
struct Bulk {
    QString article = QStringLiteral("OC90");
    int autoEuroBrands = 12;
    int autopiterArticles = 6;
    int portalRows = 300;
    int offers = 5000;

    [[nodiscard]] int autoEuroOffersPerBrand() const;
    [[nodiscard]] int autopiterOffersPerArticle() const;
};

[[nodiscard]] AutoEuroCatalog autoEuro(const Bulk& bulk);
[[nodiscard]] AutopiterCatalog autopiter(const Bulk& bulk);
[[nodiscard]] AutoligaCatalog autoliga(const Bulk& bulk);

} // namespace DemoCatalog

/*
 * Holds a small stock and answers an article search with offers sorted into two named groups. The
 * search first collects the indexes and groups of the matching parts, then walks the offers once
 * and decides for each where it belongs. Offers point to parts by list position, and a row is
 * completed from its part only on output. Rows are stored as raw JSON so that they can differ in
 * which members they have and in the types of their values.
 */
#include "supplier-sim/AutoligaCatalog.h"

#include "model/TextNormalization.h"

#include <QJsonArray>
#include <QSet>

// The offers' part values must be valid indexes into the given parts, because groups() and
// rowJson() use them unchecked.
AutoligaCatalog::AutoligaCatalog(QList<Part> parts, QList<Offer> offers)
    : m_parts(std::move(parts))
    , m_offers(std::move(offers))
{}

AutoligaCatalog::AutoligaCatalog()
{
    const QString oilFilter = QStringLiteral("Фильтр масляный");
    const QString brakePads = QStringLiteral("Колодки тормозные дисковые передние");
    // The first argument of the offer calls below is a position in this list, 0 to 5, so
    // reordering the parts would move offers to other articles. OC90 appears under two brands, so
    // a search without a brand finds both.
    m_parts = {
        {QStringLiteral("MAHLE"), QStringLiteral("OC90"), oilFilter, 1},
        {QStringLiteral("KNECHT"), QStringLiteral("OC90"), oilFilter, 1},
        {QStringLiteral("MANN-FILTER"), QStringLiteral("W712/75"), oilFilter, 1},
        {QStringLiteral("BOSCH"), QStringLiteral("0451103336"), oilFilter, 1},
        {QStringLiteral("TRW"), QStringLiteral("GDB1330"), brakePads, 2},
        {QStringLiteral("TEXTAR"), QStringLiteral("2355301"), brakePads, 2},
    };

    const QString ownStock = QStringLiteral("Автолига, Челябинск");
    const QString partnerStock = QStringLiteral("Партнёр, Екатеринбург");
    // Appends in call order, which is also the order of the rows within a group. The fields are
    // given as a whole object, so a row can leave members out.
    const auto offer = [this](int part, QJsonObject fields) { m_offers.append({part, std::move(fields)}); };
    // Price, term and amount are strings here, and the row has both minimumQuantity as a number
    // and minQuantity as a string.
    offer(0, {{"id", 880101},
              {"price", "512.40"},
              {"term", "2"},
              {"amountNum", "14"},
              {"minimumQuantity", 1},
              {"cssRule", "background-color: #e8f5e9;"},
              {"hash", "c41d7a09"},
              {"providerName", ownStock},
              {"isWarehouse", true},
              {"minQuantity", "1"},
              {"providerPriority", 1},
              {"providerIsDealer", false}});
    offer(0, {{"id", 880102},
              {"price", 498},
              {"term", 5},
              {"amountNum", ">10"},
              {"hash", "5be0f312"},
              {"providerName", partnerStock},
              {"isWarehouse", false},
              {"minQuantity", "1"},
              {"providerPriority", 3},
              {"providerIsDealer", true}});
    // The id is a string in this row, while the other rows that have one give it as a number.
    offer(1, {{"id", "880117"},
              {"price", "468.9"},
              {"term", "3"},
              {"amountNum", "6"},
              {"hash", "9e77b2c5"},
              {"providerName", partnerStock},
              {"isWarehouse", false},
              {"providerPriority", 3},
              {"providerIsDealer", true}});
    // The portal gives some partner rows no id; they are told apart only by their place in the group.
    offer(1, {{"price", "455.00"},
              {"term", 7},
              {"amountNum", "2"},
              {"cssRule", "color:#555;background:#FFF3CD"},
              {"hash", "0f3a66d1"},
              {"providerName", QStringLiteral("Партнёр, Москва")},
              {"isWarehouse", false},
              {"providerPriority", 5},
              {"providerIsDealer", false}});
    offer(2, {{"id", 880140},
              {"price", "615.00"},
              {"term", 0},
              {"amountNum", "40"},
              {"minimumQuantity", "1"},
              {"cssRule", "background:#e3f2fd !important"},
              {"hash", "7a21c9e4"},
              {"providerName", ownStock},
              {"isWarehouse", true},
              {"minQuantity", "1"},
              {"providerPriority", 1},
              {"providerIsDealer", false}});
    // The name is present but empty. rowJson() tests for presence only, so the empty name goes out
    // and the part's name is not filled in.
    offer(2, {{"id", 880141},
              {"name", ""},
              {"description", QStringLiteral("Фильтр масляный MANN")},
              {"price", 574.5},
              {"term", "1"},
              {"amountNum", "3"},
              {"minimumQuantity", 2},
              {"hash", "d19b0e58"},
              {"providerName", partnerStock},
              {"isWarehouse", false},
              {"minQuantity", "2"},
              {"providerPriority", 2},
              {"providerIsDealer", true}});
    offer(3, {{"id", 880155},
              {"price", "489"},
              {"term", 2},
              {"amountNum", "8"},
              {"hash", "42c8aa71"},
              {"providerName", ownStock},
              {"isWarehouse", true},
              {"providerPriority", 1},
              {"providerIsDealer", false}});
    offer(4, {{"id", 880201},
              {"price", "2184.00"},
              {"term", 1},
              {"amountNum", "5"},
              {"cssRule", "background-color: #e8f5e9;"},
              {"hash", "b3e94f20"},
              {"providerName", ownStock},
              {"isWarehouse", true},
              {"providerPriority", 1},
              {"providerIsDealer", false}});
    offer(5, {{"id", 880215},
              {"price", 2390},
              {"term", "4"},
              {"amountNum", "3"},
              {"hash", "6d0c51fb"},
              {"providerName", partnerStock},
              {"isWarehouse", false},
              {"providerPriority", 3},
              {"providerIsDealer", true}});
}

// Searching the built-in stock for OC90 without a brand finds parts 0 and 1: 4 own rows, plus 3
// analog rows from parts 2 and 3 if asked for. With brand MAHLE only part 0 is found, which leaves
// 2 own rows and the same 3 analogs.
QJsonObject AutoligaCatalog::groups(const QString& article, const QString& brand, bool withAnalogs) const
{
    const QString key = TextNormalization::articleKey(article);
    // Trimmed so that a brand of nothing but spaces counts as no brand given.
    const QString wantedBrand = brand.trimmed();
    QSet<int> found;
    QSet<int> foundGroups;
    for (int i = 0; i < m_parts.size(); ++i) {
        const Part& part = m_parts[i];
        // An empty key is rejected outright; otherwise it would match any part whose own article
        // also reduces to nothing.
        if (key.isEmpty() || TextNormalization::articleKey(part.article) != key)
            continue;
        if (!wantedBrand.isEmpty() && part.brand.compare(wantedBrand, Qt::CaseInsensitive) != 0)
            continue;
        // Several parts can match when brands share an article, so both indexes and groups are
        // collected as sets rather than as a single hit.
        found.insert(i);
        foundGroups.insert(part.group);
    }
    QJsonArray own;
    QJsonArray analogs;
    for (const Offer& offer : m_offers) {
        const Part& part = m_parts[offer.part];
        // An offer of the same article under a brand that was not asked for goes into neither
        // group: it is not in found, and the article test below keeps it out of the analogs.
        // KNECHT OC90 is dropped this way when MAHLE is searched.
        if (found.contains(offer.part))
            own.append(rowJson(offer));
        else if (withAnalogs && foundGroups.contains(part.group) &&
                 TextNormalization::articleKey(part.article) != key)
            analogs.append(rowJson(offer));
    }
    QJsonObject groups;
    // The groups are tested separately, so an article whose parts have no offers can still be
    // answered with analogs alone.
    if (!own.isEmpty())
        groups.insert(ownGroup, own);
    if (!analogs.isEmpty())
        groups.insert(analogsGroup, analogs);
    return groups;
}

QJsonObject AutoligaCatalog::rowJson(const Offer& offer) const
{
    const Part& part = m_parts[offer.part];
    // A copy, so the stock is not changed by answering. Article, brand, currency and unit replace
    // members of the same name.
    QJsonObject row = offer.fields;
    row.insert(QStringLiteral("article"), part.article);
    row.insert(QStringLiteral("brand"), part.brand);
    // Only a row without the member gets the part's name; a row's own name is kept.
    if (!row.contains(QStringLiteral("name")))
        row.insert(QStringLiteral("name"), part.name);
    row.insert(QStringLiteral("currency"), QStringLiteral("RUB"));
    row.insert(QStringLiteral("unit"), QStringLiteral("шт"));
    return row;
}

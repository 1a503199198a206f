/*
 * Holds a fixed stock in memory and turns it into the JSON rows of a parts search. An offer refers
 * to its part by position in the part list, so the order of that list is part of the data. A
 * lookup first resolves brand and code to such a position, then collects the offers that carry it
 * and, on request, those of other parts in the same group. Each offer is completed from its part
 * only when it is sent. The query methods are const and work on lists filled during construction.
 */
#include "supplier-sim/AutoEuroCatalog.h"

#include "model/TextNormalization.h"

#include <QJsonObject>
#include <algorithm>

// Each offer's part must be a valid index into the given parts: items() and offerJson() index the
// list without checking. The delivery points do not come from the caller, so the same delivery
// keys are accepted whatever the stock.
AutoEuroCatalog::AutoEuroCatalog(QList<Part> parts, QList<Offer> offers)
    : m_parts(std::move(parts))
    , m_offers(std::move(offers))
{
    addBuiltInDeliveries();
}

// The JSON values go in with the type they came with, so 512.4 stays a number and "468,90" stays a
// string. One delivery value fills both delivery_time and delivery_time_max. No warehouse_key is
// set here; offerJson() supplies it from the part's index.
QJsonObject AutoEuroCatalog::offerFields(const QString& key, const QJsonValue& price,
                                         const QJsonValue& amount, const QJsonValue& delivery,
                                         const QString& warehouse, const QJsonValue& rejects, int returnable)
{
    return {
        {QStringLiteral("offer_key"), key},
        {QStringLiteral("price"), price},
        {QStringLiteral("amount"), amount},
        {QStringLiteral("delivery_time"), delivery},
        {QStringLiteral("delivery_time_max"), delivery},
        {QStringLiteral("warehouse_name"), warehouse},
        {QStringLiteral("rejects"), rejects},
        {QStringLiteral("return"), returnable},
    };
}

void AutoEuroCatalog::addBuiltInDeliveries()
{
    // The time shifts differ in type on purpose of the data: 0 and 2 are numbers, "+2" is a
    // string, and deliveries() passes them on unchanged. The keys contain '+' and '/', which have
    // meanings of their own in URLs, and hasDelivery() needs the exact text.
    m_deliveries = {
        {QStringLiteral("Zk7Qm2+Lx9/MSK01"), QStringLiteral("Москва, склад Южные ворота (самовывоз)"), 0},
        {QStringLiteral("Wp4Rt8+Cb3/CHL02"), QStringLiteral("г. Челябинск, ул. Линейная, 98 (пункт выдачи)"),
         QStringLiteral("+2")},
        {QStringLiteral("Hn6Vd1+Ek5/EKB03"), QStringLiteral("Екатеринбург, ул. Щербакова, 4"), 2},
    };
}

AutoEuroCatalog::AutoEuroCatalog()
{
    addBuiltInDeliveries();

    const QString oilFilter = QStringLiteral("Фильтр масляный");
    const QString brakePads = QStringLiteral("Колодки тормозные дисковые передние");
    const QString sparkPlug = QStringLiteral("Свеча зажигания");
    // The offers below name these parts by position, 0 to 7, so a new part belongs at the end;
    // inserting one earlier would shift offers to the wrong part. OC90 stands under two brands,
    // which makes a brand search for it return two entries.
    m_parts = {
        {QStringLiteral("KNECHT"), QStringLiteral("OC90"), oilFilter, 1},
        {QStringLiteral("MAHLE"), QStringLiteral("OC90"), oilFilter, 1},
        {QStringLiteral("MANN-FILTER"), QStringLiteral("W712/75"), oilFilter, 1},
        {QStringLiteral("BOSCH"), QStringLiteral("0451103336"), oilFilter, 1},
        {QStringLiteral("TRW"), QStringLiteral("GDB1330"), brakePads, 2},
        {QStringLiteral("TEXTAR"), QStringLiteral("2355301"), brakePads, 2},
        {QStringLiteral("NGK"), QStringLiteral("BKR6E"), sparkPlug, 3},
        {QStringLiteral("DENSO"), QStringLiteral("K20PR-U"), sparkPlug, 3},
    };

    // Takes the part's index first and appends to m_offers, so the order of the calls is the order
    // of the rows in an answer. Warehouse names go through fromUtf8 because they hold Cyrillic
    // text, while the keys are plain Latin.
    const auto offer = [this](int part, const char* key, QJsonValue price, QJsonValue amount,
                              QJsonValue delivery, const char* warehouse, QJsonValue rejects,
                              int returnable) {
        m_offers.append({part,
                         {
                             {QStringLiteral("offer_key"), QString::fromLatin1(key)},
                             {QStringLiteral("price"), price},
                             {QStringLiteral("amount"), amount},
                             {QStringLiteral("delivery_time"), delivery},
                             {QStringLiteral("delivery_time_max"), delivery},
                             {QStringLiteral("warehouse_name"), QString::fromUtf8(warehouse)},
                             {QStringLiteral("warehouse_key"), 100 + part},
                             {QStringLiteral("rejects"), rejects},
                             {QStringLiteral("return"), returnable},
                         }});
    };
    offer(0, "c2VhcmNoOk9DOTA6S05FQ0hUOjE", 512.4, 14, QStringLiteral("1 дн."), "Челябинск", 1.2, 1);
    // Price, amount and rejects are all strings here, the first and last with a decimal comma,
    // while the offer before it for the same part uses numbers.
    offer(0, "c2VhcmNoOk9DOTA6S05FQ0hUOjI", QStringLiteral("468,90"), QStringLiteral("6"),
          QStringLiteral("3 дн."), "Екатеринбург (партнёр)", QStringLiteral("4,5"), 0);
    // The amount "+3" is a string with a sign, and the delivery time is a bare number without the
    // unit that other offers write.
    offer(1, "c2VhcmNoOk9DOTA6TUFITEU6MQ", 530, QStringLiteral("+3"), 2, "Москва (ЦС)", 0.8, 1);
    offer(2, "c2VhcmNoOlc3MTIvNzU6TUFOTjox", QStringLiteral("615.00"), 40, QStringLiteral("0 дн."),
          "Челябинск", 0, 1);
    // The range "5-7 дн." is not split: the whole text lands in both delivery_time and
    // delivery_time_max.
    offer(2, "c2VhcmNoOlc3MTIvNzU6TUFOTjoy", 574.5, 2, QStringLiteral("5-7 дн."), "Новосибирск (партнёр)",
          9.7, 0);
    offer(3, "c2VhcmNoOjA0NTExMDMzMzY6Qk9TQ0g6MQ", 489, 8, QStringLiteral("2 дн."), "Москва (ЦС)", 2.1, 1);
    offer(4, "c2VhcmNoOkdEQjEzMzA6VFJXOjE", QStringLiteral("2184,00"), 5, QStringLiteral("1 дн."),
          "Челябинск", 1.5, 1);
    offer(5, "c2VhcmNoOjIzNTUzMDE6VEVYVEFSOjE", 2390, 3, QStringLiteral("4 дн."), "Москва (ЦС)", 3.4, 1);
    offer(6, "c2VhcmNoOkJLUjZFOk5HSzox", 289.9, 120, QStringLiteral("1 дн."), "Челябинск", 0.3, 1);
    offer(7, "c2VhcmNoOksyMFBSLVU6REVOU086MQ", QStringLiteral("315,5"), 24, 3, "Екатеринбург (партнёр)", 1,
          0);
}

QJsonArray AutoEuroCatalog::deliveries() const
{
    QJsonArray list;
    for (const Delivery& delivery : m_deliveries) {
        list.append(QJsonObject{
            {QStringLiteral("delivery_key"), delivery.key},
            {QStringLiteral("delivery_name"), delivery.name},
            {QStringLiteral("time_shift_msk"), delivery.timeShift},
        });
    }
    return list;
}

// The comparison is exact, including letter case. An empty key matches none of the built-in
// points, so a request that leaves the key out fails like one with an unknown key.
bool AutoEuroCatalog::hasDelivery(const QString& deliveryKey) const
{
    return std::any_of(m_deliveries.cbegin(), m_deliveries.cend(),
                       [&deliveryKey](const Delivery& delivery) { return delivery.key == deliveryKey; });
}

QJsonArray AutoEuroCatalog::brands(const QString& code) const
{
    // Both sides are reduced to the same key before they are compared, so "k20pru" finds K20PR-U.
    // The answer carries the code as the stock spells it, not as it was asked for.
    const QString key = TextNormalization::articleKey(code);
    QJsonArray list;
    for (const Part& part : m_parts) {
        if (TextNormalization::articleKey(part.code) != key)
            continue;
        list.append(QJsonObject{
            {QStringLiteral("brand"), part.brand},
            {QStringLiteral("code"), part.code},
            {QStringLiteral("name"), part.name},
        });
    }
    return list;
}

// The brand is matched without regard to case but is not trimmed, unlike the code, which goes
// through articleKey(). An unknown pair gives an empty list, the same result as a known part
// without offers.
QJsonArray AutoEuroCatalog::items(const QString& brand, const QString& code, bool withCrosses) const
{
    const QString key = TextNormalization::articleKey(code);
    // Stays -1 when nothing matches. The loop does not stop at a hit, so if the stock lists the
    // same brand and code twice, the later entry is used.
    int found = -1;
    for (int i = 0; i < m_parts.size(); ++i) {
        if (m_parts[i].brand.compare(brand, Qt::CaseInsensitive) == 0 &&
            TextNormalization::articleKey(m_parts[i].code) == key)
            found = i;
    }
    QJsonArray list;
    if (found < 0)
        return list;
    // The part's own offers come first and the crosses follow in a second pass; within each block
    // the stock order is kept, without sorting by price or term.
    for (const Offer& offer : m_offers) {
        if (offer.part == found)
            list.append(offerJson(offer, false));
    }
    if (!withCrosses)
        return list;
    // A cross is another part of the same group, even one with the same code under another brand.
    // In the built-in stock KNECHT OC90 is part 0 in group 1, so its 2 own offers are followed by
    // 4 from parts 1, 2 and 3.
    for (const Offer& offer : m_offers) {
        if (offer.part != found && m_parts[offer.part].group == m_parts[found].group)
            list.append(offerJson(offer, true));
    }
    return list;
}

QJsonObject AutoEuroCatalog::offerJson(const Offer& offer, bool cross) const
{
    const Part& part = m_parts[offer.part];
    // Works on a copy, so the stored offer stays as it was. The inserts below replace members of
    // the same name, so an offer cannot override its brand, code or the constant fields.
    QJsonObject json = offer.fields;
    json.insert(QStringLiteral("brand"), part.brand);
    json.insert(QStringLiteral("code"), part.code);
    json.insert(QStringLiteral("name"), part.name);
    json.insert(QStringLiteral("cross"), cross ? 1 : 0);
    json.insert(QStringLiteral("stock"), 1);
    json.insert(QStringLiteral("packing"), 1);
    json.insert(QStringLiteral("currency"), QStringLiteral("RUB"));
    json.insert(QStringLiteral("unit"), QStringLiteral("шт"));
    json.insert(QStringLiteral("order_before"), QStringLiteral("14:30"));
    json.insert(QStringLiteral("dealer"), 0);
    // Derived from the part's index, so all offers of one part share it: part 2 gives 700002.
    json.insert(QStringLiteral("product_id"), 700000 + offer.part);
    json.insert(QStringLiteral("ttl"), 3600);
    // An offer that brings its own warehouse_key keeps it; one built by offerFields() has none and
    // gets 100 plus the part's index, for example 103 for part 3.
    if (!json.contains(QStringLiteral("warehouse_key")))
        json.insert(QStringLiteral("warehouse_key"), 100 + offer.part);
    return json;
}

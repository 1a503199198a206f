/*
 * Holds a small catalogue of parts, offers and delivery points and answers brand, delivery and
 * item queries as JSON. Answers come in two shapes: the documented one, with numbers in mixed
 * forms and delivery terms in days, and the real one, with mostly text values, nulls and local
 * dates. An item row is first built in the documented shape by offerJson, and realOfferJson then
 * converts it, so both shapes rest on the same data. Offers refer to parts by position in m_parts,
 * and parts with the same group number are crosses of each other, so the order of that list
 * matters. The queries are const and leave the catalogue unchanged.
 */
#include "supplier-sim/AutoEuroCatalog.h"

#include "model/TextNormalization.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// Every field of a search item; the live service sends each of them in every row.
const char* const itemFields[] = {
    "offer_key", "stock",   "cross",          "brand",         "code",
    "name",      "packing", "price",          "currency",      "amount",
    "unit",      "return",  "order_before",   "delivery_time", "delivery_time_max",
    "rejects",   "dealer",  "warehouse_name", "warehouse_key", "product_id",
    "ttl",
};

// A number of the documented form: a JSON number, or a string with a decimal point or comma.
std::optional<double> numberIn(const QJsonValue& value)
{
    // Gives nothing for null, booleans, objects and text that is not a number as a whole, such as
    // "3 дн.". Accepted forms include 14, "468,90" and "+3".
    if (value.isDouble())
        return value.toDouble();
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString().trimmed();
    text.replace(u',', u'.');
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// Writes a number as whole-number text, cutting the fraction towards zero: 14 becomes "14", "+3"
// becomes "3" and 5.9 would become "5". Unreadable values become JSON null, not "0".
QJsonValue wholeText(const QJsonValue& value)
{
    const std::optional<double> number = numberIn(value);
    return number ? QJsonValue(QString::number(qint64(std::trunc(*number)))) : QJsonValue(QJsonValue::Null);
}

// Counting days through QDate carries over month and year ends. The time is appended as it stands,
// so it must already be formatted.
QJsonValue localDateTime(const QDate& day, int days, const QString& time)
{
    return day.addDays(days).toString(QStringLiteral("yyyy-MM-dd ")) + time;
}

} // namespace

// Each offer's part must be a valid position in the given parts list, since items uses it as an
// index without checking. The delivery points are the built-in ones here too.
AutoEuroCatalog::AutoEuroCatalog(QList<Part> parts, QList<Offer> offers)
    : m_parts(std::move(parts))
    , m_offers(std::move(offers))
{
    addBuiltInDeliveries();
}

// Builds the offer-specific fields only. The one delivery term serves as both earliest and latest,
// and warehouse_key is left out, so offerJson fills it in from the part's position.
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

// Both constructors call this. The three points of the documented list appear in the real one
// under the same keys, so those keys work in either shape; the Voronezh point exists only in the
// real list. The shifts 0, "+2" and 2 are all forms that numberIn reads.
void AutoEuroCatalog::addBuiltInDeliveries()
{
    const QString moscow = QStringLiteral("Москва, склад Южные ворота (самовывоз)");
    const QString chelyabinsk = QStringLiteral("г. Челябинск, ул. Линейная, 98 (пункт выдачи)");
    const QString yekaterinburg = QStringLiteral("Екатеринбург, ул. Щербакова, 4");
    // The documentation's shifts in its mixed forms.
    m_deliveries = {
        {QStringLiteral("Zk7Qm2+Lx9/MSK01"), moscow, 0},
        {chelyabinskKey, chelyabinsk, QStringLiteral("+2")},
        {QStringLiteral("Hn6Vd1+Ek5/EKB03"), yekaterinburg, 2},
    };
    // The live list: more points, every shift a string of whole hours.
    m_realDeliveries = {
        {QStringLiteral("Vr3Ln5+Tb8/VRN04"),
         QStringLiteral("г. Воронеж, ул. Ленинградская, 118 (пункт выдачи)"), QStringLiteral("0")},
        {QStringLiteral("Zk7Qm2+Lx9/MSK01"), moscow, QStringLiteral("0")},
        {chelyabinskKey, chelyabinsk, QStringLiteral("2")},
        {QStringLiteral("Hn6Vd1+Ek5/EKB03"), yekaterinburg, QStringLiteral("2")},
    };
}

// Moscow time is UTC+3, so a point two hours ahead is at UTC+5. An instant of 20:00 UTC is already
// 01:00 of the next day there, which is why the date is taken after the shift.
QDate AutoEuroCatalog::dayAtPoint(const QDateTime& instant, int hoursFromMoscow)
{
    return instant.toOffsetFromUtc((3 + hoursFromMoscow) * 3600).date();
}

// Turns a delivery term into its first and last day: "5-7 дн." gives 5 and 7, while "1 дн." gives
// 1 and 1. A plain number must be whole and not negative, so 2 gives 2 and 2 but 2.5 gives
// nothing.
std::optional<std::pair<int, int>> AutoEuroCatalog::termDays(const QJsonValue& term)
{
    if (term.isDouble()) {
        const double days = term.toDouble();
        if (days < 0 || days != std::trunc(days))
            return std::nullopt;
        return std::pair{int(days), int(days)};
    }
    // Anchored only at the start, so the unit after the digits is ignored.
    static const QRegularExpression daysText(QStringLiteral("^\\s*(\\d+)(?:\\s*-\\s*(\\d+))?"));
    // A value that is neither number nor string reads as empty text here, which does not match, so
    // null gives no term.
    const QRegularExpressionMatch match = daysText.match(term.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const int first = match.captured(1).toInt();
    return std::pair{first, match.hasCaptured(2) ? match.captured(2).toInt() : first};
}

AutoEuroCatalog::AutoEuroCatalog()
{
    addBuiltInDeliveries();

    const QString oilFilter = QStringLiteral("Фильтр масляный");
    const QString brakePads = QStringLiteral("Колодки тормозные дисковые передние");
    const QString sparkPlug = QStringLiteral("Свеча зажигания");
    // The last value is the cross group. The positions 0 to 7 are the part numbers used by the
    // offer calls below, so a new part belongs at the end.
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

    // The key is plain Latin-1, while the warehouse name is Cyrillic and must be decoded as UTF-8.
    // Unlike offerFields, this sets warehouse_key itself, to 100 plus the part's position.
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
    // Prices, amounts and reject rates vary between numbers and strings from offer to offer, and
    // terms between day texts and bare numbers, so a client reading these rows meets each form.
    offer(0, "c2VhcmNoOk9DOTA6S05FQ0hUOjE", 512.4, 14, QStringLiteral("1 дн."), "Челябинск", 1.2, 1);
    offer(0, "c2VhcmNoOk9DOTA6S05FQ0hUOjI", QStringLiteral("468,90"), QStringLiteral("6"),
          QStringLiteral("3 дн."), "Екатеринбург (партнёр)", QStringLiteral("4,5"), 0);
    offer(1, "c2VhcmNoOk9DOTA6TUFITEU6MQ", 530, QStringLiteral("+3"), 2, "Москва (ЦС)", 0.8, 1);
    offer(2, "c2VhcmNoOlc3MTIvNzU6TUFOTjox", QStringLiteral("615.00"), 40, QStringLiteral("0 дн."),
          "Челябинск", 0, 1);
    // The only offer here with a range, which the real shape turns into two different dates.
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

// The shift is passed on in the form it is stored in, so the documented list contains both numbers
// and the string "+2".
QJsonArray AutoEuroCatalog::deliveries(Shape shape) const
{
    QJsonArray list;
    for (const Delivery& delivery : shape == Shape::real ? m_realDeliveries : m_deliveries) {
        list.append(QJsonObject{
            {QStringLiteral("delivery_key"), delivery.key},
            {QStringLiteral("delivery_name"), delivery.name},
            {QStringLiteral("time_shift_msk"), delivery.timeShift},
        });
    }
    return list;
}

// An unknown key gives nothing, so callers can tell it from a point on Moscow time, which gives 0.
// Keys are compared exactly, including case.
std::optional<int> AutoEuroCatalog::hoursFromMoscow(const QString& deliveryKey, Shape shape) const
{
    const QList<Delivery>& list = shape == Shape::real ? m_realDeliveries : m_deliveries;
    const auto found = std::find_if(list.cbegin(), list.cend(), [&deliveryKey](const Delivery& delivery) {
        return delivery.key == deliveryKey;
    });
    if (found == list.cend())
        return std::nullopt;
    // A known point whose shift cannot be read counts as Moscow time; "+2" gives 2.
    return int(numberIn(found->timeShift).value_or(0));
}

// Codes are compared by their normalised article keys, and the answer carries the code as
// catalogued. One code can belong to several brands: OC90 gives both KNECHT and MAHLE. No match
// gives an empty array.
QJsonArray AutoEuroCatalog::brands(const QString& code) const
{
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

// Lists the part's own offers first and then, if asked for, those of its crosses. KNECHT OC90 has
// two offers of its own and four more from the other oil filters, six in all. An unknown part
// gives an empty array.
QJsonArray AutoEuroCatalog::items(const QString& brand, const QString& code, bool withCrosses, Shape shape,
                                  QDate firstDay) const
{
    // Without a valid date, the first day is today at UTC+5. The documented shape has no dates and
    // ignores it.
    if (shape == Shape::real && !firstDay.isValid())
        firstDay = dayAtPoint(QDateTime::currentDateTimeUtc(), 2);
    const QString key = TextNormalization::articleKey(code);
    int found = -1;
    // The brand must match apart from case, and the code by its article key. The loop runs to the
    // end, so with duplicates the last matching part wins.
    for (int i = 0; i < m_parts.size(); ++i) {
        if (m_parts[i].brand.compare(brand, Qt::CaseInsensitive) == 0 &&
            TextNormalization::articleKey(m_parts[i].code) == key)
            found = i;
    }
    QJsonArray list;
    if (found < 0)
        return list;
    // Takes the offer's position in m_offers, not in the answer, because realOfferJson varies the
    // field forms by it. The same offer thus keeps its packing form in each query.
    const auto add = [&](qsizetype index, bool cross) {
        const Offer& offer = m_offers[index];
        // Offers marked realOnly are left out of the documented shape.
        if (shape == Shape::documented) {
            if (!offer.realOnly)
                list.append(offerJson(offer, cross));
            return;
        }
        list.append(realOfferJson(offerJson(offer, cross), int(index), cross, firstDay));
    };
    for (qsizetype i = 0; i < m_offers.size(); ++i) {
        if (m_offers[i].part == found)
            add(i, false);
    }
    if (!withCrosses)
        return list;
    for (qsizetype i = 0; i < m_offers.size(); ++i) {
        const Offer& offer = m_offers[i];
        if (offer.part != found && m_parts[offer.part].group == m_parts[found].group)
            add(i, true);
    }
    return list;
}

// Completes an offer with its part's data and fixed values. These inserts replace equally named
// fields the offer carries; only warehouse_key keeps the offer's own value.
QJsonObject AutoEuroCatalog::offerJson(const Offer& offer, bool cross) const
{
    const Part& part = m_parts[offer.part];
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
    json.insert(QStringLiteral("product_id"), 700000 + offer.part);
    json.insert(QStringLiteral("ttl"), 3600);
    // For the part at position 2 the fallback is 102.
    if (!json.contains(QStringLiteral("warehouse_key")))
        json.insert(QStringLiteral("warehouse_key"), 100 + offer.part);
    return json;
}

// Converts a documented row to the real shape. The position decides which forms some fields take,
// so the variation is repeatable and not random.
QJsonObject AutoEuroCatalog::realOfferJson(const QJsonObject& documented, int index, bool cross,
                                           const QDate& firstDay)
{
    // Every field starts as null, so a value that cannot be converted below still leaves its field
    // in the row.
    QJsonObject json;
    for (const char* field : itemFields)
        json.insert(QLatin1StringView(field), QJsonValue::Null);
    for (const char* field :
         {"offer_key", "brand", "code", "name", "unit", "warehouse_name", "product_id", "ttl"})
        json.insert(QLatin1StringView(field), documented.value(QLatin1StringView(field)));

    const std::optional<double> price = numberIn(documented.value(QStringLiteral("price")));
    // Always two decimals and a point: 512.4 becomes "512.40" and "468,90" becomes "468.90".
    if (price)
        json.insert(QStringLiteral("price"), QString::number(*price, 'f', 2));
    json.insert(QStringLiteral("currency"), QStringLiteral("руб."));
    json.insert(QStringLiteral("amount"), wholeText(documented.value(QStringLiteral("amount"))));
    json.insert(QStringLiteral("stock"), wholeText(documented.value(QStringLiteral("stock"))));
    json.insert(QStringLiteral("dealer"), wholeText(documented.value(QStringLiteral("dealer"))));
    json.insert(QStringLiteral("return"), wholeText(documented.value(QStringLiteral("return"))));
    json.insert(QStringLiteral("warehouse_key"),
                wholeText(documented.value(QStringLiteral("warehouse_key"))));
    // The live service writes the same field one way in one row and another way in the next.
    json.insert(QStringLiteral("packing"), index % 2 == 0
                                               ? wholeText(documented.value(QStringLiteral("packing")))
                                               : documented.value(QStringLiteral("packing")));
    // The part's own offers get "0". Crosses get "3", except at positions 2, 5, 8 and so on, where
    // the field is null, so a reader cannot rely on it to spot each cross.
    json.insert(QStringLiteral("cross"), !cross           ? QJsonValue(QStringLiteral("0"))
                                         : index % 3 != 2 ? QJsonValue(QStringLiteral("3"))
                                                          : QJsonValue(QJsonValue::Null));
    // Unlike the price, the reject rate stays a JSON number: "4,5" becomes 4.5.
    if (const std::optional<double> rejects = numberIn(documented.value(QStringLiteral("rejects"))))
        json.insert(QStringLiteral("rejects"), *rejects);

    const auto first = termDays(documented.value(QStringLiteral("delivery_time")));
    const auto last = termDays(documented.value(QStringLiteral("delivery_time_max")));
    // If the earliest term cannot be read, all three date fields stay null, even when the latest
    // one is readable.
    if (first) {
        // Pads the hour to two digits, so 9 would give "09:00".
        const QString at = QStringLiteral("%1:00").arg(deliveryHour, 2, 10, QLatin1Char('0'));
        json.insert(QStringLiteral("delivery_time"), localDateTime(firstDay, first->first, at));
        // For "5-7 дн." the two fields are 5 and 7 days after firstDay. Without a readable latest
        // term, the end of the earliest one is used.
        json.insert(QStringLiteral("delivery_time_max"),
                    localDateTime(firstDay, last ? last->second : first->second, at));
        // Replaces the documented bare time with a date and time on firstDay itself.
        json.insert(QStringLiteral("order_before"), localDateTime(firstDay, 0, orderBeforeTime));
    }
    return json;
}

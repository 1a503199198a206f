/*
 * Builds the demo stocks of three simulated suppliers, either from fixed tables or, for a Bulk, at
 * any size from loop counters. The table rows of all suppliers refer to one list of parts by
 * index, so a part and its crosses mean the same everywhere. A row's place in its table decides
 * what changes at the later prices and, for two suppliers, in which JSON shapes its values are
 * written. Nothing is random: the same arguments give the same stock each time, so tests can rely
 * on single values.
 */
#include "supplier-sim/DemoCatalog.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <cmath>
#include <optional>

namespace DemoCatalog {
namespace {

// One part number: the brand and article as AutoEuro and the portal write them, the number as the
// Autopiter catalog writes it (often with spaces), its description and its group of interchangeable parts.
struct DemoPart {
    const char* brand;
    const char* article;
    const char* catalogNumber;
    const char* name;
    int group;
};

// The group goes into all three catalogs as a plain number. A part added to a group therefore
// becomes a cross of its neighbours at every supplier, even where it has no offer.
enum Group {
    oilFilters = 1,
    airFilters,
    fuelFilters,
    cabinFilters,
    waterPumps,
    wheelBearings,
    engineMounts,
    fuelPumps
};

// Indices below refer to this list.
const DemoPart parts[] = {
    {"KNECHT", "OC90", "OC 90", "Фильтр масляный", oilFilters},                      // 0
    {"MAHLE", "OC90", "OC 90", "Фильтр масляный", oilFilters},                       // 1
    {"MANN-FILTER", "W712/75", "W 712/75", "Фильтр масляный", oilFilters},           // 2
    {"BOSCH", "0451103336", "0 451 103 336", "Фильтр масляный", oilFilters},         // 3
    {"FILTRON", "OP526", "OP 526", "Фильтр масляный", oilFilters},                   // 4
    {"UFI", "23.130.02", "23.130.02", "Фильтр масла двигателя", oilFilters},         // 5
    {"FEBI", "37466", "37466", "Клапан масляного фильтра", oilFilters},              // 6 another kind
    {"MAHLE", "LX1566", "LX 1566", "Фильтр воздушный", airFilters},                  // 7
    {"KNECHT", "LX1566", "LX1566", "Фильтр воздушный", airFilters},                  // 8
    {"MANN-FILTER", "C27192/1", "C 27 192/1", "Фильтр воздушный", airFilters},       // 9
    {"BOSCH", "F026400157", "F 026 400 157", "Воздушный фильтр", airFilters},        // 10
    {"FILTRON", "AP183/4", "AP 183/4", "Элемент фильтрующий воздушный", airFilters}, // 11 no kind named
    {"SAKURA", "CAC-1109", "CAC-1109", "Фильтр салонный угольный", airFilters},      // 12 another purpose
    {"MANN-FILTER", "WK69/2", "WK 69/2", "Фильтр топливный", fuelFilters},           // 13
    {"KNECHT", "KL169/4D", "KL 169/4D", "Фильтр топливный", fuelFilters},            // 14
    {"BOSCH", "0450905326", "0 450 905 326", "Фильтр топливный", fuelFilters},       // 15
    {"MANN-FILTER", "CU2939", "CU 2939", "Фильтр салона", cabinFilters},             // 16
    {"BOSCH", "1987432097", "1 987 432 097", "Фильтр салона", cabinFilters},         // 17
    {"MAHLE", "LA109", "LA 109", "Фильтр салона", cabinFilters},                     // 18
    {"SKF", "VKPC81230", "VKPC 81230", "Насос водяной (помпа)", waterPumps},         // 19
    {"GRAF", "PA1018", "PA1018", "Насос водяной", waterPumps},                       // 20
    {"HEPU", "P550", "P550", "Насос охлаждающей жидкости", waterPumps},              // 21
    {"FEBI", "27474", "27474", "Болт крепления помпы", waterPumps},                  // 22 another kind
    {"SKF", "VKBA3643", "VKBA 3643", "Подшипник ступицы колеса передний", wheelBearings}, // 23
    {"FAG", "713610100", "713 6101 00", "Подшипник ступицы, комплект", wheelBearings},    // 24
    {"SNR", "R154.45", "R154.45", "Подшипник ступичный передний", wheelBearings},         // 25
    {"LEMFORDER", "30627 01", "30627 01", "Опора двигателя правая", engineMounts},        // 26
    {"FEBI", "22986", "22986", "Подушка двигателя", engineMounts},                        // 27
    {"CORTECO", "80001090", "80001090", "Опора двигателя гидравлическая", engineMounts},  // 28
    {"BOSCH", "0580453453", "0 580 453 453", "Насос топливный электрический", fuelPumps}, // 29
    {"VDO", "E22-041-059Z", "E22-041-059Z", "Топливный насос в сборе", fuelPumps},        // 30
    {"MEAT & DORIA", "76008", "76008", "Сетка-фильтр бензонасоса", fuelPumps},            // 31 another kind
};

// The stock a while later: every third price up by 8 %, every fourth stock two pieces lower, every fifth
// term a day longer, and the sixth offer sold out.
struct Change {
    // The defaults mean no change at all, which changeAt returns for the usual prices and the bulk
    // portal rows pass as {}.
    bool gone = false;
    double priceFactor = 1.0;
    int stockDelta = 0;
    int daysDelta = 0;
};

// The index is the row's place in its own supplier's table. The rules can meet: row 9 gets the
// higher price and two pieces less, row 12 the higher price and a longer term.
Change changeAt(int index, Prices prices)
{
    Change change;
    if (prices == Prices::usual)
        return change;
    // In the three tables this is the MAHLE OC90 offer of AutoEuro, the W 712/75 at 603.90 of
    // Autopiter and the portal row without an id.
    change.gone = index == 5;
    if (index % 3 == 0)
        change.priceFactor = 1.08;
    if (index % 4 == 1)
        change.stockDelta = -2;
    if (index % 5 == 2)
        change.daysDelta = 1;
    return change;
}

// Rounds to two decimals, so that a price sent as a JSON number equals the same price sent as
// text: 512.40 times 1.08 is 553.392 and becomes 553.39.
double moved(double price, const Change& change)
{
    return std::round(price * change.priceFactor * 100.0) / 100.0;
}

// Writes two decimals whatever the locale, so 512.4 becomes "512.40", or "512,40" with a comma as
// the separator.
QString money(double value, char separator = '.')
{
    QString text = QString::number(value, 'f', 2);
    if (separator != '.')
        text.replace(u'.', QChar::fromLatin1(separator));
    return text;
}

// --- AutoEuro -------------------------------------------------------------------------------------------

struct AutoEuroRow {
    // Index into the list of parts above, not a part number; a part inserted in the middle of that
    // list shifts the meaning of every later index.
    int part;
    double price; // below 0: none given, a row only the real answer has
    int amount;
    int days; // -1: a range the app cannot read as days
    const char* warehouse;
    double rejects; // below 0: none given
    int returnable;
};

// The order matters: a row's place sets the shapes of its values and its later change, so a row
// inserted in the middle alters all rows below it. Part 8 has no row here and can only turn up
// with offers through its crosses.
const AutoEuroRow autoEuroRows[] = {
    // KNECHT OC90 five times: two equal lowest prices, two equal one-day terms, two equal lowest refusal
    // rates, and one offer without a readable term or a refusal rate.
    {0, 512.40, 14, 1, "Челябинск", 0.6, 1},
    {0, 468.90, 6, 3, "Екатеринбург (партнёр)", 0.9, 0},
    {0, 468.90, 9, 2, "Москва (ЦС)", 0.6, 1},
    {0, 530.00, 3, 1, "Челябинск (партнёр)", 0.8, 1},
    {0, 575.00, 2, -1, "Новосибирск (партнёр)", -1, 0},
    {1, 530.00, 3, 2, "Москва (ЦС)", 0.8, 1},
    {2, 615.00, 40, 0, "Челябинск", 0, 1},
    {2, 574.50, 2, -1, "Новосибирск (партнёр)", 9.7, 0},
    {3, 489.00, 8, 2, "Москва (ЦС)", 2.1, 1},
    {4, 402.30, 25, 1, "Челябинск", 0.6, 1},
    {5, 455.00, 5, 4, "Екатеринбург (партнёр)", 3.2, 1},
    {6, 890.00, 4, 3, "Москва (ЦС)", 1.1, 1},
    {7, 736.50, 10, 1, "Челябинск", 0.5, 1},
    {7, 702.00, 3, 4, "Пермь (партнёр)", 6.8, 0},
    {9, 1180.00, 7, 2, "Москва (ЦС)", 1.4, 1},
    {10, 845.00, 12, 1, "Челябинск", 0.9, 1},
    {11, 610.00, 6, 3, "Екатеринбург (партнёр)", 2.2, 1},
    {12, 780.00, 9, 2, "Москва (ЦС)", 1.8, 1},
    {13, 1290.00, 5, 1, "Челябинск", 0.7, 1},
    {14, 1215.50, 2, 5, "Новосибирск (партнёр)", 5.5, 0},
    {15, 1340.00, 11, 2, "Москва (ЦС)", 1.0, 1},
    {16, 720.00, 30, 0, "Челябинск", 0.2, 1},
    {17, 655.00, 8, 3, "Екатеринбург (партнёр)", 2.9, 1},
    {18, 698.00, 4, 2, "Москва (ЦС)", 1.6, 1},
    {19, 3450.00, 3, 2, "Москва (ЦС)", 1.3, 1},
    {20, 2980.00, 5, 1, "Челябинск", 0.9, 1},
    {21, 2450.00, 2, 4, "Екатеринбург (партнёр)", 3.8, 0},
    {22, 95.00, 100, 1, "Челябинск", 0.1, 1},
    {23, 4150.00, 4, 2, "Москва (ЦС)", 1.1, 1},
    {24, 3890.00, 2, 3, "Екатеринбург (партнёр)", 2.4, 1},
    {25, 3320.00, 6, 1, "Челябинск", 0.8, 1},
    {26, 5230.00, 2, 3, "Москва (ЦС)", 1.9, 1},
    {27, 4180.00, 5, 1, "Челябинск", 1.2, 1},
    {28, 4790.00, 1, 6, "Новосибирск (партнёр)", 7.5, 0},
    {29, 6890.00, 3, 2, "Москва (ЦС)", 1.7, 1},
    {30, 6120.00, 2, 4, "Екатеринбург (партнёр)", 4.4, 0},
    {31, 390.00, 15, 1, "Челябинск", 0.5, 1},
    // Rows without a price, as the live service sends among the others; the app leaves them out.
    {2, -1, 0, 6, "Под заказ (партнёр)", -1, 0},
    {23, -1, 0, 10, "Под заказ (партнёр)", 12.5, 0},
};

// The number counts the offers of one part, so two offers of the same brand and article get
// different keys: the first one of KNECHT OC90 encodes "search:OC90:KNECHT:1". The URL-safe
// alphabet without padding lets a key stand in an address unescaped.
QString autoEuroKey(const QString& code, const QString& brand, int number)
{
    // Opaque to the client, as the API's keys are.
    return QString::fromLatin1((QStringLiteral("search:%1:%2:%3").arg(code, brand).arg(number))
                                   .toUtf8()
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The API writes the same kind of value in several shapes; the demo does too, by the offer's place.
QJsonObject autoEuroFields(const AutoEuroRow& row, int index, int number, const Change& change)
{
    const DemoPart& part = parts[row.part];
    const double price = moved(row.price, change);
    // A stock of 1 lowered by 2 has to read 0, not -1.
    const int amount = std::max(0, row.amount + change.stockDelta);
    // A row without a price gets null whatever its place. Of the others, row 0 sends the number
    // 512.4, row 1 the text "468,90" and row 2 the text "468.90", so two equal lowest prices reach
    // the client in different shapes.
    const QJsonValue priceValue = row.price < 0    ? QJsonValue(QJsonValue::Null)
                                  : index % 3 == 1 ? QJsonValue(money(price, ','))
                                  : index % 3 == 2 ? QJsonValue(money(price))
                                                   : QJsonValue(price);
    // These are the same rows whose stock changeAt lowers, so the amounts that change are the ones
    // sent as text.
    const QJsonValue amountValue = index % 4 == 1 ? QJsonValue(QString::number(amount)) : QJsonValue(amount);
    // The range is a fixed text, so a day added by the change does not reach it.
    const QJsonValue delivery =
        row.days < 0 ? QJsonValue(QStringLiteral("5-7 дн."))
                     : QJsonValue(QString::number(row.days + change.daysDelta) + QStringLiteral(" дн."));
    QJsonObject fields = AutoEuroCatalog::offerFields(
        autoEuroKey(QString::fromUtf8(part.article), QString::fromUtf8(part.brand), number), priceValue,
        amountValue, delivery, QString::fromUtf8(row.warehouse),
        row.rejects < 0 ? QJsonValue() : QJsonValue(row.rejects), row.returnable);
    // An offer without a refusal rate lacks the field altogether instead of carrying a null.
    if (row.rejects < 0)
        fields.remove(QStringLiteral("rejects"));
    return fields;
}

// --- Autopiter ------------------------------------------------------------------------------------------

struct AutopiterRow {
    int part;
    double price;
    // Text, because a value such as ">10" is sent as it stands; only one that reads as a whole
    // number can follow a change of stock.
    const char* available;
    int minSales;
    int days;
    const char* region;
    const char* successPercent;
    qint64 seller;
};

// Some parts, such as 5 and 10, have no row: a search finds their article, but its prices hold
// only what the crosses offer.
const AutopiterRow autopiterRows[] = {
    // KNECHT OC 90 four times: the first and third equal in price, term and success rate.
    {0, 498.00, "12", 1, 1, "Челябинск", "99.4", 4102},
    {0, 461.50, "4", 1, 4, "Екатеринбург", "99", 5530},
    {0, 498.00, ">10", 1, 1, "Москва", "99.4", 7720},
    {0, 520.00, "3", 1, 2, "Пермь", "99.1", 6011},
    {1, 521.30, "7", 1, 2, "Москва", "99.5", 4102},
    {2, 603.90, "40", 1, 0, "Челябинск", "100", 4102},
    {2, 566.00, ">10", 2, 7, "Москва", "79.9", 7720},
    {3, 477.25, "9", 1, 3, "Екатеринбург", "95.1", 5530},
    {4, 398.00, "18", 1, 2, "Челябинск", "97", 4102},
    {6, 905.00, "2", 1, 4, "Москва", "96", 7720},
    {7, 729.00, "5", 1, 2, "Челябинск", "97.2", 4102},
    {8, 715.50, "3", 1, 3, "Москва", "94", 7720},
    {8, 742.00, "8", 1, 1, "Челябинск", "98.9", 4102},
    {9, 1165.00, "6", 1, 2, "Москва", "96.5", 7720},
    {12, 760.00, "4", 1, 3, "Екатеринбург", "92", 5530},
    {13, 1275.00, "3", 1, 1, "Челябинск", "99.1", 4102},
    {15, 1310.00, "10", 1, 3, "Москва", "97", 7720},
    {16, 705.00, "25", 1, 1, "Челябинск", "99.5", 4102},
    {18, 689.00, "6", 1, 2, "Москва", "98", 7720},
    {19, 3399.00, "2", 1, 2, "Москва", "97.8", 7720},
    {21, 2390.00, "4", 1, 5, "Новосибирск", "89.5", 6011},
    {22, 89.00, "50", 10, 1, "Челябинск", "99.9", 4102},
    {23, 4090.00, "3", 1, 2, "Москва", "98.2", 7720},
    {24, 3950.00, ">10", 1, 4, "Екатеринбург", "93.1", 5530},
    {27, 4099.00, "2", 1, 1, "Челябинск", "98.5", 4102},
    {28, 4650.00, "1", 1, 6, "Новосибирск", "90", 6011},
    {29, 6790.00, "2", 1, 2, "Москва", "97.9", 7720},
    {31, 375.00, "10", 1, 1, "Челябинск", "99", 4102},
};

// The ID follows from the part's place in the list: part 0 gets 1003400, part 2 gets 1003434 and
// part 31 gets 1003927. They stay below 2000000, where the bulk articles begin.
qint64 autopiterArticleId(int part)
{
    return 1003400 + qint64(part) * 17;
}

// --- Autoliga portal ------------------------------------------------------------------------------------

const char* const yellowRow = "background-color: #F1DD18;";
// The three highlights differ in form. This one puts a text colour before the background and ends
// in "!important", so a reader has to pick the background out of the rule rather than expect it
// alone.
const char* const greenRow = "color:#1b5e20; background:#ccff99 !important";
const char* const cyanRow = "color:#333;background:#CCFFFF";

struct PortalRow {
    int part;
    int id; // 0: the portal gives the row no id
    double price;
    int term;
    const char* amount;
    const char* css; // nullptr: no style
    // Decides four fields of the answer together: the provider's name, the warehouse flag, the
    // priority and the dealer flag.
    bool ownStock;
};

// Rows of one part are told apart by id, price and amount, which all go into the hash; two rows
// alike in all three would share one.
const PortalRow portalRows[] = {
    {0, 880117, 469.00, 3, "6", nullptr, false},
    {1, 880101, 512.40, 2, "14", greenRow, true},
    {1, 880102, 498.00, 5, ">10", nullptr, false},
    // MANN-FILTER W712/75 five times: two equal lowest prices on equal one-day terms (one row without an
    // id), and highlighted rows that are kept whether useful or not.
    {2, 880140, 615.00, 0, "40", yellowRow, true},
    {2, 880141, 574.50, 1, "3", nullptr, false},
    {2, 0, 574.50, 1, "2", nullptr, false},
    {2, 880143, 640.00, 3, "7", greenRow, false},
    {2, 880144, 590.00, 2, "5", nullptr, false},
    {3, 880155, 489.00, 2, "8", cyanRow, true},
    {4, 880160, 405.00, 1, "20", nullptr, true},
    {7, 880301, 731.00, 1, "9", nullptr, true},
    {8, 880305, 719.00, 3, "4", nullptr, false},
    {10, 880310, 829.00, 2, "11", yellowRow, true},
    {12, 880318, 770.00, 2, "6", nullptr, false},
    {13, 880401, 1299.00, 1, "5", yellowRow, true},
    {16, 880420, 712.00, 0, "18", nullptr, true},
    {19, 880501, 3420.00, 2, "3", greenRow, false},
    {20, 880505, 2950.00, 1, "4", nullptr, true},
    {23, 880601, 4120.00, 1, "2", cyanRow, true},
    {25, 880610, 3299.00, 2, "5", nullptr, false},
    {26, 880701, 5190.00, 2, "2", nullptr, false},
    {27, 880705, 4150.00, 1, "6", nullptr, true},
    {29, 880801, 6850.00, 3, "1", nullptr, false},
    {31, 880810, 380.00, 1, "12", nullptr, true},
};

// The portal spells some brands its own way; the app groups and sorts them with the others regardless.
QString portalBrand(const char* brand)
{
    const QString name = QString::fromUtf8(brand);
    // Only this brand is respelt. The article stays the same, so a client that compares brands
    // letter by letter would show the part twice.
    if (name == QLatin1String("BOSCH"))
        return QStringLiteral("Bosch");
    return name;
}

// The row gives the content, the index the JSON shapes and the change the later state. The hash is
// built from the row's price before the change moves it, so an offer keeps its hash when its price
// rises.
QJsonObject portalFields(const PortalRow& row, int index, const Change& change)
{
    QJsonObject fields;
    // Id and price take opposite shapes: row 0 sends the id as a number and the price as "469.00",
    // row 1 the id as "880101" and the price as the number 512.4.
    if (row.id != 0)
        fields.insert(QStringLiteral("id"),
                      index % 2 == 0 ? QJsonValue(row.id) : QJsonValue(QString::number(row.id)));
    const double price = moved(row.price, change);
    fields.insert(QStringLiteral("price"), index % 2 == 0 ? QJsonValue(money(price)) : QJsonValue(price));
    const int term = row.term + change.daysDelta;
    fields.insert(QStringLiteral("term"),
                  index % 3 == 0 ? QJsonValue(QString::number(term)) : QJsonValue(term));
    bool isCount = false;
    // For ">10" the conversion fails and the text goes out unchanged. Row 1 holds "14", which
    // becomes "12" at the later prices; the field is text either way.
    const int amount = QString::fromLatin1(row.amount).toInt(&isCount);
    fields.insert(QStringLiteral("amountNum"), isCount
                                                   ? QString::number(std::max(0, amount + change.stockDelta))
                                                   : QString::fromLatin1(row.amount));
    fields.insert(QStringLiteral("minimumQuantity"), 1);
    if (row.css != nullptr)
        fields.insert(QStringLiteral("cssRule"), QString::fromLatin1(row.css));
    // The row's own identity, never its place in one answer: a narrower query must find the same hash.
    const QByteArray identity = QByteArray::number(row.part) + ':' + QByteArray::number(row.id) + ':' +
                                QByteArray::number(row.price, 'f', 2) + ':' + row.amount;
    // A digest, not qHash, whose value changes from one process to the next: a restarted portal keeps its
    // hashes.
    fields.insert(
        QStringLiteral("hash"),
        QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(8)));
    fields.insert(QStringLiteral("providerName"), row.ownStock ? QStringLiteral("Автолига, Челябинск")
                                                               : QStringLiteral("Партнёр, Екатеринбург"));
    fields.insert(QStringLiteral("isWarehouse"), row.ownStock);
    // The same minimum goes out twice, as a number under "minimumQuantity" above and as text here.
    fields.insert(QStringLiteral("minQuantity"), QStringLiteral("1"));
    fields.insert(QStringLiteral("providerPriority"), row.ownStock ? 1 : 3);
    fields.insert(QStringLiteral("providerIsDealer"), !row.ownStock);
    return fields;
}

// --- Bulk -----------------------------------------------------------------------------------------------

const char* const bulkBrands[] = {"KNECHT",  "MAHLE",  "MANN-FILTER", "BOSCH",     "FILTRON",  "UFI",
                                  "SAKURA",  "HENGST", "PURFLUX",     "FRAM",      "CHAMPION", "DELPHI",
                                  "CORTECO", "FEBI",   "SCT",         "BIG FILTER"};
// Taken from the array, so a brand added there is used at once; the loops below wrap around at
// this count, which is 16 now.
const int bulkBrandCount = int(std::size(bulkBrands));
const char* const bulkWarehouses[] = {"Челябинск",       "Екатеринбург (партнёр)", "Москва (ЦС)",
                                      "Пермь (партнёр)", "Новосибирск (партнёр)",  "Уфа"};
const QString oilFilter = QStringLiteral("Фильтр масляный");
const QString oilValve = QStringLiteral("Клапан масляного фильтра");

// Every 25th offer of a bulk answer is a cross of another kind of part, which the guard drops.
bool isOddCross(int i)
{
    // True for offers 24, 49, 74 and so on, counted from 0, so an answer of fewer than 25 offers
    // holds no such cross.
    return i % 25 == 24;
}

} // namespace

// Offers name their part by its place in catalogParts, so all parts are added, in the order of the
// list, even those without an offer.
AutoEuroCatalog autoEuro(Prices prices)
{
    QList<AutoEuroCatalog::Part> catalogParts;
    for (const DemoPart& part : parts)
        catalogParts.append({QString::fromUtf8(part.brand), QString::fromUtf8(part.article),
                             QString::fromUtf8(part.name), part.group});
    QList<AutoEuroCatalog::Offer> offers;
    QList<int> numbers(std::size(parts), 0);
    for (int i = 0; i < int(std::size(autoEuroRows)); ++i) {
        const AutoEuroRow& row = autoEuroRows[i];
        // Counted before the check for a sold-out offer, so the offers after it keep their numbers
        // and with them their keys at both price states.
        const int number = ++numbers[row.part];
        const Change change = changeAt(i, prices);
        // The last value marks the rows without a price. It looks at the row's own price, the same
        // test autoEuroFields uses to write null.
        if (!change.gone)
            offers.append({row.part, autoEuroFields(row, i, number, change), row.price < 0});
    }
    return {catalogParts, offers};
}

// Here the offers name their article by ID rather than by place, so both loops have to take the ID
// from autopiterArticleId.
AutopiterCatalog autopiter(Prices prices)
{
    QList<AutopiterCatalog::Article> articles;
    for (int i = 0; i < int(std::size(parts)); ++i) {
        const DemoPart& part = parts[i];
        // The rating steps through 56 to 95: part 0 gets 95, part 5 gets 60 and part 6 gets 93. As
        // 7 and 40 share no factor, no two of the 32 parts get the same one.
        articles.append({autopiterArticleId(i), QString::fromUtf8(part.brand),
                         QString::fromUtf8(part.catalogNumber), QString::fromUtf8(part.name),
                         95 - (i * 7) % 40, part.group});
    }
    QList<AutopiterCatalog::Offer> offers;
    QList<int> numbers(std::size(parts), 0);
    for (int i = 0; i < int(std::size(autopiterRows)); ++i) {
        const AutopiterRow& row = autopiterRows[i];
        const Change change = changeAt(i, prices);
        // Raised before a sold-out offer is skipped, so the remaining offers of the article keep
        // their identifiers.
        const int number = ++numbers[row.part];
        if (change.gone)
            continue;
        bool isCount = false;
        // A text such as ">10" leaves the flag false and is passed on unchanged; a count follows
        // the change but stops at 0.
        const int available = QString::fromLatin1(row.available).toInt(&isCount);
        const qint64 id = autopiterArticleId(row.part);
        // The number is padded to two digits, so the first offer of part 0 ends in "-1003400-01".
        offers.append({id, QStringLiteral("8F3A21C7-%1-%2").arg(id).arg(number, 2, 10, QLatin1Char('0')),
                       row.seller, money(moved(row.price, change)),
                       isCount ? QString::number(std::max(0, available + change.stockDelta))
                               : QString::fromLatin1(row.available),
                       row.minSales, row.days + change.daysDelta, QString::fromUtf8(row.region),
                       QString::fromLatin1(row.successPercent)});
    }
    return {articles, offers};
}

// The brands go through portalBrand here, while the offers refer to parts by place and need no
// brand. No running number is kept, because a row's hash comes from the row itself.
AutoligaCatalog autoliga(Prices prices)
{
    QList<AutoligaCatalog::Part> catalogParts;
    for (const DemoPart& part : parts)
        catalogParts.append({portalBrand(part.brand), QString::fromUtf8(part.article),
                             QString::fromUtf8(part.name), part.group});
    QList<AutoligaCatalog::Offer> offers;
    for (int i = 0; i < int(std::size(portalRows)); ++i) {
        const Change change = changeAt(i, prices);
        if (!change.gone)
            offers.append({portalRows[i].part, portalFields(portalRows[i], i, change)});
    }
    return {catalogParts, offers};
}

// Spreads what the portal leaves of the total evenly over the AutoEuro and Autopiter requests:
// 1000 offers with 100 portal rows, 5 brands and 4 articles give 900 / 9 = 100 each.
int Bulk::autoEuroOffersPerBrand() const
{
    const int requests = autoEuroBrands + autopiterArticles;
    // Without requests the result is 0 instead of a division by zero, and so it is when the portal
    // alone takes the total. A remainder is dropped, so the sum can fall slightly short of the
    // total.
    return requests > 0 ? std::max(0, offers - portalRows) / requests : 0;
}

int Bulk::autopiterOffersPerArticle() const
{
    // Both suppliers get the same share, so there is one calculation to keep right.
    return autoEuroOffersPerBrand();
}

// Gives each brand two parts, the searched filter and a valve, and perBrand offers shared between
// them. All values come from the counters i and b, with factors that keep neighbouring offers
// different.
AutoEuroCatalog autoEuro(const Bulk& bulk)
{
    QList<AutoEuroCatalog::Part> catalogParts;
    QList<AutoEuroCatalog::Offer> offers;
    const int perBrand = bulk.autoEuroOffersPerBrand();
    for (int b = 0; b < bulk.autoEuroBrands; ++b) {
        // Past the sixteenth brand the names repeat with a number added: brand 16 becomes KNECHT2
        // and brand 17 MAHLE2. Each brand thus stays distinct and keeps an answer of its own.
        const QString brand = QString::fromUtf8(bulkBrands[b % bulkBrandCount]) +
                              (b < bulkBrandCount ? QString() : QString::number(b / bulkBrandCount + 1));
        // Each brand's part with its own crosses: the answer for the brand is its offers and theirs.
        const int own = int(catalogParts.size());
        // The group b + 1 holds just this filter and its valve. A group shared between brands
        // would make every answer grow with the number of brands.
        catalogParts.append({brand, bulk.article, oilFilter, b + 1});
        catalogParts.append({brand, bulk.article + QStringLiteral("-V"), oilValve, b + 1});
        for (int i = 0; i < perBrand; ++i) {
            // The place of the filter was noted before it was added, so own is the filter and own
            // + 1 the valve. Of 100 offers, numbers 24, 49, 74 and 99 go to the valve.
            const int part = isOddCross(i) ? own + 1 : own;
            // Prices run from 350.00 to 1249.99: for the first brand offer 1 costs 387.01 and
            // offer 25 costs 375.25. Within one brand they repeat only after 900 offers, so
            // sorting has real work to do.
            const double price = 350.0 + (i * 37 + b * 11) % 900 + (i % 100) / 100.0;
            const int days = (i + b) % 9;
            // The amount runs from 0 to 59 and is 0 at every sixtieth offer, the refusal rate runs
            // from 0.0 to 9.9, and every third price is text with a comma, so a large answer also
            // takes the slower ways of reading.
            QJsonObject fields =
                AutoEuroCatalog::offerFields(autoEuroKey(bulk.article, brand, i + 1),
                                             i % 3 == 1 ? QJsonValue(money(price, ',')) : QJsonValue(price),
                                             (i * 7) % 60, QString::number(days) + QStringLiteral(" дн."),
                                             QString::fromUtf8(bulkWarehouses[i % std::size(bulkWarehouses)]),
                                             ((i * 13) % 100) / 10.0, i % 5 == 0 ? 0 : 1);
            offers.append({part, std::move(fields)});
        }
    }
    return {catalogParts, offers};
}

// Creates for each requested article a filter and a valve in a group of their own, so asking for
// crosses adds the valve's offers and nothing from the other articles.
AutopiterCatalog autopiter(const Bulk& bulk)
{
    QList<AutopiterCatalog::Article> articles;
    QList<AutopiterCatalog::Offer> offers;
    const int perArticle = bulk.autopiterOffersPerArticle();
    // The catalog writes one number in several ways; all of them are the searched article.
    const QString spaced = bulk.article.left(2) + u' ' + bulk.article.mid(2);
    // The cut is after the second character: "OC90" gives "OC 90" and "OC-90". The catalog search
    // leaves spaces and dashes aside, so all three spellings match.
    const QString dashed = bulk.article.left(2) + u'-' + bulk.article.mid(2);
    const QStringList numbers{bulk.article, spaced, dashed};
    for (int a = 0; a < bulk.autopiterArticles; ++a) {
        // Steps of two leave room for the valve: article 0 has 2000000 and 2000001, article 1 has
        // 2000002 and 2000003.
        const qint64 id = 2000000 + qint64(a) * 2;
        const QString brand = QString::fromUtf8(bulkBrands[a % bulkBrandCount]);
        // The rating falls by one with each article, so sorting by rating, highest first, keeps
        // the order in which they were made.
        articles.append({id, brand, numbers[a % numbers.size()], oilFilter, 90 - a, 100 + a});
        // Its number begins with the searched one, so a catalog search returns this article too,
        // and the client has to see from the rest of the number that it is another one.
        articles.append({id + 1, brand, bulk.article + QStringLiteral(" KL"), oilValve, 10, 100 + a});
        for (int i = 0; i < perArticle; ++i) {
            const double price = 340.0 + (i * 41 + a * 13) % 950 + (i % 100) / 100.0;
            // The identifier joins the article's counter, the filter's ID and i, so it is unique
            // even for offers that go to the valve. The success rate takes only the values 80, 87
            // and 94, because multiples of 7 modulo 21 are 0, 7 and 14.
            offers.append({isOddCross(i) ? id + 1 : id, QStringLiteral("B7E1%1-%2-%3").arg(a).arg(id).arg(i),
                           4000 + i % 50, money(price),
                           i % 11 == 0 ? QStringLiteral(">10") : QString::number(1 + i % 40), 1, (i + a) % 8,
                           QString::fromUtf8(bulkWarehouses[(i + 1) % std::size(bulkWarehouses)]),
                           QString::number(80 + (i * 7) % 21)});
        }
    }
    return {articles, offers};
}

// Puts all parts into one group: the searched article once per brand, then ten analogs. The offers
// refer to them by place, so the brands have to be added before the analogs.
AutoligaCatalog autoliga(const Bulk& bulk)
{
    QList<AutoligaCatalog::Part> catalogParts;
    QList<AutoligaCatalog::Offer> offers;
    // Whichever brand the search hints, the answer has the same size: a few rows of that brand's article
    // and the rest under the articles that replace it.
    const int brands = std::max(1, bulk.autoEuroBrands);
    // With 600 rows, each brand gets 20 of its own and the analogs share 580. Both limits matter
    // for small numbers: a brand keeps at least one row, and the analogs never fall below none.
    const int ownPerBrand = std::max(1, bulk.portalRows / 30);
    const int analogs = std::max(0, bulk.portalRows - ownPerBrand);
    for (int b = 0; b < brands; ++b)
        catalogParts.append({QString::fromUtf8(bulkBrands[b % bulkBrandCount]), bulk.article, oilFilter, 1});
    const int analogParts = 10;
    // The articles run from AN7100 in steps of 13 to AN7217. The last one is a pump, another kind
    // of part in the same group; it gets every tenth analog row.
    for (int p = 0; p < analogParts; ++p)
        catalogParts.append({QString::fromUtf8(bulkBrands[(p + 3) % bulkBrandCount]),
                             QStringLiteral("AN%1").arg(7100 + p * 13),
                             p == analogParts - 1 ? QStringLiteral("Насос масляный") : oilFilter, 1});
    // Highlights stand at the odd places 3, 5 and 7 of eight, while own stock falls on even rows,
    // so the highlighted bulk rows all come from the partner.
    const char* const colours[] = {nullptr, nullptr, nullptr, yellowRow, nullptr, greenRow, nullptr, cyanRow};
    // Counts across all parts, whereas i starts again for each brand. Ids taken from i would
    // repeat from one brand to the next.
    int index = 0;
    const auto row = [&](int part, int i) {
        // Prices run from 330 to 1171 and repeat after 30 rows, since 29 times 30 is 870; a large
        // answer therefore holds many equal prices, told apart by their ids.
        const PortalRow portalRow{
            part,      900000 + index, 330.0 + (i * 29) % 870, i % 7, "5", colours[i % std::size(colours)],
            i % 2 == 0};
        offers.append({part, portalFields(portalRow, index, {})});
        ++index;
    };
    for (int b = 0; b < brands; ++b)
        for (int i = 0; i < ownPerBrand; ++i)
            row(b, i);
    // The analogs begin right after the brands: with 3 brands they are parts 3 to 12, and the rows
    // go round them in turn.
    for (int i = 0; i < analogs; ++i)
        row(brands + i % analogParts, i);
    return {catalogParts, offers};
}

} // namespace DemoCatalog

#include "suppliers/autopiter/AutopiterStreamReader.h"

#include "model/ReferenceTime.h"
#include "suppliers/autopiter/AutopiterError.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <iterator>
#include <optional>

namespace {

// Child element name → its trimmed, non-empty text, for the item being read; a name seen twice keeps
// its last text. A short list searched in order instead of a hash: an item has about fifteen children,
// and their names repeat from item to item, so a cleared list keeps its name strings and reuses them
// (no allocation per child name).
class Values {
public:
    [[nodiscard]] const QString* find(QStringView name) const
    {
        for (qsizetype i = 0; i < m_count; ++i) {
            if (m_entries[i].first == name)
                return &m_entries[i].second;
        }
        return nullptr;
    }

    void set(QStringView name, QString text)
    {
        for (qsizetype i = 0; i < m_count; ++i) {
            if (m_entries[i].first == name) {
                m_entries[i].second = std::move(text);
                return;
            }
        }
        if (m_count == m_entries.size())
            m_entries.append({name.toString(), std::move(text)});
        else {
            auto& entry = m_entries[m_count];
            if (entry.first != name)
                entry.first = name.toString();
            entry.second = std::move(text);
        }
        ++m_count;
    }

    void clear() { m_count = 0; }

private:
    QList<std::pair<QString, QString>> m_entries;
    qsizetype m_count = 0;
};

// An optional sign and decimal digits, nothing else, within 64 bits. Stricter than QString::toLongLong,
// which would let surrounding spaces through.
std::optional<qint64> integerValue(const Values& values, const QString& element)
{
    const QString* found = values.find(element);
    if (!found)
        return std::nullopt;
    const QString& text = *found;
    qsizetype pos = (text.startsWith(u'+') || text.startsWith(u'-')) ? 1 : 0;
    if (pos == text.size())
        return std::nullopt;
    for (; pos < text.size(); ++pos) {
        if (text[pos] < u'0' || text[pos] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// POSIX notation only: a price written with a decimal comma is not a price we can trust, so it reads
// as absent rather than as its integer part.
std::optional<Decimal> decimalValue(const Values& values, const QString& element)
{
    const QString* found = values.find(element);
    return found ? Decimal::fromString(*found) : std::nullopt;
}

// Two ASCII digits at text[at], or -1.
int twoDigits(QStringView text, qsizetype at)
{
    const char16_t high = text[at].unicode();
    const char16_t low = text[at + 1].unicode();
    if (high < u'0' || high > u'9' || low < u'0' || low > u'9')
        return -1;
    return (high - u'0') * 10 + (low - u'0');
}

// The service writes local wall-clock times as "yyyy-MM-ddTHH:mm:ss" without a zone; they are taken in
// the device's time zone as it was when the answer arrived. Any other shape (fractional seconds, a zone
// suffix, a date alone) is absent, as is a date or time that does not exist. Read by hand:
// QDateTime::fromString with local time asks the C library for the zone on every value, which re-reads
// /etc/localtime when TZ is unset: 0.1 s of a search with 5,000 offers.
std::optional<double> dateValue(const Values& values, const QString& element, const QTimeZone& deviceZone)
{
    const QString* found = values.find(element);
    if (!found)
        return std::nullopt;
    const QStringView text = *found;
    static constexpr char16_t shape[] = u"0000-00-00T00:00:00";
    if (text.size() != qsizetype(std::size(shape)) - 1)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool digitExpected = shape[i] == u'0';
        const char16_t c = text[i].unicode();
        if (digitExpected ? (c < u'0' || c > u'9') : c != shape[i])
            return std::nullopt;
    }
    const int year = twoDigits(text, 0) * 100 + twoDigits(text, 2);
    const QDate date(year, twoDigits(text, 5), twoDigits(text, 8));
    const QTime time(twoDigits(text, 11), twoDigits(text, 14), twoDigits(text, 17));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime dateTime(date, time, deviceZone);
    if (!dateTime.isValid())
        return std::nullopt;
    return ReferenceTime::fromDateTime(dateTime);
}

QString textValue(const Values& values, const QString& element)
{
    const QString* found = values.find(element);
    return found ? *found : QString();
}

std::optional<QString> optionalTextValue(const Values& values, const QString& element)
{
    const QString* found = values.find(element);
    return found ? std::optional<QString>(*found) : std::nullopt;
}

std::optional<AutopiterCatalogItem> buildCatalogItem(const Values& values, const QTimeZone& /*deviceZone*/)
{
    const std::optional<qint64> articleID = integerValue(values, QStringLiteral("ArticleId"));
    if (!articleID)
        return std::nullopt;
    AutopiterCatalogItem item;
    item.articleID = *articleID;
    item.catalogName = textValue(values, QStringLiteral("CatalogName"));
    item.name = textValue(values, QStringLiteral("Name"));
    item.number = textValue(values, QStringLiteral("Number"));
    item.salesRating = integerValue(values, QStringLiteral("SalesRating"));
    return item;
}

std::optional<AutopiterPriceItem> buildPriceItem(const Values& values, const QTimeZone& deviceZone)
{
    const std::optional<QString> detailUID = optionalTextValue(values, QStringLiteral("DetailUid"));
    if (!detailUID)
        return std::nullopt;
    const std::optional<Decimal> salePrice = decimalValue(values, QStringLiteral("SalePrice"));
    if (!salePrice)
        return std::nullopt;
    AutopiterPriceItem item;
    item.detailUID = *detailUID;
    item.sellerID = integerValue(values, QStringLiteral("SellerId"));
    item.number = textValue(values, QStringLiteral("Number"));
    item.shortNumber = optionalTextValue(values, QStringLiteral("ShotNumber"));
    item.catalogName = textValue(values, QStringLiteral("CatalogName"));
    item.name = textValue(values, QStringLiteral("Name"));
    item.availableQuantity = integerValue(values, QStringLiteral("NumberOfAvailable"));
    item.minimumQuantity = integerValue(values, QStringLiteral("MinNumberOfSales"));
    item.salePrice = *salePrice;
    item.daysSupply = integerValue(values, QStringLiteral("NumberOfDaysSupply"));
    item.deliveryDate = dateValue(values, QStringLiteral("DeliveryDate"), deviceZone);
    item.region = optionalTextValue(values, QStringLiteral("Region"));
    item.successfulOrdersPercent = decimalValue(values, QStringLiteral("SuccessfulOrdersProcent"));
    item.currency = optionalTextValue(values, QStringLiteral("CurrencyName")).value_or(QStringLiteral("RUB"));
    return item;
}

// Collects the direct text children of every item element and builds one record when the item closes.
// Text outside an item is never collected, and a child that itself has children keeps only its
// innermost texts, because every element start clears the collected text.
template<typename Record> class ItemDelegate {
public:
    using Builder = std::optional<Record> (*)(const Values&, const QTimeZone& deviceZone);

    ItemDelegate(QString itemElement, Builder build)
        : m_itemElement(std::move(itemElement))
        , m_build(build)
        , m_deviceZone(QTimeZone::systemTimeZone())
    {}

    void didStartElement(QStringView name)
    {
        text.resize(0);
        if (name == m_itemElement) {
            insideItem = true;
            values.clear();
        }
    }

    void foundCharacters(QStringView characters)
    {
        if (insideItem)
            text += characters;
    }

    void didEndElement(QStringView name)
    {
        if (!insideItem)
            return;
        if (name == m_itemElement) {
            if (std::optional<Record> record = m_build(values, m_deviceZone))
                items.append(std::move(*record));
            insideItem = false;
            values.clear();
            text.resize(0);
            return;
        }
        const QStringView trimmed = QStringView(text).trimmed();
        if (!trimmed.isEmpty())
            values.set(name, trimmed.toString());
        text.resize(0); // keeps the buffer for the next child
    }

    QList<Record> items;
    Values values;
    QString text;
    bool insideItem = false;

private:
    QString m_itemElement;
    Builder m_build;
    QTimeZone m_deviceZone;
};

class CatalogDelegate : public ItemDelegate<AutopiterCatalogItem> {
public:
    CatalogDelegate()
        : ItemDelegate(QStringLiteral("SearchCatalogModel"), buildCatalogItem)
    {}
};

class PriceDelegate : public ItemDelegate<AutopiterPriceItem> {
public:
    PriceDelegate()
        : ItemDelegate(QStringLiteral("PriceSearchModel"), buildPriceItem)
    {}
};

template<typename Record>
QList<Record> parse(const QByteArray& utf8, ItemDelegate<Record>& delegate, const QString& fallbackError)
{
    QXmlStreamReader reader(utf8);
    // Names are matched as written; without namespace processing an undeclared prefix is no error either.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            delegate.didStartElement(reader.qualifiedName());
            break;
        case QXmlStreamReader::Characters:
            delegate.foundCharacters(reader.text());
            break;
        case QXmlStreamReader::EndElement:
            delegate.didEndElement(reader.qualifiedName());
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        QString description = reader.errorString();
        if (description.isEmpty())
            description = fallbackError;
        // The error adds its own final point; the reader's sentences and ours already end with one.
        if (description.endsWith(u'.'))
            description.chop(1);
        throw AutopiterError::invalidSOAPResponse(description);
    }
    return std::move(delegate.items);
}

} // namespace

namespace AutopiterStreamReader {

QList<AutopiterCatalogItem> parseCatalog(const QByteArray& utf8)
{
    CatalogDelegate delegate;
    return parse(utf8, delegate, QStringLiteral("Не удалось разобрать FindCatalog."));
}

QList<AutopiterPriceItem> parsePrices(const QByteArray& utf8)
{
    PriceDelegate delegate;
    return parse(utf8, delegate, QStringLiteral("Не удалось разобрать GetPriceId."));
}

} // namespace AutopiterStreamReader

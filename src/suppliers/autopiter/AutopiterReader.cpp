#include "suppliers/autopiter/AutopiterReader.h"

#include "model/ReferenceTime.h"
#include "suppliers/autopiter/AutopiterError.h"
#include "suppliers/autopiter/AutopiterStreamReader.h"

#include <QByteArrayView>
#include <QChar>
#include <QDateTime>
#include <QStringDecoder>
#include <QTimeZone>
#include <array>
#include <charconv>
#include <cstring>
#include <iterator>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::string_view;

// The fast reading gives up on the document; the stream parser reads it instead.
struct Declined {};

[[noreturn]] void decline()
{
    throw Declined{};
}

// ---- Characters: what the stream parser would refuse, and the references it would resolve ----

// Bytes that need a closer look in text and attribute values: the C0 controls XML forbids, "&" (a
// reference), "]" (a "]]>" the stream parser refuses in text), "<" (refused in an attribute value) and the
// lead byte of the characters isSpecialAt looks for.
constexpr std::array<bool, 256> notableBytes = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = c != '\t' && c != '\n' && c != '\r';
    table['&'] = table[']'] = table['<'] = table[0xEF] = true;
    return table;
}();

// Whether the character that starts at text[at], its lead byte being 0xEF, is one the stream parser may
// treat in its own way: U+FFFE and U+FFFF, which XML forbids; U+FEFF, which it drops from a text; and
// U+FDD0..U+FDEF, allowed in XML, but nothing of the service's needs them, so a document with them is
// simply left to it.
bool isSpecialAt(Bytes text, size_t at)
{
    if (at + 2 >= text.size())
        return false;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    const auto third = static_cast<unsigned char>(text[at + 2]);
    return (second == 0xBF && (third == 0xBE || third == 0xBF)) || (second == 0xBB && third == 0xBF) ||
           (second == 0xB7 && third >= 0x90 && third <= 0xAF);
}

bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD && !(c >= 0xFDD0 && c <= 0xFDEF)) || (c >= 0x10000 && c <= 0x10FFFF);
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The reference that starts with the "&" at text[at]: the five predefined entities and character
// references to characters XML allows. Appends what it stands for (when out is given) and returns its
// length; any other reference declines.
size_t reference(Bytes text, size_t at, std::string* out)
{
    const Bytes rest = text.substr(at + 1);
    static constexpr std::pair<Bytes, char> entities[] = {
        {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
    for (const auto& [entity, character] : entities) {
        if (rest.starts_with(entity)) {
            if (out)
                *out += character;
            return 1 + entity.size();
        }
    }
    if (!rest.starts_with('#'))
        decline();
    const bool hex = rest.size() > 1 && rest[1] == 'x';
    const size_t digitsAt = hex ? 2 : 1;
    const size_t semicolon = rest.find(';', digitsAt);
    // Seven decimal or six hexadecimal digits reach past U+10FFFF; longer ones are left to the stream
    // parser rather than read with care.
    if (semicolon == Bytes::npos || semicolon == digitsAt || semicolon - digitsAt > (hex ? 6 : 7))
        decline();
    const Bytes digits = rest.substr(digitsAt, semicolon - digitsAt);
    char32_t value = 0;
    for (const char d : digits) {
        int digit = -1;
        if (d >= '0' && d <= '9')
            digit = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
            digit = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
            digit = d - 'A' + 10;
        if (digit < 0)
            decline();
        value = value * (hex ? 16 : 10) + char32_t(digit);
    }
    if (!isXmlCharacter(value))
        decline();
    if (out)
        appendUtf8(*out, value);
    return 1 + semicolon + 1;
}

enum class Context { text, cdata, attribute };

// Checks one run of characters as the parser left it (line ends already normalized, references not
// resolved) and gives its text: the run itself when it holds no reference, else the run with its
// references resolved, in scratch.
Bytes checkedCharacters(Bytes run, Context context, std::string& scratch)
{
    size_t pos = 0;
    while (pos < run.size() && !notableBytes[static_cast<unsigned char>(run[pos])])
        ++pos;
    if (pos == run.size())
        return run;
    bool resolving = false;
    size_t copiedUpTo = 0;
    for (; pos < run.size(); ++pos) {
        const auto c = static_cast<unsigned char>(run[pos]);
        if (!notableBytes[c])
            continue;
        if (c == 0xEF) {
            if (isSpecialAt(run, pos))
                decline();
        } else if (c == ']') {
            if (context == Context::text && run.substr(pos).starts_with("]]>"))
                decline();
        } else if (c == '<') {
            if (context != Context::cdata)
                decline();
        } else if (c == '&') {
            if (context == Context::cdata)
                continue;
            if (context == Context::attribute) {
                pos += reference(run, pos, nullptr) - 1;
                continue;
            }
            if (!resolving) {
                scratch.clear();
                resolving = true;
            }
            scratch.append(run.substr(copiedUpTo, pos - copiedUpTo));
            pos += reference(run, pos, &scratch) - 1;
            copiedUpTo = pos + 1;
        } else {
            decline(); // a control character
        }
    }
    if (!resolving)
        return run;
    scratch.append(run.substr(copiedUpTo));
    return scratch;
}

// An element or attribute name the stream parser surely takes as one, read without namespaces: ASCII
// name characters with at most one inner colon. Others (non-ASCII names among them) are left to it.
Bytes checkedName(const char* name)
{
    const Bytes text(name);
    const auto isStart = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    const auto isPart = [&](char c) { return isStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; };
    bool partStart = true;
    bool colonSeen = false;
    for (const char c : text) {
        if (partStart) {
            if (!isStart(c))
                decline();
            partStart = false;
        } else if (c == ':') {
            if (colonSeen)
                decline();
            colonSeen = partStart = true;
        } else if (!isPart(c)) {
            decline();
        }
    }
    if (partStart)
        decline();
    return text;
}

// The attributes are read only to refuse what the stream parser refuses: a name twice, a "<" or a bad
// reference in a value. Namespace declarations are plain attributes to it, as namespaces are not processed.
void checkAttributes(const pugi::xml_node& element, std::string& scratch)
{
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        const Bytes name = checkedName(attribute.name());
        (void)checkedCharacters(attribute.value(), Context::attribute, scratch);
        for (pugi::xml_attribute other = attribute.next_attribute(); other; other = other.next_attribute()) {
            if (name == other.name())
                decline();
        }
    }
}

// The XML declaration, when the document has one: only the plain ones a SOAP service writes, in UTF-8,
// at the very start. Any other (another encoding, version or spelling) is left to the stream parser.
bool startsWithPlainDeclaration(Bytes document)
{
    Bytes rest = document;
    const auto take = [&rest](Bytes piece) {
        if (!rest.starts_with(piece))
            return false;
        rest.remove_prefix(piece.size());
        return true;
    };
    if (!take("<?xml version=\"1.0\""))
        return false;
    if (take(" encoding=\"")) {
        if (!take("utf-8\"") && !take("UTF-8\""))
            return false;
    }
    if (take(" standalone=\"")) {
        if (!take("yes\"") && !take("no\""))
            return false;
    }
    (void)take(" ");
    return take("?>");
}

// ---- Trimming as QString::trimmed does, on UTF-8 ----

char32_t codePointAt(Bytes text, size_t at, size_t* length)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t count = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    count = std::min(count, text.size() - at);
    char32_t value = count == 1 ? lead : lead & (0x7F >> count);
    for (size_t i = 1; i < count; ++i)
        value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    *length = count;
    return value;
}

bool isSpace(char32_t c)
{
    // QString::trimmed looks at UTF-16 units: a character beyond the BMP is never space.
    return c <= 0xFFFF && QChar::isSpace(c);
}

Bytes trimmed(Bytes text)
{
    while (!text.empty()) {
        size_t length = 0;
        if (!isSpace(codePointAt(text, 0, &length)))
            break;
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        size_t length = 0;
        if (!isSpace(codePointAt(text, start, &length)))
            break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

// ---- The item values and the conversions, as the stream reader has them, on UTF-8 ----

// Child element name → its trimmed, non-empty text, for the item being read; a name seen twice keeps
// its last text. A text that lies in the parsed document is kept as a view of it; one that had to be put
// together (references resolved, pieces joined) is copied, into storage the next item reuses.
class Values {
public:
    [[nodiscard]] std::optional<Bytes> find(Bytes name) const
    {
        for (size_t i = 0; i < m_count; ++i) {
            const Entry& entry = m_entries[i];
            if (entry.name == name)
                return entry.copied ? Bytes(entry.copy) : entry.text;
        }
        return std::nullopt;
    }

    void set(Bytes name, Bytes text, bool lasting)
    {
        size_t i = 0;
        while (i < m_count && m_entries[i].name != name)
            ++i;
        if (i == m_count) {
            if (m_count == m_entries.size())
                m_entries.emplace_back();
            ++m_count;
        }
        Entry& entry = m_entries[i];
        entry.name = name;
        entry.copied = !lasting;
        if (lasting)
            entry.text = text;
        else
            entry.copy.assign(text);
    }

    void clear() { m_count = 0; }

private:
    struct Entry {
        Bytes name;
        Bytes text;
        std::string copy;
        bool copied = false;
    };
    std::vector<Entry> m_entries;
    size_t m_count = 0;
};

QString toQString(Bytes text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<qint64> integerValue(const Values& values, Bytes element)
{
    const std::optional<Bytes> found = values.find(element);
    if (!found)
        return std::nullopt;
    Bytes text = *found;
    const bool plus = text.starts_with('+');
    const size_t digitsAt = (plus || text.starts_with('-')) ? 1 : 0;
    if (digitsAt == text.size())
        return std::nullopt;
    for (size_t pos = digitsAt; pos < text.size(); ++pos) {
        if (text[pos] < '0' || text[pos] > '9')
            return std::nullopt;
    }
    if (plus)
        text.remove_prefix(1);
    qint64 value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<Decimal> decimalValue(const Values& values, Bytes element)
{
    const std::optional<Bytes> found = values.find(element);
    if (!found)
        return std::nullopt;
    // A price is a few ASCII characters: widened on the stack rather than allocated.
    std::array<char16_t, 64> wide;
    if (found->size() <= wide.size()) {
        size_t i = 0;
        for (; i < found->size(); ++i) {
            const auto c = static_cast<unsigned char>((*found)[i]);
            if (c >= 0x80)
                break;
            wide[i] = c;
        }
        if (i == found->size())
            return Decimal::fromString(QStringView(wide.data(), qsizetype(i)));
    }
    return Decimal::fromString(toQString(*found));
}

int twoDigits(Bytes text, size_t at)
{
    const char high = text[at];
    const char low = text[at + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9')
        return -1;
    return (high - '0') * 10 + (low - '0');
}

// Local wall-clock time "yyyy-MM-ddTHH:mm:ss" in the device's zone, nothing else; see the stream reader.
std::optional<double> dateValue(const Values& values, Bytes element, const QTimeZone& deviceZone)
{
    const std::optional<Bytes> found = values.find(element);
    if (!found)
        return std::nullopt;
    const Bytes text = *found;
    static constexpr Bytes shape = "0000-00-00T00:00:00";
    if (text.size() != shape.size())
        return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (shape[i] == '0' ? (c < '0' || c > '9') : c != shape[i])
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

QString textValue(const Values& values, Bytes element)
{
    const std::optional<Bytes> found = values.find(element);
    return found ? toQString(*found) : QString();
}

std::optional<QString> optionalTextValue(const Values& values, Bytes element)
{
    const std::optional<Bytes> found = values.find(element);
    return found ? std::optional<QString>(toQString(*found)) : std::nullopt;
}

std::optional<AutopiterCatalogItem> buildCatalogItem(const Values& values, const QTimeZone& /*deviceZone*/)
{
    const std::optional<qint64> articleID = integerValue(values, "ArticleId");
    if (!articleID)
        return std::nullopt;
    AutopiterCatalogItem item;
    item.articleID = *articleID;
    item.catalogName = textValue(values, "CatalogName");
    item.name = textValue(values, "Name");
    item.number = textValue(values, "Number");
    item.salesRating = integerValue(values, "SalesRating");
    return item;
}

std::optional<AutopiterPriceItem> buildPriceItem(const Values& values, const QTimeZone& deviceZone)
{
    const std::optional<Bytes> detailUID = values.find("DetailUid");
    if (!detailUID)
        return std::nullopt;
    const std::optional<Decimal> salePrice = decimalValue(values, "SalePrice");
    if (!salePrice)
        return std::nullopt;
    AutopiterPriceItem item;
    item.detailUID = toQString(*detailUID);
    item.sellerID = integerValue(values, "SellerId");
    item.number = textValue(values, "Number");
    item.shortNumber = optionalTextValue(values, "ShotNumber");
    item.catalogName = textValue(values, "CatalogName");
    item.name = textValue(values, "Name");
    item.availableQuantity = integerValue(values, "NumberOfAvailable");
    item.minimumQuantity = integerValue(values, "MinNumberOfSales");
    item.salePrice = *salePrice;
    item.daysSupply = integerValue(values, "NumberOfDaysSupply");
    item.deliveryDate = dateValue(values, "DeliveryDate", deviceZone);
    item.region = optionalTextValue(values, "Region");
    item.successfulOrdersPercent = decimalValue(values, "SuccessfulOrdersProcent");
    if (const std::optional<Bytes> currency = values.find("CurrencyName"))
        item.currency = toQString(*currency);
    return item;
}

// ---- The same events the stream reader's delegate sees, from the parsed tree ----

// The characters collected since the last element start: a view of the document while they are one
// piece of it, a copy once pieces are joined or a piece was put together.
class CollectedText {
public:
    void clear()
    {
        m_any = false;
        m_copied = false;
    }

    void append(Bytes piece, bool lasting)
    {
        if (!m_any && lasting) {
            m_view = piece;
            m_any = true;
            return;
        }
        if (!m_copied) {
            m_copy.assign(m_any ? m_view : Bytes());
            m_copied = true;
        }
        m_copy.append(piece);
        m_any = true;
    }

    [[nodiscard]] Bytes text() const { return m_copied ? Bytes(m_copy) : m_any ? m_view : Bytes(); }
    [[nodiscard]] bool lasting() const { return !m_copied; }

private:
    Bytes m_view;
    std::string m_copy;
    bool m_any = false;
    bool m_copied = false;
};

template<typename Record> class ItemReader {
public:
    using Builder = std::optional<Record> (*)(const Values&, const QTimeZone& deviceZone);

    ItemReader(Bytes itemElement, Builder build)
        : m_itemElement(itemElement)
        , m_build(build)
        , m_deviceZone(QTimeZone::systemTimeZone())
    {}

    void start(Bytes name)
    {
        m_text.clear();
        if (name == m_itemElement) {
            m_insideItem = true;
            m_values.clear();
        }
    }

    void characters(Bytes piece, bool lasting)
    {
        if (m_insideItem)
            m_text.append(piece, lasting);
    }

    void end(Bytes name)
    {
        if (!m_insideItem)
            return;
        if (name == m_itemElement) {
            if (std::optional<Record> record = m_build(m_values, m_deviceZone))
                m_items.append(std::move(*record));
            m_insideItem = false;
            m_values.clear();
            m_text.clear();
            return;
        }
        const Bytes text = trimmed(m_text.text());
        if (!text.empty())
            m_values.set(name, text, m_text.lasting());
        m_text.clear();
    }

    // Walks the tree in document order, without recursion (nesting depth is the document's to choose).
    void read(const pugi::xml_document& document)
    {
        pugi::xml_node root;
        bool declarationAllowed = true;
        for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
            const pugi::xml_node_type type = node.type();
            if (type == pugi::node_declaration && declarationAllowed) {
                declarationAllowed = false;
                continue;
            }
            // Text, a second root, a comment, a processing instruction, a DOCTYPE: the stream parser's.
            if (type != pugi::node_element || root)
                decline();
            root = node;
            declarationAllowed = false;
        }
        if (!root)
            decline();

        pugi::xml_node node = root;
        for (;;) {
            switch (node.type()) {
            case pugi::node_element: {
                const Bytes name = checkedName(node.name());
                start(name);
                checkAttributes(node, m_scratch);
                // The text right after the start tag is kept in the element itself.
                if (const char* embedded = node.value(); *embedded)
                    collect(checkedCharacters(embedded, Context::text, m_scratch), embedded);
                if (pugi::xml_node child = node.first_child()) {
                    // Two CDATA sections in a row may have had white space between them, which the parser
                    // does not keep: the joined text would differ.
                    if (hasAdjacentCdata(node))
                        decline();
                    node = child;
                    continue;
                }
                end(name);
                break;
            }
            case pugi::node_pcdata:
                collect(checkedCharacters(node.value(), Context::text, m_scratch), node.value());
                break;
            case pugi::node_cdata:
                collect(checkedCharacters(node.value(), Context::cdata, m_scratch), node.value());
                break;
            default:
                decline();
            }
            while (!node.next_sibling()) {
                node = node.parent();
                if (node == root.parent())
                    return;
                end(Bytes(node.name()));
            }
            node = node.next_sibling();
        }
    }

    QList<Record> takeItems() { return std::move(m_items); }

private:
    // A run of characters is lasting when it is the document's own bytes, not the scratch.
    void collect(Bytes text, const char* run) { characters(text, text.data() == run); }

    static bool hasAdjacentCdata(const pugi::xml_node& element)
    {
        bool previousCdata = false;
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            const bool cdata = child.type() == pugi::node_cdata;
            if (cdata && previousCdata)
                return true;
            previousCdata = cdata;
        }
        return false;
    }

    Bytes m_itemElement;
    Builder m_build;
    QTimeZone m_deviceZone;
    QList<Record> m_items;
    Values m_values;
    CollectedText m_text;
    std::string m_scratch;
    bool m_insideItem = false;
};

constexpr unsigned parseOptions = pugi::parse_cdata | pugi::parse_eol | pugi::parse_pi |
                                  pugi::parse_comments | pugi::parse_declaration | pugi::parse_doctype |
                                  pugi::parse_fragment | pugi::parse_embed_pcdata;

template<typename Record>
std::optional<QList<Record>> quickRead(const QByteArray& utf8, Bytes itemElement,
                                       typename ItemReader<Record>::Builder build)
{
    const Bytes document(utf8.constData(), size_t(utf8.size()));
    // pugixml takes a NUL byte for the end of whatever it is reading; XML allows none anywhere.
    if (document.starts_with("\xEF\xBB\xBF") || std::memchr(document.data(), 0, document.size()))
        return std::nullopt;
    if (document.starts_with("<?") && !startsWithPlainDeclaration(document))
        return std::nullopt;
    pugi::xml_document tree;
    if (tree.load_buffer(document.data(), document.size(), parseOptions, pugi::encoding_utf8).status !=
        pugi::status_ok)
        return std::nullopt;
    if (tree.first_child().type() == pugi::node_declaration && !startsWithPlainDeclaration(document))
        return std::nullopt;
    ItemReader<Record> reader(itemElement, build);
    try {
        reader.read(tree);
    } catch (const Declined&) {
        return std::nullopt;
    }
    return reader.takeItems();
}

std::optional<QList<AutopiterCatalogItem>> quickCatalogOfValid(const QByteArray& utf8)
{
    return quickRead<AutopiterCatalogItem>(utf8, "SearchCatalogModel", buildCatalogItem);
}

std::optional<QList<AutopiterPriceItem>> quickPricesOfValid(const QByteArray& utf8)
{
    return quickRead<AutopiterPriceItem>(utf8, "PriceSearchModel", buildPriceItem);
}

// Strict: text that is not UTF-8 is no answer of the service, never a text with replacement characters.
QString decodedAnswer(const QByteArray& answer, const QString& action)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(answer);
    if (decoder.hasError())
        throw AutopiterError::invalidSOAPResponse(action);
    return text;
}

template<typename Record>
QList<Record> readAnswer(const QByteArray& answer, const QString& action,
                         std::optional<QList<Record>> (*quick)(const QByteArray&),
                         QList<Record> (*stream)(const QByteArray&))
{
    if (QByteArrayView(answer).isValidUtf8()) {
        if (std::optional<QList<Record>> items = quick(answer))
            return std::move(*items);
    }
    // The stream parser is given the answer as it always was: decoded strictly, then as UTF-8 again.
    return stream(decodedAnswer(answer, action).toUtf8());
}

} // namespace

namespace AutopiterReader {

QList<AutopiterCatalogItem> readCatalog(const QByteArray& answer)
{
    return readAnswer<AutopiterCatalogItem>(answer, QStringLiteral("FindCatalog"), quickCatalogOfValid,
                                            AutopiterStreamReader::parseCatalog);
}

QList<AutopiterPriceItem> readPrices(const QByteArray& answer)
{
    return readAnswer<AutopiterPriceItem>(answer, QStringLiteral("GetPriceId"), quickPricesOfValid,
                                          AutopiterStreamReader::parsePrices);
}

QList<AutopiterCatalogItem> parseCatalog(const QString& xml)
{
    const QByteArray utf8 = xml.toUtf8();
    if (std::optional<QList<AutopiterCatalogItem>> items = quickCatalog(utf8))
        return std::move(*items);
    return AutopiterStreamReader::parseCatalog(utf8);
}

QList<AutopiterPriceItem> parsePrices(const QString& xml)
{
    const QByteArray utf8 = xml.toUtf8();
    if (std::optional<QList<AutopiterPriceItem>> items = quickPrices(utf8))
        return std::move(*items);
    return AutopiterStreamReader::parsePrices(utf8);
}

std::optional<QList<AutopiterCatalogItem>> quickCatalog(const QByteArray& utf8)
{
    if (!QByteArrayView(utf8).isValidUtf8())
        return std::nullopt;
    return quickCatalogOfValid(utf8);
}

std::optional<QList<AutopiterPriceItem>> quickPrices(const QByteArray& utf8)
{
    if (!QByteArrayView(utf8).isValidUtf8())
        return std::nullopt;
    return quickPricesOfValid(utf8);
}

} // namespace AutopiterReader

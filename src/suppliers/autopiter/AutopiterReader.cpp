#include "suppliers/autopiter/AutopiterReader.h"

#include "model/ReferenceTime.h"
#include "suppliers/autopiter/AutopiterError.h"

#include <QByteArrayView>
#include <QChar>
#include <QDateTime>
#include <QTimeZone>
#include <array>
#include <charconv>
#include <iterator>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::string_view;

// A document that is not well-formed XML, or not one a SOAP service may send: the whole answer fails.
// The reasons are worded as parser errors, and as Qt's XML parser words them where it has the same
// one, so that a truncated or garbled answer reads to the user as it always did.
[[noreturn]] void refuse(const QString& reason)
{
    throw AutopiterError::invalidSOAPResponse(reason);
}

[[noreturn]] void refuse(const char* reason)
{
    refuse(QString::fromLatin1(reason));
}

const char* const prematureEnd = "Premature end of document";
const char* const extraContent = "Extra content at end of document";

// ---- Characters ----

// The bytes that start something XML forbids anywhere in a document: the C0 controls but tab, line feed
// and carriage return (NUL among them, which pugixml would take for the end of its input), and 0xEF, the
// lead byte of the noncharacters U+FFFE and U+FFFF.
constexpr std::array<bool, 256> suspectBytes = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = c != '\t' && c != '\n' && c != '\r';
    table[0xEF] = true;
    return table;
}();

// The document is valid UTF-8 already; this finds the characters of it that XML does not allow.
void refuseForbiddenCharacters(Bytes document)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(document.data());
    const size_t size = document.size();
    for (size_t at = 0; at < size; ++at) {
        if (!suspectBytes[bytes[at]])
            continue;
        if (bytes[at] != 0xEF || (at + 2 < size && bytes[at + 1] == 0xBF && bytes[at + 2] >= 0xBE))
            refuse("Invalid XML character");
    }
}

bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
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

// ---- Names ----

// XML 1.0's name characters. Namespaces are not processed, so a colon is a name character like any other.
bool isNameStart(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameCharacter(char32_t c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// pugixml takes any non-ASCII byte for a name character; XML is stricter there.
Bytes checkedName(const char* name)
{
    const Bytes text(name);
    bool first = true;
    for (size_t at = 0; at < text.size();) {
        size_t length = 1;
        const auto byte = static_cast<unsigned char>(text[at]);
        const char32_t c = byte < 0x80 ? byte : codePointAt(text, at, &length);
        if (!(first ? isNameStart(c) : isNameCharacter(c)))
            refuse("Invalid XML name");
        first = false;
        at += length;
    }
    if (first)
        refuse("Invalid XML name");
    return text;
}

// ---- References and character data ----

// The reference that starts with the "&" at text[at]: one of the five predefined entities or a character
// reference to a character XML allows. Appends what it stands for (when out is given) and returns its
// length. Any other entity is undeclared, as a SOAP message has no DOCTYPE to declare one.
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
    const size_t semicolon = rest.find(';');
    if (!rest.starts_with('#')) {
        const Bytes name = rest.substr(0, semicolon);
        if (semicolon == Bytes::npos || name.empty() || name.find_first_of(" \t\n\r&<") != Bytes::npos)
            refuse("Invalid entity reference");
        refuse(QStringLiteral("Entity '%1' not declared")
                   .arg(QString::fromUtf8(name.data(), qsizetype(name.size()))));
    }
    const bool hex = rest.size() > 1 && rest[1] == 'x';
    const size_t digitsAt = hex ? 2 : 1;
    if (semicolon == Bytes::npos || semicolon == digitsAt)
        refuse("Invalid character reference");
    char32_t value = 0;
    for (const char d : rest.substr(digitsAt, semicolon - digitsAt)) {
        int digit = -1;
        if (d >= '0' && d <= '9')
            digit = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
            digit = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
            digit = d - 'A' + 10;
        if (digit < 0)
            refuse("Invalid character reference");
        value = value * (hex ? 16 : 10) + char32_t(digit);
        // Leading zeros are allowed, so the length says nothing; the value stops growing past Unicode.
        if (value > 0x10FFFF)
            refuse("Invalid character reference");
    }
    if (!isXmlCharacter(value))
        refuse("Invalid character reference");
    if (out)
        appendUtf8(*out, value);
    return 1 + semicolon + 1;
}

// Bytes that need a closer look in text and attribute values: "&" (a reference), "]" (a "]]>", not allowed
// in text) and "<" (not allowed in an attribute value, and never left in text by pugixml).
constexpr std::array<bool, 256> notableBytes = [] {
    std::array<bool, 256> table{};
    table['&'] = table[']'] = table['<'] = true;
    return table;
}();

enum class Context { text, attribute };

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
        const char c = run[pos];
        if (c == ']') {
            if (context == Context::text && run.substr(pos).starts_with("]]>"))
                refuse("Sequence ']]>' not allowed in content");
        } else if (c == '<') {
            refuse("Unexpected '<'");
        } else if (c == '&') {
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
        }
    }
    if (!resolving)
        return run;
    scratch.append(run.substr(copiedUpTo));
    return scratch;
}

// The attributes are read only to refuse what is not well-formed: a name twice, a "<" or a bad reference
// in a value. Namespace declarations are plain attributes here, as namespaces are not processed.
void checkAttributes(const pugi::xml_node& element, std::string& scratch)
{
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        const Bytes name = checkedName(attribute.name());
        (void)checkedCharacters(attribute.value(), Context::attribute, scratch);
        for (pugi::xml_attribute other = attribute.next_attribute(); other; other = other.next_attribute()) {
            if (name == other.name())
                refuse(QStringLiteral("Attribute '%1' redefined").arg(QString::fromUtf8(attribute.name())));
        }
    }
}

void checkComment(const pugi::xml_node& comment)
{
    const Bytes text(comment.value());
    if (text.find("--") != Bytes::npos || text.ends_with('-'))
        refuse("Invalid comment");
}

void checkProcessingInstruction(const pugi::xml_node& instruction)
{
    const Bytes target = checkedName(instruction.name());
    // "xml" in any case is reserved for the declaration at the very start.
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
        (target[2] | 0x20) == 'l')
        refuse("XML declaration not at start of document");
}

// The declaration, which pugixml reads as an element with attributes: version 1.0, then optionally the
// encoding, which must be UTF-8 as the answer is read as UTF-8 whatever it says, then optionally
// standalone.
void checkDeclaration(const pugi::xml_node& declaration)
{
    pugi::xml_attribute attribute = declaration.first_attribute();
    if (Bytes(attribute.name()) != "version")
        refuse("Invalid XML declaration");
    if (Bytes(attribute.value()) != "1.0")
        refuse("Unsupported XML version");
    attribute = attribute.next_attribute();
    if (attribute && Bytes(attribute.name()) == "encoding") {
        const QString encoding = QString::fromUtf8(attribute.value());
        if (encoding.compare(u"UTF-8", Qt::CaseInsensitive) != 0)
            refuse(QStringLiteral("Encoding %1 is unsupported").arg(encoding));
        attribute = attribute.next_attribute();
    }
    if (attribute && Bytes(attribute.name()) == "standalone") {
        const Bytes value(attribute.value());
        if (value != "yes" && value != "no")
            refuse("Standalone accepts only yes or no");
        attribute = attribute.next_attribute();
    }
    if (attribute)
        refuse("Invalid XML declaration");
}

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isBlank(Bytes text)
{
    for (const char c : text) {
        if (!isXmlSpace(c))
            return false;
    }
    return true;
}

// ---- Trimming as QString::trimmed does, on UTF-8 ----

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

// ---- The item values and their conversions ----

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

// An optional sign and decimal digits, nothing else, within 64 bits. Stricter than QString::toLongLong,
// which would let surrounding spaces through.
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

// POSIX notation only: a price written with a decimal comma is not a price we can trust, so it reads
// as absent rather than as its integer part.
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

// The service writes local wall-clock times as "yyyy-MM-ddTHH:mm:ss" without a zone; they are taken in
// the device's time zone as it was when the answer arrived. Any other shape (fractional seconds, a zone
// suffix, a date alone) is absent, as is a date or time that does not exist. Read by hand:
// QDateTime::fromString with local time asks the C library for the zone on every value, which re-reads
// /etc/localtime when TZ is unset: 0.1 s of a search with 5,000 offers.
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

// ---- The items, from the parsed tree ----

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

// Collects the direct text children of every item element and builds one record when the item closes.
// Text outside an item is never collected, and a child that itself has children keeps only its
// innermost texts, because every element start clears the collected text. Comments and processing
// instructions are skipped, so the text on either side of one is joined.
template<typename Record> class ItemReader {
public:
    using Builder = std::optional<Record> (*)(const Values&, const QTimeZone& deviceZone);

    ItemReader(Bytes itemElement, Builder build, bool spaceKept)
        : m_itemElement(itemElement)
        , m_build(build)
        , m_deviceZone(QTimeZone::systemTimeZone())
        , m_spaceKept(spaceKept)
    {}

    // Checks what lies outside the root, which holds no items, and gives the root.
    static pugi::xml_node checkedRoot(const pugi::xml_document& document, bool declared)
    {
        pugi::xml_node root;
        for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
            switch (node.type()) {
            case pugi::node_element:
                if (root)
                    refuse(extraContent);
                root = node;
                break;
            case pugi::node_declaration:
                if (node != document.first_child() || !declared)
                    refuse("XML declaration not at start of document");
                checkDeclaration(node);
                break;
            case pugi::node_comment:
                checkComment(node);
                break;
            case pugi::node_pi:
                checkProcessingInstruction(node);
                break;
            case pugi::node_pcdata:
                if (isBlank(node.value()))
                    break;
                [[fallthrough]];
            case pugi::node_cdata:
                refuse(root ? extraContent : "Start tag expected");
            case pugi::node_doctype:
                // SOAP forbids a document type declaration; the entities one may declare would go unread.
                refuse("A SOAP message has no DOCTYPE");
            default:
                refuse("Unexpected content");
            }
        }
        if (!root)
            refuse(prematureEnd);
        return root;
    }

    // Walks the tree in document order, without recursion (nesting depth is the document's to choose).
    void read(pugi::xml_node root)
    {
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
                collect(node.value(), node.value());
                break;
            case pugi::node_comment:
                checkComment(node);
                break;
            case pugi::node_pi:
                checkProcessingInstruction(node);
                break;
            default:
                // A declaration or DOCTYPE inside the root; pugixml refuses both there already.
                refuse("Unexpected content");
            }
            if (m_spaceMayBeLost)
                return;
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

    // Whether an item's text had two runs of characters with no element between them, where white space
    // the parser dropped may have separated them; the reading then stopped.
    [[nodiscard]] bool spaceMayBeLost() const { return m_spaceMayBeLost; }

private:
    void start(Bytes name)
    {
        m_text.clear();
        m_charactersSinceElement = false;
        if (name == m_itemElement) {
            m_insideItem = true;
            m_values.clear();
        }
    }

    void characters(Bytes piece, bool lasting)
    {
        if (!m_insideItem)
            return;
        if (m_charactersSinceElement && !m_spaceKept)
            m_spaceMayBeLost = true;
        m_charactersSinceElement = true;
        m_text.append(piece, lasting);
    }

    void end(Bytes name)
    {
        m_charactersSinceElement = false;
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

    // A run of characters is lasting when it is the document's own bytes, not the scratch.
    void collect(Bytes text, const char* run) { characters(text, text.data() == run); }

    Bytes m_itemElement;
    Builder m_build;
    QTimeZone m_deviceZone;
    QList<Record> m_items;
    Values m_values;
    CollectedText m_text;
    std::string m_scratch;
    bool m_insideItem = false;
    bool m_spaceKept;
    bool m_charactersSinceElement = false;
    bool m_spaceMayBeLost = false;
};

// References are left as they are (resolved while reading, where the undeclared ones are refused), and so
// is everything XML allows outside the root, to be checked.
constexpr unsigned parseOptions = pugi::parse_cdata | pugi::parse_eol | pugi::parse_pi |
                                  pugi::parse_comments | pugi::parse_declaration | pugi::parse_doctype |
                                  pugi::parse_fragment | pugi::parse_embed_pcdata;

void refuseUnparsed(Bytes document, const pugi::xml_parse_result& result)
{
    size_t end = document.size();
    while (end > 0 && isXmlSpace(document[end - 1]))
        --end;
    // pugixml stops at the last byte of a document cut short, whatever it was reading there.
    if (size_t(result.offset) + 1 >= end)
        refuse(prematureEnd);
    if (result.status == pugi::status_end_element_mismatch)
        refuse("Opening and ending tag mismatch");
    refuse(result.description());
}

// The items, or nothing when white space the parse dropped may have belonged to an item's text.
template<typename Record>
std::optional<QList<Record>> readTree(Bytes document, bool declared, bool keepSpace, Bytes itemElement,
                                      typename ItemReader<Record>::Builder build)
{
    pugi::xml_document tree;
    const pugi::xml_parse_result result = tree.load_buffer(
        document.data(), document.size(), keepSpace ? parseOptions | pugi::parse_ws_pcdata : parseOptions,
        pugi::encoding_utf8);
    if (!result)
        refuseUnparsed(document, result);
    ItemReader<Record> reader(itemElement, build, keepSpace);
    reader.read(ItemReader<Record>::checkedRoot(tree, declared));
    if (reader.spaceMayBeLost())
        return std::nullopt;
    return reader.takeItems();
}

template<typename Record>
QList<Record> readDocument(Bytes document, Bytes itemElement, typename ItemReader<Record>::Builder build)
{
    if (document.starts_with("\xEF\xBB\xBF"))
        document.remove_prefix(3);
    refuseForbiddenCharacters(document);
    const bool declared = document.size() > 5 && document.starts_with("<?xml") && isXmlSpace(document[5]);
    // White space between nodes is dropped at first, as an envelope has plenty of it and none of it counts;
    // only an item whose text it might have been part of has the document parsed again, keeping it.
    std::optional<QList<Record>> items = readTree<Record>(document, declared, false, itemElement, build);
    if (!items)
        items = readTree<Record>(document, declared, true, itemElement, build);
    return std::move(*items);
}

QList<AutopiterCatalogItem> catalogOf(const QByteArray& utf8)
{
    return readDocument<AutopiterCatalogItem>(Bytes(utf8.constData(), size_t(utf8.size())),
                                              "SearchCatalogModel", buildCatalogItem);
}

QList<AutopiterPriceItem> pricesOf(const QByteArray& utf8)
{
    return readDocument<AutopiterPriceItem>(Bytes(utf8.constData(), size_t(utf8.size())), "PriceSearchModel",
                                            buildPriceItem);
}

} // namespace

namespace AutopiterReader {

// Strict: text that is not UTF-8 is no answer of the service, never a text with replacement characters.
QList<AutopiterCatalogItem> readCatalog(const QByteArray& answer)
{
    if (!QByteArrayView(answer).isValidUtf8())
        throw AutopiterError::invalidSOAPResponse(QStringLiteral("FindCatalog"));
    return catalogOf(answer);
}

QList<AutopiterPriceItem> readPrices(const QByteArray& answer)
{
    if (!QByteArrayView(answer).isValidUtf8())
        throw AutopiterError::invalidSOAPResponse(QStringLiteral("GetPriceId"));
    return pricesOf(answer);
}

QList<AutopiterCatalogItem> parseCatalog(const QString& xml)
{
    return catalogOf(xml.toUtf8());
}

QList<AutopiterPriceItem> parsePrices(const QString& xml)
{
    return pricesOf(xml.toUtf8());
}

} // namespace AutopiterReader

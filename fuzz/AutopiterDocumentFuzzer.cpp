#include "FuzzSupport.h"
#include "suppliers/autopiter/AutopiterError.h"
#include "suppliers/autopiter/AutopiterReader.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <pugixml.hpp>
#include <sstream>

// Any answer reads as records or fails as a whole with invalidSOAPResponse and a reason; whether it is
// well-formed does not depend on the items sought, so the catalog and the price reading fail alike. What
// reads, reads the same written otherwise: with a byte-order mark, and laid out afresh by pugixml (texts,
// CDATA, comments and processing instructions kept as they were, attributes dropped).

namespace {

template<typename Record> struct Outcome {
    QList<Record> items;
    std::optional<QString> error;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

template<typename Record>
Outcome<Record> outcomeOf(QList<Record> (*read)(const QByteArray&), const QByteArray& answer)
{
    try {
        return {read(answer), std::nullopt};
    } catch (const AutopiterError& error) {
        Fuzz::require(error.kind() == AutopiterError::Kind::invalidSOAPResponse,
                      "a reading fails as a SOAP error");
        Fuzz::require(!error.soapText().isEmpty(), "a reading failure says why");
        return {{}, error.description()};
    }
}

// The document parsed leniently and written again without touching its texts; nothing when pugixml
// itself cannot parse it.
std::optional<QByteArray> laidOutAfresh(const QByteArray& answer)
{
    constexpr unsigned options = pugi::parse_cdata | pugi::parse_pi | pugi::parse_comments |
                                 pugi::parse_declaration | pugi::parse_ws_pcdata | pugi::parse_fragment;
    pugi::xml_document document;
    if (!document.load_buffer(answer.constData(), size_t(answer.size()), options, pugi::encoding_utf8))
        return std::nullopt;
    // Attribute values are left unescaped below, so a quote in one would end it early.
    for (pugi::xml_node node = document.first_child(); node;) {
        if (node.type() == pugi::node_element) {
            while (node.first_attribute())
                node.remove_attribute(node.first_attribute());
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling())
            node = node.parent();
        if (node)
            node = node.next_sibling();
    }
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_escapes | pugi::format_no_declaration,
                  pugi::encoding_utf8);
    // The declaration node, when there is one, is written as it is; format_no_declaration only keeps
    // pugixml from adding one.
    const std::string text = out.str();
    return QByteArray(text.data(), qsizetype(text.size()));
}

template<typename Record>
Outcome<Record> check(const QByteArray& answer, QList<Record> (*read)(const QByteArray&))
{
    const Outcome<Record> outcome = outcomeOf(read, answer);
    if (outcome.error)
        return outcome;
    // A second mark would be a character before the root.
    if (!answer.startsWith("\xEF\xBB\xBF"))
        Fuzz::require(outcomeOf(read, "\xEF\xBB\xBF" + answer) == outcome,
                      "a byte-order mark changes nothing");
    if (const std::optional<QByteArray> rewritten = laidOutAfresh(answer))
        Fuzz::require(outcomeOf(read, *rewritten) == outcome, "the document laid out afresh reads the same");
    return outcome;
}

} // namespace

// Dates are read in the process's zone; a fixed one keeps a run repeatable.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("TZ", "Asia/Yekaterinburg", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray answer = Fuzz::bytes(data, size);
    const auto catalog = check<AutopiterCatalogItem>(answer, AutopiterReader::readCatalog);
    const auto prices = check<AutopiterPriceItem>(answer, AutopiterReader::readPrices);
    Fuzz::require(catalog.error.has_value() == prices.error.has_value(),
                  "well-formed for one reading, for both");
    if (catalog.error) {
        const QString cause = catalog.error->section(u':', 1);
        Fuzz::require(prices.error->section(u':', 1) == cause ||
                          QByteArrayView(answer).isValidUtf8() == false,
                      "both readings fail for the same reason");
    }
    for (const AutopiterPriceItem& item : prices.items)
        Fuzz::require(!item.detailUID.isEmpty() && !item.currency.isEmpty(),
                      "a price item has its uid and currency");
    return 0;
}

/*
 * Orders offers by first turning them into a table of unsigned 64-bit keys, one per row and rule,
 * so that sorting compares integers only. append() can store final keys for numbers, but texts get
 * provisional numbers, since ranking needs all of them. finish() then puts ranks in their place
 * and inverts descending columns, so with any rule set it must run once, after the last append()
 * and before less() or sort(). sortOrderByRules() runs that sequence and sortedByRules() applies
 * its result. The other functions edit the rule list and translate columns to identifiers and
 * header titles.
 */
#include "ui/KVSortRule.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <numeric>

namespace {

constexpr quint64 signBit = quint64(1) << 63;

// Maps numbers to unsigned keys in the same order, so that every column compares the same cheap way.
quint64 orderedKey(qint64 value)
{
    // Flipping the sign bit puts negatives below the rest: -1 becomes 0x7fff...ff and 0 becomes
    // 0x8000...00.
    return quint64(value) ^ signBit;
}

quint64 orderedKey(double value)
{
    if (value == 0)
        value = 0.0; // -0.0 sorts with 0.0
    // Bits of positive doubles already ascend with the value, so setting the sign bit just lifts
    // them above the negatives. Negative bits ascend with the magnitude, so they are complemented:
    // -1.0 (0xbff0...) becomes 0x400f...ff, above -2.0 at 0x3fff...ff.
    const auto bits = std::bit_cast<quint64>(value);
    return (bits & signBit) != 0 ? ~bits : bits | signBit;
}

QCollator makeCollator(const QLocale& locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Made once and again only when the application's locale changes: collators are costly to set up.
const QCollator& currentCollator()
{
    static QLocale locale;
    static QCollator collator = makeCollator(locale);
    // A default-constructed QLocale is the application's default at this moment, so a change since
    // the last call shows here.
    if (const QLocale current; current != locale) {
        locale = current;
        collator = makeCollator(current);
    }
    return collator;
}

// Null marks a numeric column. finish() relies on this to tell text numbers from ready keys, so it
// must agree with the cases in append().
QString PartOffer::*textField(KVSortColumn column)
{
    switch (column) {
    case KVSortColumn::manufacturer:
        return &PartOffer::manufacturer;
    case KVSortColumn::article:
        return &PartOffer::article;
    default:
        return nullptr;
    }
}

} // namespace

QString sortColumnIdentifier(KVSortColumn column)
{
    switch (column) {
    case KVSortColumn::manufacturer:
        return QStringLiteral("manufacturer");
    case KVSortColumn::article:
        return QStringLiteral("article");
    case KVSortColumn::price:
        return QStringLiteral("price");
    case KVSortColumn::delivery:
        return QStringLiteral("delivery");
    case KVSortColumn::risk:
        return QStringLiteral("risk");
    }
    return {};
}

std::optional<KVSortColumn> sortColumnForIdentifier(QStringView identifier)
{
    // Going through sortColumnIdentifier() keeps both directions on one spelling; a column left
    // out of this list would not be found.
    for (const KVSortColumn column : {KVSortColumn::manufacturer, KVSortColumn::article, KVSortColumn::price,
                                      KVSortColumn::delivery, KVSortColumn::risk}) {
        if (identifier == sortColumnIdentifier(column))
            return column;
    }
    return std::nullopt;
}

std::optional<KVSortColumn> sortColumnForTitle(QStringView title)
{
    if (title == u"Производитель")
        return KVSortColumn::manufacturer;
    if (title == u"Артикул")
        return KVSortColumn::article;
    if (title == u"Цена")
        return KVSortColumn::price;
    if (title == u"Срок" || title == u"Доставка")
        return KVSortColumn::delivery;
    if (title == u"Риск")
        return KVSortColumn::risk;
    return std::nullopt;
}

void toggleSortRule(QList<KVSortRule>& rules, KVSortColumn column)
{
    // Flipping in place keeps the priority: taps on price, delivery and price again leave price
    // first, now descending, and delivery second.
    const auto found = std::find_if(rules.begin(), rules.end(),
                                    [column](const KVSortRule& rule) { return rule.column == column; });
    if (found != rules.end())
        found->ascending = !found->ascending;
    else
        rules.append(KVSortRule{column, true});
}

void resetSortRules(QList<KVSortRule>& rules)
{
    rules.clear();
}

QString sortHeaderTitle(const QString& title, const QList<KVSortRule>& rules)
{
    const std::optional<KVSortColumn> column = sortColumnForTitle(title);
    if (!column)
        return title;
    // With rules for price and then delivery, both ascending, "Срок" becomes "Срок 2↑".
    for (qsizetype rank = 0; rank < rules.size(); ++rank) {
        if (rules[rank].column == *column)
            return title + u' ' + QString::number(rank + 1) + (rules[rank].ascending ? u'↑' : u'↓');
    }
    return title;
}

// The distinct texts of a column, numbered as they are met and then ranked in collation order; texts
// that collate equal share a rank. Rows repeat few texts, so the collator sees only the distinct ones.
class RuleKeys::TextRanks {
public:
    quint32 numberOf(const QString& text)
    {
        // The lookup is exact, so "ATE" and "ate" get separate numbers here and only ranks()
        // brings them together. Numbers are also indexes into m_texts.
        auto found = m_numbers.constFind(text);
        if (found == m_numbers.cend()) {
            found = m_numbers.insert(text, quint32(m_texts.size()));
            m_texts.append(text);
        }
        return *found;
    }

    // The rank of each number.
    [[nodiscard]] std::vector<quint64> ranks() const
    {
        const QCollator& collator = currentCollator();
        std::vector<quint32> order(std::size_t(m_texts.size()));
        std::iota(order.begin(), order.end(), 0U);
        std::sort(order.begin(), order.end(),
                  [&](quint32 a, quint32 b) { return collator.compare(m_texts[a], m_texts[b]) < 0; });
        std::vector<quint64> rankOf(order.size());
        quint64 rank = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            // The rank grows only where the collator sees a difference. "Bosch", "ATE", "bosch"
            // numbered 0, 1, 2 give ranks 1, 0, 1; distinct ranks for the two spellings would keep
            // later rules from deciding between them.
            if (i > 0 && collator.compare(m_texts[order[i - 1]], m_texts[order[i]]) != 0)
                ++rank;
            rankOf[order[i]] = rank;
        }
        return rankOf;
    }

private:
    QHash<QString, quint32> m_numbers;
    QList<QString> m_texts;
};

// Numeric rules get a TextRanks too, left empty, so that one index serves rules, texts and the
// keys of a row.
RuleKeys::RuleKeys(const QList<KVSortRule>& rules)
    : m_rules(rules)
    , m_width(std::size_t(rules.size()))
    , m_texts(std::make_unique<TextRanks[]>(m_width))
{}

// Defined here because destroying m_texts needs the complete TextRanks.
RuleKeys::~RuleKeys() = default;

void RuleKeys::reserve(std::size_t rows)
{
    m_keys.reserve(rows * m_width);
}

// Pushes exactly one key per rule, even for a missing value, since row i's key for rule r is
// looked up at i * m_width + r.
void RuleKeys::append(const PartOffer& row)
{
    for (std::size_t r = 0; r < m_width; ++r) {
        switch (m_rules[qsizetype(r)].column) {
        case KVSortColumn::manufacturer:
            m_keys.push_back(m_texts[r].numberOf(row.manufacturer));
            break;
        case KVSortColumn::article:
            m_keys.push_back(m_texts[r].numberOf(row.article));
            break;
        case KVSortColumn::price:
            m_keys.push_back(orderedKey(row.price));
            break;
        case KVSortColumn::delivery:
            m_keys.push_back(orderedKey(row.deliveryDays.value_or(std::numeric_limits<qint64>::max())));
            break;
        case KVSortColumn::risk:
            m_keys.push_back(orderedKey(row.riskPercent.value_or(std::numeric_limits<double>::infinity())));
            break;
        }
    }
}

// A second call would take ranks for text numbers and undo the descending flip.
void RuleKeys::finish()
{
    const std::size_t rows = m_width == 0 ? 0 : m_keys.size() / m_width;
    for (std::size_t r = 0; r < m_width; ++r) {
        const KVSortRule& rule = m_rules[qsizetype(r)];
        const bool text = textField(rule.column) != nullptr;
        const std::vector<quint64> rankOf = text ? m_texts[r].ranks() : std::vector<quint64>();
        // Reversed keys sort a descending rule ascending, so a comparison is a plain walk.
        const quint64 flip = rule.ascending ? 0 : ~quint64(0);
        for (std::size_t i = 0; i < rows; ++i) {
            quint64& key = m_keys[i * m_width + r];
            // The rank is looked up before the flip, while the key is still a valid index.
            // Descending ranks 0 and 1 become 0xff...ff and 0xff...fe, so rank 1 sorts first.
            key = (text ? rankOf[key] : key) ^ flip;
        }
    }
}

// Without rules the width is 0 and the positions alone decide, even if nothing was appended.
bool RuleKeys::less(quint32 a, quint32 b) const
{
    const quint64* keyA = m_keys.data() + std::size_t(a) * m_width;
    const quint64* keyB = m_keys.data() + std::size_t(b) * m_width;
    for (std::size_t r = 0; r < m_width; ++r) {
        if (keyA[r] != keyB[r])
            return keyA[r] < keyB[r];
    }
    return a < b;
}

// Takes any subset of the appended positions; each must be below the number of appended rows.
void RuleKeys::sort(std::vector<quint32>& positions) const
{
    // less() ends in the position, so no two rows compare equal and a plain sort is already stable.
    std::sort(positions.begin(), positions.end(), [this](quint32 a, quint32 b) { return less(a, b); });
}

std::vector<quint32> sortOrderByRules(const std::vector<const PartOffer*>& rows,
                                      const QList<KVSortRule>& rules)
{
    std::vector<quint32> order(rows.size());
    std::iota(order.begin(), order.end(), 0U);
    if (rules.isEmpty() || rows.size() < 2)
        return order;
    RuleKeys keys(rules);
    keys.reserve(rows.size());
    for (const PartOffer* row : rows)
        keys.append(*row);
    keys.finish();
    keys.sort(order);
    return order;
}

QList<PartOffer> sortedByRules(QList<PartOffer> rows, const QList<KVSortRule>& rules)
{
    if (rules.isEmpty() || rows.size() < 2)
        return rows;
    // These pointers are used only until the order is known; the non-const access to rows below
    // may detach the list from shared data.
    std::vector<const PartOffer*> pointers;
    pointers.reserve(std::size_t(rows.size()));
    for (const PartOffer& row : std::as_const(rows))
        pointers.push_back(&row);
    const std::vector<quint32> order = sortOrderByRules(pointers, rules);
    QList<PartOffer> sorted;
    sorted.reserve(rows.size());
    // The order holds each position once, so no offer is moved from twice.
    for (const quint32 position : order)
        sorted.append(std::move(rows[position]));
    return sorted;
}

#include "ui/KVSortRule.h"

#include "ui/Prefetch.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <numeric>

namespace {

constexpr quint64 signBit = quint64(1) << 63;

// Maps numbers to unsigned keys in the same order, so that every column compares the same cheap way.
quint64 orderedKey(qint64 value)
{
    return quint64(value) ^ signBit;
}

quint64 orderedKey(double value)
{
    if (value == 0)
        value = 0.0; // -0.0 sorts with 0.0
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
    if (const QLocale current; current != locale) {
        locale = current;
        collator = makeCollator(current);
    }
    return collator;
}

// Each row's place among the column's distinct texts in collation order; texts that collate equal share
// a place. Rows repeat few texts, so the collator sees only the distinct ones.
std::vector<quint64> textRanks(const std::vector<const PartOffer*>& rows, QString PartOffer::*field)
{
    QHash<QString, quint32> indexOfText;
    QList<QString> texts;
    std::vector<quint32> textOfRow(rows.size());
    constexpr std::size_t prefetchDistance = 8;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i + prefetchDistance < rows.size())
            prefetch((rows[i + prefetchDistance]->*field).constData());
        const QString& text = rows[i]->*field;
        auto found = indexOfText.constFind(text);
        if (found == indexOfText.cend()) {
            found = indexOfText.insert(text, quint32(texts.size()));
            texts.append(text);
        }
        textOfRow[i] = *found;
    }

    const QCollator& collator = currentCollator();
    std::vector<quint32> order(std::size_t(texts.size()));
    std::iota(order.begin(), order.end(), 0U);
    std::sort(order.begin(), order.end(),
              [&](quint32 a, quint32 b) { return collator.compare(texts[a], texts[b]) < 0; });
    std::vector<quint64> rankOfText(order.size());
    quint64 rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && collator.compare(texts[order[i - 1]], texts[order[i]]) != 0)
            ++rank;
        rankOfText[order[i]] = rank;
    }

    std::vector<quint64> ranks(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        ranks[i] = rankOfText[textOfRow[i]];
    return ranks;
}

// The position breaks every tie, which makes the sort stable without the cost of stable_sort. Keys and
// positions sit side by side so that the sort moves small records instead of chasing indices; every
// column occurs once in the rules, so five keys are the most a row has.
template<std::size_t Width>
void sortPositions(const std::vector<quint64>& keys, std::vector<quint32>& positions)
{
    struct Entry {
        std::array<quint64, Width> key;
        quint32 position;
    };
    std::vector<Entry> entries(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        std::copy_n(keys.begin() + std::ptrdiff_t(positions[i] * Width), Width, entries[i].key.begin());
        entries[i].position = positions[i];
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        for (std::size_t r = 0; r < Width; ++r) {
            if (a.key[r] != b.key[r])
                return a.key[r] < b.key[r];
        }
        return a.position < b.position;
    });
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = entries[i].position;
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
    for (qsizetype rank = 0; rank < rules.size(); ++rank) {
        if (rules[rank].column == *column)
            return title + u' ' + QString::number(rank + 1) + (rules[rank].ascending ? u'↑' : u'↓');
    }
    return title;
}

RowSortKeys::RowSortKeys(const std::vector<const PartOffer*>& rows, const QList<KVSortRule>& rules)
    : m_width(std::size_t(rules.size()))
    , m_keys(rows.size() * m_width)
{
    const std::size_t count = rows.size();
    for (std::size_t r = 0; r < m_width; ++r) {
        const KVSortRule& rule = rules[qsizetype(r)];
        // Reversed keys sort a descending rule ascending, so a comparison is a plain walk.
        const quint64 flip = rule.ascending ? 0 : ~quint64(0);
        const auto put = [&](std::size_t row, quint64 key) { m_keys[row * m_width + r] = key ^ flip; };
        switch (rule.column) {
        case KVSortColumn::manufacturer:
        case KVSortColumn::article: {
            const auto field =
                rule.column == KVSortColumn::manufacturer ? &PartOffer::manufacturer : &PartOffer::article;
            const std::vector<quint64> ranks = textRanks(rows, field);
            for (std::size_t i = 0; i < count; ++i)
                put(i, ranks[i]);
            break;
        }
        case KVSortColumn::price:
            for (std::size_t i = 0; i < count; ++i)
                put(i, orderedKey(rows[i]->price));
            break;
        case KVSortColumn::delivery:
            for (std::size_t i = 0; i < count; ++i)
                put(i, orderedKey(rows[i]->deliveryDays.value_or(std::numeric_limits<qint64>::max())));
            break;
        case KVSortColumn::risk:
            for (std::size_t i = 0; i < count; ++i)
                put(i, orderedKey(rows[i]->riskPercent.value_or(std::numeric_limits<double>::infinity())));
            break;
        }
    }
}

bool RowSortKeys::less(quint32 a, quint32 b) const
{
    const quint64* keyA = m_keys.data() + std::size_t(a) * m_width;
    const quint64* keyB = m_keys.data() + std::size_t(b) * m_width;
    for (std::size_t r = 0; r < m_width; ++r) {
        if (keyA[r] != keyB[r])
            return keyA[r] < keyB[r];
    }
    return a < b;
}

void RowSortKeys::sort(std::vector<quint32>& positions) const
{
    switch (m_width) {
    case 0:
        std::sort(positions.begin(), positions.end());
        return;
    case 1:
        return sortPositions<1>(m_keys, positions);
    case 2:
        return sortPositions<2>(m_keys, positions);
    case 3:
        return sortPositions<3>(m_keys, positions);
    case 4:
        return sortPositions<4>(m_keys, positions);
    case 5:
        return sortPositions<5>(m_keys, positions);
    default:
        std::sort(positions.begin(), positions.end(), [this](quint32 a, quint32 b) { return less(a, b); });
    }
}

std::vector<quint32> sortOrderByRules(const std::vector<const PartOffer*>& rows,
                                      const QList<KVSortRule>& rules)
{
    std::vector<quint32> order(rows.size());
    std::iota(order.begin(), order.end(), 0U);
    if (!rules.isEmpty() && rows.size() > 1)
        RowSortKeys(rows, rules).sort(order);
    return order;
}

QList<PartOffer> sortedByRules(QList<PartOffer> rows, const QList<KVSortRule>& rules)
{
    if (rules.isEmpty() || rows.size() < 2)
        return rows;
    std::vector<const PartOffer*> pointers;
    pointers.reserve(std::size_t(rows.size()));
    for (const PartOffer& row : std::as_const(rows))
        pointers.push_back(&row);
    const std::vector<quint32> order = sortOrderByRules(pointers, rules);
    QList<PartOffer> sorted;
    sorted.reserve(rows.size());
    for (const quint32 position : order)
        sorted.append(std::move(rows[position]));
    return sorted;
}

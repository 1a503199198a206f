#include "ui/OfferDisplaySnapshot.h"

#include "model/TextNormalization.h"
#include "ui/Prefetch.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Rows = std::vector<const PartOffer*>;

constexpr int usefulPerGroup = 3;
constexpr std::size_t prefetchDistance = 8;
constexpr int interleavedPerSupplier = 3;

bool hiddenByRisk(const PartOffer& row, const ResultsState& state)
{
    return state.hideHighRisk && row.riskPercent && *row.riskPercent > state.maxRisk;
}

Rows supplierRows(const ResultsState& state)
{
    const bool everySupplier = state.selectedSupplier == allSuppliersChoice;
    Rows rows;
    rows.reserve(std::size_t(state.allRealOffers.size()));
    for (const PartOffer& row : state.allRealOffers) {
        if (everySupplier || row.supplier == state.selectedSupplier)
            rows.push_back(&row);
    }
    return rows;
}

// Case mapping and the article filter for the characters most texts here consist of (ASCII and basic
// Cyrillic), where one character always maps to one and simple and full case mappings agree. Anything
// else is left to Qt.
enum class Letters { lower, upper };

bool appendSimpleCase(std::u16string& out, QStringView text, Letters letters)
{
    for (const QChar c : text) {
        char16_t unit = c.unicode();
        if (letters == Letters::upper) {
            if ((unit >= u'a' && unit <= u'z') || (unit >= 0x0430 && unit <= 0x044f))
                unit -= 0x20;
            else if (unit >= 0x0450 && unit <= 0x045f)
                unit -= 0x50;
            else if (unit >= 0x80 && !(unit >= 0x0400 && unit <= 0x042f))
                return false;
        } else {
            if ((unit >= u'A' && unit <= u'Z') || (unit >= 0x0410 && unit <= 0x042f))
                unit += 0x20;
            else if (unit >= 0x0400 && unit <= 0x040f)
                unit += 0x50;
            else if (unit >= 0x80 && !(unit >= 0x0430 && unit <= 0x045f))
                return false;
        }
        out.push_back(unit);
    }
    return true;
}

bool isAsciiSpace(char16_t unit)
{
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
}

// The three parts of a GroupKey, each behind its length, so that no text can run into the next.
bool appendGroupKeyFast(std::u16string& out, const PartOffer& row)
{
    const auto appendPart = [&out](auto&& append) {
        const std::size_t lengthAt = out.size();
        out.append(2, u'\0');
        if (!append())
            return false;
        const std::size_t length = out.size() - lengthAt - 2;
        out[lengthAt] = char16_t(length >> 16);
        out[lengthAt + 1] = char16_t(length & 0xffff);
        return true;
    };
    return appendPart([&] { return appendSimpleCase(out, row.supplier, Letters::lower); }) && appendPart([&] {
               QStringView brand = row.manufacturer;
               while (!brand.isEmpty() && isAsciiSpace(brand.front().unicode()))
                   brand = brand.mid(1);
               while (!brand.isEmpty() && isAsciiSpace(brand.back().unicode()))
                   brand.chop(1);
               // Other white space at the ends (no-break space and the like) is Qt's to trim.
               if (!brand.isEmpty() && (brand.front().isSpace() || brand.back().isSpace()))
                   return false;
               return appendSimpleCase(out, brand, Letters::upper);
           }) &&
           appendPart([&] {
               for (const QChar c : row.article) {
                   const char16_t unit = c.unicode();
                   if ((unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') ||
                       (unit >= 0x0400 && unit <= 0x042f))
                       out.push_back(unit);
                   else if ((unit >= u'a' && unit <= u'z') || (unit >= 0x0430 && unit <= 0x044f))
                       out.push_back(unit - 0x20);
                   else if (unit >= 0x0450 && unit <= 0x045f)
                       out.push_back(unit - 0x50);
                   else if (unit >= 0x80)
                       return false;
                   // other ASCII is punctuation, space or control: not part of the key
               }
               return true;
           });
}

void appendGroupKey(std::u16string& out, const PartOffer& row)
{
    const std::size_t start = out.size();
    if (appendGroupKeyFast(out, row))
        return;
    out.resize(start);
    const GroupKey key = GroupKey::of(row);
    for (const QString* part : {&key.supplier, &key.brand, &key.article}) {
        const auto length = std::size_t(part->size());
        out.push_back(char16_t(length >> 16));
        out.push_back(char16_t(length & 0xffff));
        out.append(reinterpret_cast<const char16_t*>(part->utf16()), length);
    }
}

// Numbers the distinct group keys in order of appearance. Keys are built in one reused buffer and kept
// end to end in one arena; a slot of the table holds a key's hash, number and place in the arena. A
// lookup thus touches one slot and, on a hash match, one stored key, where node-based maps chase three
// pointers per row: with many rows that is what decides the time.
class GroupNumbers {
public:
    quint32 of(const PartOffer& row)
    {
        m_key.clear();
        appendGroupKey(m_key, row);
        const size_t hash = qHash(QStringView(m_key), 0);
        if ((std::size_t(m_count) + 1) * 2 > m_slots.size())
            grow();
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = m_slots[at];
            if (slot.number == empty) {
                slot = Slot{hash, m_count++, quint32(m_arena.size())};
                m_arena.append(m_key);
                return slot.number;
            }
            // Keys are prefix-free (each part behind its length), so a stored key that starts with this
            // one is this one.
            if (slot.hash == hash && std::u16string_view(m_arena).substr(slot.start, m_key.size()) == m_key)
                return slot.number;
        }
    }

    [[nodiscard]] std::size_t count() const { return m_count; }

private:
    static constexpr quint32 empty = std::numeric_limits<quint32>::max();

    struct Slot {
        size_t hash = 0;
        quint32 number = empty;
        quint32 start = 0;
    };

    void grow()
    {
        std::vector<Slot> slots(std::max<std::size_t>(64, m_slots.size() * 2));
        const std::size_t mask = slots.size() - 1;
        for (const Slot& slot : m_slots) {
            if (slot.number == empty)
                continue;
            std::size_t at = slot.hash & mask;
            while (slots[at].number != empty)
                at = (at + 1) & mask;
            slots[at] = slot;
        }
        m_slots = std::move(slots);
    }

    std::u16string m_key;
    std::u16string m_arena;
    quint32 m_count = 0;
    std::vector<Slot> m_slots;
};

// Numbers the distinct supplier texts in order of appearance. Results name a handful of suppliers, for
// which a short list beats hashing every row's name.
class SupplierNumbers {
public:
    quint32 of(const QString& supplier)
    {
        if (m_byName.isEmpty()) {
            for (std::size_t i = 0; i < m_names.size(); ++i) {
                if (*m_names[i] == supplier)
                    return quint32(i);
            }
            if (m_names.size() < shortList) {
                m_names.push_back(&supplier);
                return quint32(m_names.size() - 1);
            }
            for (std::size_t i = 0; i < m_names.size(); ++i)
                m_byName.insert(*m_names[i], quint32(i));
        }
        auto found = m_byName.constFind(supplier);
        if (found == m_byName.cend())
            found = m_byName.insert(supplier, quint32(m_byName.size()));
        return *found;
    }

private:
    static constexpr std::size_t shortList = 8;
    std::vector<const QString*> m_names;
    QHash<QString, quint32> m_byName;
};

// What the snapshot needs to know of a row, packed so that the passes over many rows stay in cache.
struct RowFacts {
    double price = 0;
    double risk = 0;     // +infinity when the row has none
    qint64 delivery = 0; // the greatest value when the row has none
    quint32 group = 0;
    quint32 supplier = 0;
    bool hasRisk = false;
    PartOffer::ColorGroup color = PartOffer::ColorGroup::none;
};

struct Facts {
    std::vector<RowFacts> rows;
    std::size_t groupCount = 0;
};

// Reads every row once: its facts and, when rules are given, its sort keys.
Facts factsOf(const Rows& rows, RuleKeys* sortKeys)
{
    GroupNumbers groups;
    SupplierNumbers suppliers;
    Facts facts;
    facts.rows.resize(rows.size());
    if (sortKeys)
        sortKeys->reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Every row's texts lie in their own blocks; asking for those of a row a little ahead lets memory
        // work while this row is handled, which is what keeps long results linear.
        if (i + prefetchDistance < rows.size()) {
            prefetch(rows[i + prefetchDistance]->manufacturer.constData());
            prefetch(rows[i + prefetchDistance]->article.constData());
        }
        const PartOffer& row = *rows[i];
        RowFacts& fact = facts.rows[i];
        fact.price = row.price;
        fact.hasRisk = row.riskPercent.has_value();
        fact.risk = row.riskPercent.value_or(std::numeric_limits<double>::infinity());
        fact.delivery = row.deliveryDays.value_or(std::numeric_limits<qint64>::max());
        fact.group = groups.of(row);
        fact.supplier = suppliers.of(row.supplier);
        fact.color = row.colorGroup;
        if (sortKeys)
            sortKeys->append(row);
    }
    if (sortKeys)
        sortKeys->finish();
    facts.groupCount = groups.count();
    return facts;
}

// A row as the choice of useful rows sees it. Each group's members are copied side by side, so that
// choosing reads memory in order instead of jumping across the whole result.
struct Member {
    double price = 0;
    double risk = 0;
    qint64 delivery = 0;
    quint32 row = 0;
    bool hasRisk = false;
};

// Marks the useful rows of one group of four or more. Ties go to the row that comes first in the rows'
// order under the rules.
void markUseful(const Rows& rows, const RuleKeys& order, std::span<Member> members, std::vector<char>& useful)
{
    int usefulCount = 0;
    const auto mark = [&](const Member& member) {
        if (!useful[member.row]) {
            useful[member.row] = 1;
            ++usefulCount;
        }
    };

    mark(*std::min_element(members.begin(), members.end(), [&](const Member& a, const Member& b) {
        if (a.price != b.price)
            return a.price < b.price;
        return rows[a.row]->id < rows[b.row]->id;
    }));
    mark(*std::min_element(members.begin(), members.end(), [&](const Member& a, const Member& b) {
        if (a.delivery != b.delivery)
            return a.delivery < b.delivery;
        if (a.price != b.price)
            return a.price < b.price;
        return order.less(a.row, b.row);
    }));
    const auto safest =
        std::min_element(members.begin(), members.end(), [&](const Member& a, const Member& b) {
            if (a.hasRisk != b.hasRisk)
                return a.hasRisk; // rows without a risk take no part
            if (a.risk != b.risk)
                return a.risk < b.risk;
            if (a.price != b.price)
                return a.price < b.price;
            return order.less(a.row, b.row);
        });
    if (safest->hasRisk)
        mark(*safest);

    // Top up with the quickest, then safest, then cheapest rows.
    std::sort(members.begin(), members.end(), [&](const Member& a, const Member& b) {
        if (a.delivery != b.delivery)
            return a.delivery < b.delivery;
        if (a.risk != b.risk)
            return a.risk < b.risk;
        if (a.price != b.price)
            return a.price < b.price;
        return order.less(a.row, b.row);
    });
    for (auto it = members.begin(); it != members.end() && usefulCount < usefulPerGroup; ++it)
        mark(*it);
}

// One flag per row: useful within its group. Ids are unique in a result (the search deduplicates by id),
// so flags by position stand for the set of useful ids.
std::vector<char> usefulRows(const Rows& rows, const Facts& facts, const RuleKeys& order)
{
    std::vector<quint32> groupStart(facts.groupCount + 1, 0);
    for (const RowFacts& fact : facts.rows)
        ++groupStart[fact.group + 1];
    for (std::size_t g = 0; g < facts.groupCount; ++g)
        groupStart[g + 1] += groupStart[g];
    std::vector<Member> members(rows.size());
    std::vector<quint32> filled(groupStart.begin(), groupStart.end() - 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowFacts& fact = facts.rows[i];
        members[filled[fact.group]++] =
            Member{fact.price, fact.risk, fact.delivery, quint32(i), fact.hasRisk};
    }

    std::vector<char> useful(rows.size(), 0);
    for (std::size_t g = 0; g < facts.groupCount; ++g) {
        const std::span<Member> group =
            std::span(members).subspan(groupStart[g], groupStart[g + 1] - groupStart[g]);
        if (group.size() <= std::size_t(usefulPerGroup)) {
            for (const Member& member : group)
                useful[member.row] = 1;
        } else {
            markUseful(rows, order, group, useful);
        }
    }
    return useful;
}

// Highlighted rows first, by colour and then price; all other rows keep their order.
void sortByColor(std::vector<quint32>& positions, const std::vector<RowFacts>& facts)
{
    std::vector<quint32> highlighted;
    std::vector<quint32> plain;
    plain.reserve(positions.size());
    for (const quint32 position : positions)
        (facts[position].color == PartOffer::ColorGroup::none ? plain : highlighted).push_back(position);
    std::stable_sort(highlighted.begin(), highlighted.end(), [&facts](quint32 a, quint32 b) {
        if (facts[a].color != facts[b].color)
            return facts[a].color < facts[b].color;
        return facts[a].price < facts[b].price;
    });
    positions = std::move(highlighted);
    positions.insert(positions.end(), plain.begin(), plain.end());
}

// The first rows of every supplier, suppliers in order of appearance, then everything else in order.
std::vector<quint32> interleavedBySupplier(const std::vector<quint32>& positions,
                                           const std::vector<RowFacts>& facts)
{
    // Supplier numbers follow first appearance in row order, which need not be the order here.
    std::vector<qsizetype> headOfSupplier;
    std::vector<std::vector<quint32>> heads;
    std::vector<quint32> rest;
    rest.reserve(positions.size());
    for (const quint32 position : positions) {
        const quint32 supplier = facts[position].supplier;
        if (supplier >= headOfSupplier.size())
            headOfSupplier.resize(supplier + 1, -1);
        if (headOfSupplier[supplier] < 0) {
            headOfSupplier[supplier] = qsizetype(heads.size());
            heads.emplace_back();
        }
        std::vector<quint32>& head = heads[std::size_t(headOfSupplier[supplier])];
        if (head.size() < std::size_t(interleavedPerSupplier))
            head.push_back(position);
        else
            rest.push_back(position);
    }
    std::vector<quint32> ordered;
    ordered.reserve(positions.size());
    for (const std::vector<quint32>& head : heads)
        ordered.insert(ordered.end(), head.begin(), head.end());
    ordered.insert(ordered.end(), rest.begin(), rest.end());
    return ordered;
}

} // namespace

GroupKey GroupKey::of(const PartOffer& row)
{
    return GroupKey{row.supplier.toLower(), TextNormalization::trimmedUpper(row.manufacturer),
                    TextNormalization::articleKey(row.article)};
}

size_t qHash(const GroupKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.supplier, key.brand, key.article);
}

OfferDisplaySnapshot makeDisplaySnapshot(const ResultsState& state)
{
    OfferDisplaySnapshot snapshot;
    // Everything is worked out in the rows' own order, the order their texts lie in memory; the rules
    // decide ties between rows and then order only the rows that are shown.
    const Rows rows = supplierRows(state);
    const bool sorted = !state.kvSortRules.isEmpty();
    RuleKeys order(state.kvSortRules);
    const Facts facts = factsOf(rows, sorted ? &order : nullptr);
    snapshot.total = int(rows.size());

    const std::vector<char> useful =
        state.showAllOffers ? std::vector<char>() : usefulRows(rows, facts, order);
    std::vector<char> shown(rows.size(), 0);
    int kept = 0;
    int shownCount = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowFacts& fact = facts.rows[i];
        if (!state.showAllOffers && !useful[i] && fact.color == PartOffer::ColorGroup::none)
            continue;
        ++kept;
        if (!(state.hideHighRisk && fact.hasRisk && fact.risk > state.maxRisk)) {
            shown[i] = 1;
            ++shownCount;
        }
    }
    snapshot.usefulHidden = state.showAllOffers ? 0 : snapshot.total - kept;
    snapshot.riskHidden = state.hideHighRisk ? kept - shownCount : 0;

    std::vector<quint32> displayed;
    displayed.reserve(std::size_t(shownCount));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (shown[i])
            displayed.push_back(quint32(i));
    }
    // Sorting the shown rows gives the order they have among all rows sorted, at a fraction of the cost.
    if (sorted) {
        order.sort(displayed);
    } else {
        sortByColor(displayed, facts.rows);
        displayed = interleavedBySupplier(displayed, facts.rows);
    }
    const PartOffer* const first = state.allRealOffers.constData();
    for (quint32& position : displayed)
        position = quint32(rows[position] - first);
    snapshot.displayed = DisplayedRows(state.allRealOffers, std::move(displayed));
    return snapshot;
}

QList<PartOffer> filteredRows(const ResultsState& state)
{
    Rows rows = supplierRows(state);
    std::erase_if(rows, [&state](const PartOffer* row) { return hiddenByRisk(*row, state); });
    QList<PartOffer> result;
    result.reserve(qsizetype(rows.size()));
    if (state.kvSortRules.isEmpty()) {
        for (const PartOffer* row : rows)
            result.append(*row);
    } else {
        for (const quint32 position : sortOrderByRules(rows, state.kvSortRules))
            result.append(*rows[position]);
    }
    return result;
}

bool anyFilteredRow(const ResultsState& state)
{
    const bool everySupplier = state.selectedSupplier == allSuppliersChoice;
    return std::any_of(state.allRealOffers.cbegin(), state.allRealOffers.cend(), [&](const PartOffer& row) {
        return (everySupplier || row.supplier == state.selectedSupplier) && !hiddenByRisk(row, state);
    });
}

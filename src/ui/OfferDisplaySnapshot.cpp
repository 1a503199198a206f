#include "ui/OfferDisplaySnapshot.h"

#include "model/TextNormalization.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<const PartOffer*>;

constexpr int usefulPerGroup = 3;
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

qint64 deliveryOf(const PartOffer& row)
{
    return row.deliveryDays.value_or(std::numeric_limits<qint64>::max());
}

double riskOf(const PartOffer& row)
{
    return row.riskPercent.value_or(std::numeric_limits<double>::infinity());
}

// Group keys are built by hand rather than by GroupKey::of, which allocates several texts per row and
// runs Qt's full case mapping: with it the snapshot of 10,000 rows takes about twice as long.
//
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

// A text equal for two rows exactly when their GroupKeys are equal.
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

// Marks the useful rows of one group of four or more, given as positions into rows. Ties go to the row
// that comes first in the rows' order under the rules.
void markUseful(const Rows& rows, const RuleKeys& order, QList<quint32>& members, std::vector<char>& useful)
{
    int usefulCount = 0;
    const auto mark = [&](quint32 member) {
        if (!useful[member]) {
            useful[member] = 1;
            ++usefulCount;
        }
    };

    mark(*std::min_element(members.cbegin(), members.cend(), [&](quint32 a, quint32 b) {
        if (rows[a]->price != rows[b]->price)
            return rows[a]->price < rows[b]->price;
        return rows[a]->id < rows[b]->id;
    }));
    mark(*std::min_element(members.cbegin(), members.cend(), [&](quint32 a, quint32 b) {
        if (deliveryOf(*rows[a]) != deliveryOf(*rows[b]))
            return deliveryOf(*rows[a]) < deliveryOf(*rows[b]);
        if (rows[a]->price != rows[b]->price)
            return rows[a]->price < rows[b]->price;
        return order.less(a, b);
    }));
    const auto safest = std::min_element(members.cbegin(), members.cend(), [&](quint32 a, quint32 b) {
        if (rows[a]->riskPercent.has_value() != rows[b]->riskPercent.has_value())
            return rows[a]->riskPercent.has_value(); // rows without a risk take no part
        if (riskOf(*rows[a]) != riskOf(*rows[b]))
            return riskOf(*rows[a]) < riskOf(*rows[b]);
        if (rows[a]->price != rows[b]->price)
            return rows[a]->price < rows[b]->price;
        return order.less(a, b);
    });
    if (rows[*safest]->riskPercent)
        mark(*safest);

    // Top up with the quickest, then safest, then cheapest rows.
    std::sort(members.begin(), members.end(), [&](quint32 a, quint32 b) {
        if (deliveryOf(*rows[a]) != deliveryOf(*rows[b]))
            return deliveryOf(*rows[a]) < deliveryOf(*rows[b]);
        if (riskOf(*rows[a]) != riskOf(*rows[b]))
            return riskOf(*rows[a]) < riskOf(*rows[b]);
        if (rows[a]->price != rows[b]->price)
            return rows[a]->price < rows[b]->price;
        return order.less(a, b);
    });
    for (auto it = members.cbegin(); it != members.cend() && usefulCount < usefulPerGroup; ++it)
        mark(*it);
}

// One flag per row: useful within its group. Ids are unique in a result (the search deduplicates by id),
// so flags by position stand for the set of useful ids.
std::vector<char> usefulRows(const Rows& rows, const RuleKeys& order)
{
    // Each group's rows in the rows' order, by group key.
    QHash<QString, QList<quint32>> groups;
    groups.reserve(qsizetype(rows.size()));
    std::u16string key;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        key.clear();
        appendGroupKey(key, *rows[i]);
        // The key is looked up where it was built; only a new one is copied into the table.
        const QString lookup =
            QString::fromRawData(reinterpret_cast<const QChar*>(key.data()), qsizetype(key.size()));
        auto group = groups.find(lookup);
        if (group == groups.end())
            group = groups.insert(QString(lookup.constData(), lookup.size()), {});
        group->append(quint32(i));
    }

    std::vector<char> useful(rows.size(), 0);
    for (QList<quint32>& members : groups) {
        if (members.size() <= usefulPerGroup) {
            for (const quint32 member : std::as_const(members))
                useful[member] = 1;
        } else {
            markUseful(rows, order, members, useful);
        }
    }
    return useful;
}

// Highlighted rows first, by colour and then price; all other rows keep their order.
void sortByColor(std::vector<quint32>& positions, const Rows& rows)
{
    std::stable_sort(positions.begin(), positions.end(), [&rows](quint32 a, quint32 b) {
        const PartOffer& rowA = *rows[a];
        const PartOffer& rowB = *rows[b];
        if (rowA.colorGroup != rowB.colorGroup)
            return rowA.colorGroup < rowB.colorGroup;
        return rowA.colorGroup != PartOffer::ColorGroup::none && rowA.price < rowB.price;
    });
}

// The first rows of every supplier, suppliers in order of appearance, then everything else in order.
std::vector<quint32> interleavedBySupplier(const std::vector<quint32>& positions, const Rows& rows)
{
    QHash<QString, std::size_t> headOfSupplier;
    std::vector<std::vector<quint32>> heads;
    std::vector<quint32> rest;
    rest.reserve(positions.size());
    for (const quint32 position : positions) {
        const QString& supplier = rows[position]->supplier;
        auto found = headOfSupplier.constFind(supplier);
        if (found == headOfSupplier.cend()) {
            found = headOfSupplier.insert(supplier, heads.size());
            heads.emplace_back();
        }
        std::vector<quint32>& head = heads[*found];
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
    // Everything is worked out in the rows' own order; the rules decide ties between rows and then order
    // only the rows that are shown.
    const Rows rows = supplierRows(state);
    RuleKeys order(state.kvSortRules);
    const bool sorted = !state.kvSortRules.isEmpty();
    if (sorted) {
        order.reserve(rows.size());
        for (const PartOffer* row : rows)
            order.append(*row);
        order.finish();
    }
    snapshot.total = int(rows.size());

    const std::vector<char> useful = state.showAllOffers ? std::vector<char>() : usefulRows(rows, order);
    std::vector<quint32> displayed;
    int kept = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PartOffer& row = *rows[i];
        if (!state.showAllOffers && !useful[i] && row.colorGroup == PartOffer::ColorGroup::none)
            continue;
        ++kept;
        if (!hiddenByRisk(row, state))
            displayed.push_back(quint32(i));
    }
    snapshot.usefulHidden = state.showAllOffers ? 0 : snapshot.total - kept;
    snapshot.riskHidden = state.hideHighRisk ? kept - int(displayed.size()) : 0;

    // Sorting the shown rows gives the order they have among all rows sorted, at a fraction of the cost.
    if (sorted) {
        order.sort(displayed);
    } else {
        sortByColor(displayed, rows);
        displayed = interleavedBySupplier(displayed, rows);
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

#pragma once

#include "model/PartOffer.h"
#include "ui/KVSortRule.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <algorithm>
#include <compare>
#include <iterator>
#include <vector>

// The supplier filter's choice that keeps every supplier.
inline const QString allSuppliersChoice = QStringLiteral("Все");

// The main screen's result state: the rows of the last search and the user's filters and sort priorities.
struct ResultsState {
    QList<PartOffer> allRealOffers;
    QString selectedSupplier = allSuppliersChoice;
    QList<KVSortRule> kvSortRules;
    bool hideHighRisk = true;
    double maxRisk = 1.0; // percent
    bool showAllOffers = false;
};

// One part (brand and article) at one supplier.
struct GroupKey {
    QString supplier;
    QString brand;
    QString article;

    [[nodiscard]] static GroupKey of(const PartOffer& row);

    friend bool operator==(const GroupKey&, const GroupKey&) = default;
};

size_t qHash(const GroupKey& key, size_t seed = 0) noexcept;

// A list of rows picked from a result, read like a QList<PartOffer>. It shares the result's rows instead
// of copying them: a table draws a few dozen rows of a result that may hold many thousands.
class DisplayedRows {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = PartOffer;
        using difference_type = std::ptrdiff_t;
        using pointer = const PartOffer*;
        using reference = const PartOffer&;

        const_iterator() = default;
        const_iterator(const DisplayedRows* rows, qsizetype index)
            : m_rows(rows)
            , m_index(index)
        {}
        reference operator*() const { return (*m_rows)[m_index]; }
        pointer operator->() const { return &(*m_rows)[m_index]; }
        reference operator[](difference_type offset) const { return (*m_rows)[m_index + offset]; }
        const_iterator& operator++() { return ++m_index, *this; }
        const_iterator operator++(int) { return {m_rows, m_index++}; }
        const_iterator& operator--() { return --m_index, *this; }
        const_iterator operator--(int) { return {m_rows, m_index--}; }
        const_iterator& operator+=(difference_type offset) { return m_index += offset, *this; }
        const_iterator& operator-=(difference_type offset) { return m_index -= offset, *this; }
        friend const_iterator operator+(const_iterator it, difference_type offset) { return it += offset; }
        friend const_iterator operator+(difference_type offset, const_iterator it) { return it += offset; }
        friend const_iterator operator-(const_iterator it, difference_type offset) { return it -= offset; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return a.m_index - b.m_index;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            return a.m_index == b.m_index;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b)
        {
            return a.m_index <=> b.m_index;
        }

    private:
        const DisplayedRows* m_rows = nullptr;
        qsizetype m_index = 0;
    };
    using iterator = const_iterator;

    DisplayedRows() = default;
    // Positions index into rows.
    DisplayedRows(QList<PartOffer> rows, std::vector<quint32> positions)
        : m_rows(std::move(rows))
        , m_positions(std::move(positions))
    {}

    [[nodiscard]] qsizetype size() const { return qsizetype(m_positions.size()); }
    [[nodiscard]] bool isEmpty() const { return m_positions.empty(); }
    [[nodiscard]] const PartOffer& operator[](qsizetype index) const
    {
        return m_rows[m_positions[std::size_t(index)]];
    }
    [[nodiscard]] const PartOffer& at(qsizetype index) const { return (*this)[index]; }
    [[nodiscard]] const_iterator begin() const { return {this, 0}; }
    [[nodiscard]] const_iterator end() const { return {this, size()}; }
    [[nodiscard]] QList<PartOffer> toList() const { return {begin(), end()}; }

    friend bool operator==(const DisplayedRows& a, const DisplayedRows& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    QList<PartOffer> m_rows;
    std::vector<quint32> m_positions;
};

// Which rows the results table shows, in which order, and how many were hidden and why.
struct OfferDisplaySnapshot {
    int total = 0;        // rows of the selected supplier(s)
    int usefulHidden = 0; // rows left out as not useful
    int riskHidden = 0;   // rows left out by the risk filter
    DisplayedRows displayed;

    friend bool operator==(const OfferDisplaySnapshot&, const OfferDisplaySnapshot&) = default;
};

// Unless all offers are asked for, each part at each supplier shows at most three useful rows (the
// cheapest, the fastest, the safest, then the quickest of the rest) plus every row the supplier
// highlighted. Without sort rules highlighted rows come first and the first rows of every supplier are
// brought to the top.
[[nodiscard]] OfferDisplaySnapshot makeDisplaySnapshot(const ResultsState& state);

// The rows of the selected supplier(s) that pass the risk filter, useful or not; sorted when rules exist.
[[nodiscard]] QList<PartOffer> filteredRows(const ResultsState& state);

// Whether filteredRows would return any row, without building the list.
[[nodiscard]] bool anyFilteredRow(const ResultsState& state);

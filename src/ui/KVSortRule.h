#pragma once

#include "model/PartOffer.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>
#include <vector>

// The columns the user can order the results by, each with the row field it compares.
enum class KVSortColumn { manufacturer, article, price, delivery, risk };

// One sort priority. In a list of rules the first is the highest priority and a column occurs once.
struct KVSortRule {
    KVSortColumn column = KVSortColumn::price;
    bool ascending = true;

    friend bool operator==(const KVSortRule&, const KVSortRule&) = default;
};

// "manufacturer", "article", "price", "delivery", "risk".
[[nodiscard]] QString sortColumnIdentifier(KVSortColumn column);
[[nodiscard]] std::optional<KVSortColumn> sortColumnForIdentifier(QStringView identifier);

// The column a header title sorts; nothing for titles that are not sortable.
[[nodiscard]] std::optional<KVSortColumn> sortColumnForTitle(QStringView title);

// A tap on a column: flips its rule if there is one, else appends an ascending rule as the lowest priority.
void toggleSortRule(QList<KVSortRule>& rules, KVSortColumn column);
void resetSortRules(QList<KVSortRule>& rules);

// The title with the column's rank and direction when it has a rule: "Цена 1↓".
[[nodiscard]] QString sortHeaderTitle(const QString& title, const QList<KVSortRule>& rules);

// Stable: rows equal under every rule keep their input order. Texts compare case-insensitively in the
// current locale; a missing delivery or risk is greater than any value.
[[nodiscard]] QList<PartOffer> sortedByRules(QList<PartOffer> rows, const QList<KVSortRule>& rules);
// The same order as positions into the given rows, for callers that keep rows elsewhere.
[[nodiscard]] std::vector<quint32> sortOrderByRules(const std::vector<const PartOffer*>& rows,
                                                    const QList<KVSortRule>& rules);

// The rules' order over a list of rows, as one number per rule and row, so that sorting any part of the
// list or comparing two rows reads no row again. Rows are appended in list order, then finish() ranks
// the texts; positions count appended rows, and rows equal under every rule are ordered by position.
class RuleKeys {
public:
    explicit RuleKeys(const QList<KVSortRule>& rules);
    ~RuleKeys();
    RuleKeys(const RuleKeys&) = delete;
    RuleKeys& operator=(const RuleKeys&) = delete;

    void reserve(std::size_t rows);
    void append(const PartOffer& row);
    void finish();

    [[nodiscard]] bool less(quint32 a, quint32 b) const;
    void sort(std::vector<quint32>& positions) const;

private:
    class TextRanks;
    QList<KVSortRule> m_rules;
    std::size_t m_width;
    std::unique_ptr<TextRanks[]> m_texts;
    std::vector<quint64> m_keys; // row after row, one per rule
};

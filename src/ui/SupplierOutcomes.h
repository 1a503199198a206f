#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

class SearchViewModel;

// Under the status line after every search: one compact outcome per switched-on supplier — its name and
// how many offers it gave, or a warning mark when it failed or left something out — and the full text
// of the one the user opened. The status line keeps only one elided line of all the suppliers' texts.
class SupplierOutcomes : public QObject {
    Q_OBJECT
    // Each entry: name, color ("#rrggbb"), italic, offerCount, failed, warning (failed or left something
    // out), text (the supplier's full text; empty when it answered in full), summary ("AutoEuro: 12").
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(int openedIndex READ openedIndex NOTIFY openedChanged)
    Q_PROPERTY(QString openedName READ openedName NOTIFY openedChanged)
    Q_PROPERTY(QString openedText READ openedText NOTIFY openedChanged)

public:
    // The search must outlive this object.
    explicit SupplierOutcomes(SearchViewModel* search, QObject* parent = nullptr);

    [[nodiscard]] QVariantList entries() const { return m_entries; }
    // The entry whose full text is shown; -1 for none.
    [[nodiscard]] int openedIndex() const { return m_opened; }
    Q_INVOKABLE void open(int index);
    [[nodiscard]] QString openedName() const;
    [[nodiscard]] QString openedText() const;

Q_SIGNALS:
    void entriesChanged();
    void openedChanged();

private:
    void rebuild();

    SearchViewModel* m_search;
    QVariantList m_entries;
    int m_opened = -1;
};

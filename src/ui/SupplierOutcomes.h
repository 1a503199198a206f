#pragma once

#include "model/SupplierTable.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class SearchViewModel;

// Under the status line once a supplier of a search has answered: one compact outcome per switched-on
// supplier — its name and how many offers it gave, a warning mark when it failed or left something out, or
// how long it has been asked while it is pending — and the full text of the one the user opened. The status
// line keeps only one elided line of all the suppliers' texts. One row per outcome, in the order of the
// supplier table; a new search's outcomes reset the model.
class SupplierOutcomes : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int openedIndex READ openedIndex NOTIFY openedChanged)
    Q_PROPERTY(QString openedName READ openedName NOTIFY openedChanged)
    Q_PROPERTY(QString openedText READ openedText NOTIFY openedChanged)
    Q_PROPERTY(bool openedPending READ openedPending NOTIFY openedChanged)

public:
    // Names in QML are given by roleNames(), in brackets.
    enum Role {
        NameRole = Qt::UserRole + 1, // (name) the supplier's display name
        ColorRole,                   // (color) "#rrggbb", its name's colour
        ColorDarkRole,               // (colorDark) "#rrggbb", the same in the dark appearance
        ItalicRole,                  // (italic) bool: its name in italics
        OfferCountRole,              // (offerCount) int
        FailedRole,                  // (failed) bool
        WarningRole,                 // (warning) bool: failed or left something out
        TextRole,                    // (fullText) its full text; empty when it answered in full
        SummaryRole, // (summary) "<name>: 12", "<name>: ошибка" or, pending, "<name> · 12 с"
        PendingRole, // (pending) bool: still being asked
        WaitedRole,  // (waited) "12 с" while pending; else empty
    };
    Q_ENUM(Role)

    // The search must outlive this object.
    explicit SupplierOutcomes(SearchViewModel* search, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_entries.size()); }
    // The full text of a row; empty for a row that is not there.
    [[nodiscard]] Q_INVOKABLE QString textAt(int row) const;
    // The entry whose full text is shown; -1 for none.
    [[nodiscard]] int openedIndex() const { return m_opened; }
    Q_INVOKABLE void open(int index);
    // Whether the opened entry is still being asked.
    [[nodiscard]] bool openedPending() const;
    // Stops the search waiting for the opened entry's supplier; false when it answered meanwhile.
    Q_INVOKABLE bool stopWaitingForOpened();
    [[nodiscard]] QString openedName() const;
    [[nodiscard]] QString openedText() const;

Q_SIGNALS:
    void countChanged();
    void openedChanged();

private:
    struct Entry {
        SupplierKind kind{};
        bool pending = false;
        QString name;
        QString color;
        QString darkColor;
        bool italic = false;
        int offerCount = 0;
        bool failed = false;
        QString text;
    };

    void rebuild();
    void refreshPending();
    [[nodiscard]] QString pendingText(const Entry& entry) const;

    SearchViewModel* m_search;
    QList<Entry> m_entries;
    int m_opened = -1;
};

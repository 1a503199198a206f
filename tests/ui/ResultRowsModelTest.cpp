#include "ui/ResultRowsModel.h"

#include "suppliers/SupplierPreferences.h"
#include "support/SupplierStandIns.h"
#include "support/TestRegistry.h"
#include "ui/ContentView.h"
#include "ui/OfferResults.h"
#include "ui/RowFixtures.h"

#include <QAbstractItemModelTester>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Rows of one supplier, each a part of its own, so the table shows them all in the given order. A token
// is a row's key, "b=150" a row whose price is 150 instead of 100.
QList<PartOffer> rowsOf(const QString& tokens)
{
    QList<PartOffer> rows;
    for (const QString& token : tokens.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = token.section(u'=', 0, 0);
        const QString price = token.section(u'=', 1, 1);
        rows.append(makeRow(key, QStringLiteral("AutoEuro"), QStringLiteral("MANN"), key,
                            price.isEmpty() ? 100 : price.toDouble()));
    }
    return rows;
}

const QList<int> mirroredRoles{ResultRowsModel::OfferIdRole, ResultRowsModel::BackgroundRole,
                               ResultRowsModel::PriceTextRole, ResultRowsModel::ArrivedRole};

QVariantList valuesAt(const QAbstractItemModel& model, int row)
{
    QVariantList values;
    for (const int role : mirroredRoles)
        values.append(model.index(row, 0).data(role));
    return values;
}

// A list that learns of the model's rows only through its signals, as a view does: what it holds after a
// change must be what the model holds. It logs the structural changes ("+2..3", "-0..0", "reset") and a
// "!" when the model's rows disagree with what it was told so far.
class ModelMirror : public QObject {
public:
    explicit ModelMirror(QAbstractItemModel* model)
        : m_model(model)
    {
        reload();
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) {
                    for (int row = first; row <= last; ++row)
                        rows.insert(row, valuesAt(*m_model, row));
                    logged(QStringLiteral("+%1..%2").arg(first).arg(last));
                });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int last) {
                    rows.remove(first, last - first + 1);
                    logged(QStringLiteral("-%1..%2").arg(first).arg(last));
                });
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            reload();
            logged(QStringLiteral("reset"));
        });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                        for (qsizetype column = 0; column < mirroredRoles.size(); ++column) {
                            if (roles.isEmpty() || roles.contains(mirroredRoles[column]))
                                rows[row][column] = m_model->index(row, 0).data(mirroredRoles[column]);
                        }
                    }
                });
    }

    [[nodiscard]] QList<QVariantList> modelRows() const
    {
        QList<QVariantList> values;
        for (int row = 0; row < m_model->rowCount(); ++row)
            values.append(valuesAt(*m_model, row));
        return values;
    }

    QList<QVariantList> rows;
    QStringList log;

private:
    void reload() { rows = modelRows(); }

    // Between the signals only the ids are sure to agree: other values may change before their news.
    void logged(const QString& entry)
    {
        log.append(entry);
        const QList<QVariantList> now = modelRows();
        bool agree = now.size() == rows.size();
        for (qsizetype row = 0; agree && row < now.size(); ++row)
            agree = now[row].first() == rows[row].first();
        if (!agree)
            log.append(QStringLiteral("!"));
    }

    QAbstractItemModel* m_model;
};

QStringList keysShown(const QAbstractItemModel& model)
{
    QStringList keys;
    for (int row = 0; row < model.rowCount(); ++row)
        keys.append(model.index(row, 0).data(ResultRowsModel::OfferIdRole).toString().section(u'|', 1));
    return keys;
}

QString keysOfTokens(const QString& tokens)
{
    return keysOf(rowsOf(tokens)).join(u' ');
}

} // namespace

class ResultRowsModelTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_profile;
    QSettings m_settings{m_profile.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    SupplierPreferences m_preferences{m_settings};

    std::unique_ptr<ContentView> makeView(const QString& tokens)
    {
        auto view = std::make_unique<ContentView>(m_preferences, SearchStandIns{});
        view->results()->setAllRealOffers(rowsOf(tokens));
        return view;
    }

private Q_SLOTS:
    // How a new snapshot reaches a list that shows the old one: the log of what the list is told.
    void followsASnapshot_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("log");
        QTest::addRow("inserted in the middle") << "a b c d"
                                                << "a b x y c d" << QStringList{"+2..3"};
        QTest::addRow("inserted at both ends") << "a b c"
                                               << "x a b c y" << QStringList{"+0..0", "+4..4"};
        QTest::addRow("removed") << "a b c d e"
                                 << "a c e" << QStringList{"-1..1", "-2..2"};
        QTest::addRow("removed at both ends") << "a b c d"
                                              << "b c" << QStringList{"-0..0", "-2..2"};
        QTest::addRow("removed and inserted")
            << "a b c d e"
            << "x a y c e z" << QStringList{"+0..0", "-2..2", "+2..2", "-4..4", "+5..5"};
        QTest::addRow("a kept row's price changed") << "a b c"
                                                    << "a b=150 c" << QStringList{};
        QTest::addRow("kept rows in another order") << "a b c"
                                                    << "b a c x" << QStringList{"reset"};
        QTest::addRow("from none") << ""
                                   << "a b" << QStringList{"reset"};
        QTest::addRow("to none") << "a b"
                                 << "" << QStringList{"reset"};
        QTest::addRow("nothing kept") << "a b"
                                      << "x y" << QStringList{"reset"};
        QString many;
        QString interleaved;
        for (int row = 0; row <= ResultRowsModel::maxChangeRuns; ++row) {
            many += QStringLiteral(" r%1").arg(row);
            interleaved += QStringLiteral(" r%1 n%1").arg(row);
        }
        QTest::addRow("changed in too many places") << many << interleaved << QStringList{"reset"};
    }

    void followsASnapshot()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, log);
        const auto view = makeView(before);
        ResultRowsModel& model = *view->results()->rows();
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ModelMirror mirror(&model);

        view->results()->setAllRealOffers(rowsOf(after));
        QCOMPARE(mirror.log, log);
        QCOMPARE(keysShown(model).join(u' '), keysOfTokens(after));
        // Every value the list holds, backgrounds by position included, was told to it.
        QCOMPARE(mirror.rows, mirror.modelRows());
    }

    // Rows inserted into shown rows are marked for a moment and the mark's end is told; rows of a reset
    // are not marked.
    void insertedRowsAreMarkedForAMoment()
    {
        const auto view = makeView(QStringLiteral("a b c"));
        ResultRowsModel& model = *view->results()->rows();
        ModelMirror mirror(&model);
        const auto arrived = [&model] {
            QStringList keys;
            for (int row = 0; row < model.rowCount(); ++row) {
                if (model.index(row, 0).data(ResultRowsModel::ArrivedRole).toBool())
                    keys.append(keysShown(model).at(row));
            }
            return keys;
        };
        QCOMPARE(arrived(), QStringList());

        view->results()->setAllRealOffers(rowsOf(QStringLiteral("x a b c")));
        QCOMPARE(arrived(), QStringList{"x"});
        QTest::qWait(int(ResultRowsModel::arrivalMarkDuration.count() / 2));
        // A later batch has a moment of its own.
        view->results()->setAllRealOffers(rowsOf(QStringLiteral("x a b y c")));
        QCOMPARE(arrived(), QStringList({"x", "y"}));
        QTRY_COMPARE(arrived(), QStringList{"y"});
        QCOMPARE(mirror.rows, mirror.modelRows());
        QTRY_COMPARE(arrived(), QStringList());
        QCOMPARE(mirror.rows, mirror.modelRows());

        view->results()->setAllRealOffers(rowsOf(QStringLiteral("y x")));
        QCOMPARE(mirror.log.last(), QStringLiteral("reset"));
        QCOMPARE(arrived(), QStringList());
    }

    // While held the rows stay as shown; on release only the latest snapshot is taken, in one change.
    void heldRowsTakeTheLatestOnRelease()
    {
        const auto view = makeView(QStringLiteral("a b c"));
        ResultRowsModel& model = *view->results()->rows();
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ModelMirror mirror(&model);
        QSignalSpy heldChanged(&model, &ResultRowsModel::heldChanged);

        model.setHeld(true);
        view->results()->setAllRealOffers(rowsOf(QStringLiteral("a b x c")));
        view->results()->setAllRealOffers(rowsOf(QStringLiteral("a y c")));
        QCOMPARE(keysShown(model), QStringList({"a", "b", "c"}));
        QCOMPARE(mirror.log, QStringList());
        // What the user opens or puts into the cart meanwhile is still shown.
        view->results()->toggleExpanded(QStringLiteral("autoeuro|b"));
        QVERIFY(model.index(1, 0).data(ResultRowsModel::ExpandedRole).toBool());

        model.setHeld(false);
        QCOMPARE(heldChanged.count(), 2);
        QCOMPARE(mirror.log, QStringList({"-1..1", "+1..1"}));
        QCOMPARE(keysShown(model), QStringList({"a", "y", "c"}));
        QCOMPARE(mirror.rows, mirror.modelRows());

        // A release with nothing new tells nothing.
        model.setHeld(true);
        model.setHeld(false);
        QCOMPARE(mirror.log.size(), 2);
    }
};

KORVALA_TEST(ResultRowsModelTest)

#include "ResultRowsModelTest.moc"

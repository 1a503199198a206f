/*
 * Checks how header taps build the sort rules and how those rules order the rows of the results
 * table. The first pair of methods replays taps on an empty rule list and reads back the titles,
 * where a number gives the rule's rank and an arrow its direction. The second pair sorts small row
 * lists and compares the keys that come out. Rules apply in list order, and rows that tie under
 * every rule keep their input order, so the input order of each list is part of the test.
 */
#include "ui/KVSortRule.h"

#include "model/ReferenceTime.h"
#include "support/OfferFixtures.h"
#include "support/TestRegistry.h"
#include "ui/RowFixtures.h"

#include <QTest>
#include <QTimeZone>
#include <limits>

// The titles below fix the positions in every expected header list, so a title added there needs a
// place in each row of the first test.
class KVSortRuleTest : public QObject {
    Q_OBJECT

    const QStringList titles{QStringLiteral("Производитель"), QStringLiteral("Цена"), QStringLiteral("Срок"),
                             QStringLiteral("Доставка"), QStringLiteral("Наименование")};

private Q_SLOTS:
    void tapsAddOrFlipRules_data()
    {
        // Taps are raw header titles rather than columns, so the lookup from title to column is
        // tested along with the flipping.
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QStringList>("headers"); // sortHeaderTitle of each of `titles` afterwards
        QTest::addRow("none") << QStringList() << titles;
        QTest::addRow("price once") << QStringList{"Цена"}
                                    << QStringList{"Производитель", "Цена 1↑", "Срок", "Доставка",
                                                   "Наименование"};
        QTest::addRow("price twice") << QStringList{"Цена", "Цена"}
                                     << QStringList{"Производитель", "Цена 1↓", "Срок", "Доставка",
                                                    "Наименование"};
        QTest::addRow("price three times")
            << QStringList{"Цена", "Цена", "Цена"}
            << QStringList{"Производитель", "Цена 1↑", "Срок", "Доставка", "Наименование"};
        // Both titles lead to one column: the first tap adds the rule going up, the second flips
        // it, and both headers then show 1↓.
        QTest::addRow("two titles of one column")
            << QStringList{"Срок", "Доставка"}
            << QStringList{"Производитель", "Цена", "Срок 1↓", "Доставка 1↓", "Наименование"};
        // The third tap flips price where it stands. It keeps rank 1 and the manufacturer keeps
        // rank 2, though price was tapped last.
        QTest::addRow("a flip keeps the rank")
            << QStringList{"Цена", "Производитель", "Цена"}
            << QStringList{"Производитель 2↑", "Цена 1↓", "Срок", "Доставка", "Наименование"};
        // None of these has a sort column, so no rule appears. The lower-case "цена" shows that
        // the lookup is case-sensitive.
        QTest::addRow("titles that do not sort")
            << QStringList{"Наименование", "Кол-во", "Поставщик", "цена"} << titles;
    }

    void tapsAddOrFlipRules()
    {
        QFETCH(QStringList, taps);
        QFETCH(QStringList, headers);
        QList<KVSortRule> rules;
        for (const QString& title : taps) {
            // A title without a column gives an empty optional, and the tap is skipped.
            if (const auto column = sortColumnForTitle(title))
                toggleSortRule(rules, *column);
        }
        QStringList shown;
        for (const QString& title : titles)
            shown.append(sortHeaderTitle(title, rules));
        QCOMPARE(shown, headers);

        resetSortRules(rules);
        QVERIFY(rules.isEmpty());
    }

    void sortedByRules_data()
    {
        QTest::addColumn<QList<PartOffer>>("rows");
        QTest::addColumn<QList<KVSortRule>>("rules");
        QTest::addColumn<QStringList>("order");
        using C = KVSortColumn;
        // Each builder varies only the value under test and holds the others equal, so nothing
        // else can decide the order.
        const auto withDelivery = [](const char* key, std::optional<qint64> days) {
            return makeRow(QString::fromLatin1(key), QStringLiteral("AutoEuro"), QStringLiteral("MANN"),
                           QStringLiteral("W712"), 100, days);
        };
        const auto withRisk = [](const char* key, std::optional<double> risk) {
            return makeRow(QString::fromLatin1(key), QStringLiteral("AutoEuro"), QStringLiteral("MANN"),
                           QStringLiteral("W712"), 100, 1, risk);
        };
        const auto withBrand = [](const char* key, const char* brand, double price) {
            return makeRow(QString::fromLatin1(key), QStringLiteral("AutoEuro"), QString::fromUtf8(brand),
                           QStringLiteral("W712"), price);
        };
        // The row without a delivery stands before the huge one, which makes their tie visible in
        // the results.
        const QList<PartOffer> deliveries{withDelivery("two", 2), withDelivery("none", std::nullopt),
                                          withDelivery("one", 1),
                                          withDelivery("huge", std::numeric_limits<qint64>::max())};
        QTest::addRow("no rules keep the input order")
            << deliveries << QList<KVSortRule>() << QStringList{"two", "none", "one", "huge"};
        // A missing delivery counts as the greatest integer: equal to one that large, so the input decides.
        QTest::addRow("missing delivery last going up")
            << deliveries << QList<KVSortRule>{{C::delivery, true}}
            << QStringList{"one", "two", "none", "huge"};
        // Going down is not the reverse of going up: the tied pair stays as none, huge in both
        // directions.
        QTest::addRow("missing delivery first going down")
            << deliveries << QList<KVSortRule>{{C::delivery, false}}
            << QStringList{"none", "huge", "two", "one"};
        // Rows as a search makes them: a delivery at a date and time sorts by its day among those in days.
        {
            // A fixed moment and zone keep the day count independent of the machine. From 3
            // January 23:30 to 5 January 09:00 is 33.5 hours but two calendar days. Counted as one
            // full day, "dated" would tie with "one" and come before it by input order.
            const QTimeZone zone("Asia/Yekaterinburg");
            const QDateTime now(QDate(2026, 1, 3), QTime(23, 30), zone);
            const auto offer = [](const char* key, std::optional<QString> description) {
                SupplierOffer result = makeTestOffer(QStringLiteral("autoeuro"), QString::fromLatin1(key));
                result.deliveryDescription = std::move(description);
                return result;
            };
            SupplierOffer dated = offer("dated", QStringLiteral("5 янв., 09:00"));
            dated.deliveryDate = ReferenceTime::fromDateTime(QDateTime(QDate(2026, 1, 5), QTime(9, 0), zone));
            const QList<SupplierOffer> offers{offer("none", std::nullopt),
                                              offer("three", QStringLiteral("3 дн.")), dated,
                                              offer("one", QStringLiteral("1 дн."))};
            QTest::addRow("a date by its day, none last")
                << PartOffer::fromSupplierOffers(offers, now, zone) << QList<KVSortRule>{{C::delivery, true}}
                << QStringList{"one", "dated", "three", "none"};
        }
        // The zero risk is written as -0.0, which compares equal to 0.0 and must still sort below
        // 0.1.
        const QList<PartOffer> risks{withRisk("half", 0.5), withRisk("none", std::nullopt),
                                     withRisk("tenth", 0.1), withRisk("zero", -0.0)};
        QTest::addRow("missing risk last going up")
            << risks << QList<KVSortRule>{{C::risk, true}} << QStringList{"zero", "tenth", "half", "none"};
        QTest::addRow("missing risk first going down")
            << risks << QList<KVSortRule>{{C::risk, false}} << QStringList{"none", "half", "tenth", "zero"};
        const QList<PartOffer> brands{withBrand("mann", "mann", 1), withBrand("lower", "bosch", 1),
                                      withBrand("ate", "ATE", 1), withBrand("upper", "BOSCH", 2)};
        QTest::addRow("texts ignore case, then the input decides")
            << brands << QList<KVSortRule>{{C::manufacturer, true}}
            << QStringList{"ate", "lower", "upper", "mann"};
        // Going down, mann leads and the two spellings of bosch tie. The price rule, also going
        // down, puts upper (2) before lower (1).
        QTest::addRow("texts ignore case, then the next rule decides")
            << brands << QList<KVSortRule>{{C::manufacturer, false}, {C::price, false}}
            << QStringList{"mann", "upper", "lower", "ate"};
        // Price leads, so a1 and b1 at 1 precede a2 at 2, and the manufacturer only settles the
        // first two. With the manufacturer leading, the order would be a1, a2, b1.
        QTest::addRow("first rule first")
            << QList<PartOffer>{withBrand("b1", "B", 1), withBrand("a2", "A", 2), withBrand("a1", "A", 1)}
            << QList<KVSortRule>{{C::price, true}, {C::manufacturer, true}} << QStringList{"a1", "b1", "a2"};
    }

    void sortedByRules()
    {
        QFETCH(QList<PartOffer>, rows);
        QFETCH(QList<KVSortRule>, rules);
        QFETCH(QStringList, order);
        // The leading :: is needed because this slot has the same name as the function under test
        // and hides it inside the class.
        QCOMPARE(keysOf(::sortedByRules(rows, rules)), order);
    }
};

KORVALA_TEST(KVSortRuleTest)
#include "KVSortRuleTest.moc"

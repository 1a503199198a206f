/*
 * Checks the plain-text order that CartOrder produces from cart lines: the full text, the totals,
 * and the snapshot taken from a live CartStore. The text and totals tests are table-driven, so
 * their data slots build the lines and expected strings, and the test slots format the lines under
 * a Russian default locale. The last test goes through a real store on a temporary settings file,
 * because sorting and the difference between a finished and a running check come from the store.
 * Expected strings are compared in full, so a change in wording, spacing or a line break shows up
 * as a failure.
 */
#include "cart/CartOrder.h"

#include "cart/CartStore.h"
#include "support/OfferFixtures.h"
#include "support/TestRegistry.h"

#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using Line = CartOrder::Line;
using Check = CartStore::CheckResult;

namespace {

// Builds an offer whose supplier, price and currency are all chosen by the caller, since these are
// what the order text prints.
SupplierOffer item(const QString& supplierID, const QString& supplierName, const QString& brand,
                   const QString& article, const QString& name, const char* price, const QString& currency)
{
    // The article is passed twice, first as the supplier's offer key and then as the article
    // itself, so items of one supplier get different ids as long as their articles differ.
    SupplierOffer offer = makeTestOffer(supplierID, article, brand, article, name);
    offer.supplierName = supplierName;
    // The parsed price is dereferenced without a check, so the literal passed in must be a valid
    // decimal such as "125.5".
    offer.price = *Decimal::fromString(QString::fromLatin1(price));
    offer.currency = currency;
    return offer;
}

// A small cart in two currencies; the portal's name comes with a line break and a trailing space.
QList<Line> twoCurrencies()
{
    // The lines are deliberately not in id order: autopiter stands before autoliga. The text tests
    // expect this order to be kept, while the store test expects the cart to swap the last two.
    return {
        {item(QStringLiteral("autoeuro"), QStringLiteral("AutoEuro"), QStringLiteral("MANN-FILTER"),
              QStringLiteral("W 712/75"), QStringLiteral("Фильтр масляный"), "125.5", QStringLiteral("RUB")),
         2, std::nullopt},
        {item(QStringLiteral("autopiter"), QStringLiteral("Autopiter"), QStringLiteral("BOSCH"),
              QStringLiteral("0 451 103 316"), QStringLiteral("Фильтр масляный"), "12.4",
              QStringLiteral("EUR")),
         3, std::nullopt},
        {item(QStringLiteral("autoliga"), QStringLiteral("Автолига"), QStringLiteral("SAKURA"),
              QStringLiteral("C-1110"), QStringLiteral("Фильтр\nмасляный "), "99.99", QStringLiteral("RUB")),
         1, std::nullopt},
    };
}

// Gives a moment in 2025 at 31 seconds past the minute. The expected texts stop at minutes, so
// 10:42:31 has to appear as "10:42".
QDateTime localTime(int month, int day, int hour, int minute)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute, 31));
}

// Sets the application's default locale for one test and puts the old one back.
class DefaultLocale {
public:
    // m_previous is initialised before this body runs, and a default-constructed QLocale takes the
    // current default. It therefore holds the old locale by the time the new one is set.
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    // Runs on early return too, so a failed QCOMPARE does not leave the changed locale to later
    // tests.
    ~DefaultLocale() { QLocale::setDefault(m_previous); }
    // A copy would put the locale back a second time, at a moment nobody chose, so copying is
    // ruled out.
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    QLocale m_previous;
};

} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one with the same name plus
// "_data", so the two names must change together. The column names must also match the QFETCH
// variables.
class CartOrderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void text_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QString>("expected");

        // An empty cart gives a single sentence, with neither the heading nor a totals block.
        QTest::addRow("empty") << QList<Line>{} << QStringLiteral("Корзина пока пуста.\n");

        // Without a check there is no "Проверено" line at all. Totals are 3 × 12.40 = 37.20 EUR
        // and 251.00 + 99.99 = 350.99 RUB, and the line break inside the third name has become a
        // space.
        QTest::addRow("two currencies, never checked")
            << twoCurrencies()
            << QStringLiteral("Список заказа\n"
                              "1. MANN-FILTER · W 712/75 — Фильтр масляный\n"
                              "   2 шт. × 125.50 RUB = 251.00 RUB\n"
                              "   Поставщик: AutoEuro\n"
                              "2. BOSCH · 0 451 103 316 — Фильтр масляный\n"
                              "   3 шт. × 12.40 EUR = 37.20 EUR\n"
                              "   Поставщик: Autopiter\n"
                              "3. SAKURA · C-1110 — Фильтр масляный\n"
                              "   1 шт. × 99.99 RUB = 99.99 RUB\n"
                              "   Поставщик: Автолига\n"
                              "\n"
                              "Итого: 37.20 EUR\n"
                              "Итого: 350.99 RUB\n");

        QList<Line> checked = twoCurrencies();
        checked[0].lastCheck =
            Check{QStringLiteral("Совпадает по AutoEuro API (не гарантия заказа)"), localTime(3, 14, 10, 42)};
        // A status starting with "Изменилось" is summed up as "Не актуально", while the matching
        // one above becomes "Актуально". The status text itself follows the summary unchanged.
        checked[1].lastCheck = Check{QStringLiteral("Изменилось по Autopiter API — Цена: 12.4 → 13.0 EUR"),
                                     localTime(4, 1, 9, 5)};
        // The third line stays unchecked, which shows that the check line is decided per item and
        // not for the whole order.
        QTest::addRow("two currencies, two checked")
            << checked
            << QStringLiteral(
                   "Список заказа\n"
                   "1. MANN-FILTER · W 712/75 — Фильтр масляный\n"
                   "   2 шт. × 125.50 RUB = 251.00 RUB\n"
                   "   Поставщик: AutoEuro\n"
                   "   Проверено 14.03.2025 10:42: Актуально. Совпадает по AutoEuro API (не гарантия "
                   "заказа)\n"
                   "2. BOSCH · 0 451 103 316 — Фильтр масляный\n"
                   "   3 шт. × 12.40 EUR = 37.20 EUR\n"
                   "   Поставщик: Autopiter\n"
                   "   Проверено 01.04.2025 09:05: Не актуально. Изменилось по Autopiter API — Цена: 12.4 → "
                   "13.0 EUR\n"
                   "3. SAKURA · C-1110 — Фильтр масляный\n"
                   "   1 шт. × 99.99 RUB = 99.99 RUB\n"
                   "   Поставщик: Автолига\n"
                   "\n"
                   "Итого: 37.20 EUR\n"
                   "Итого: 350.99 RUB\n");

        // A delivery line only where the offer states one, worded as the results table words it: a date and
        // time as the offer gives it, days whole.
        QList<Line> delivered = twoCurrencies();
        // Both a description and a date are set here; the expected line carries the description
        // word for word.
        delivered[0].offer.deliveryDescription = QStringLiteral("5 янв., 09:00");
        delivered[0].offer.deliveryDate = 789'282'000;
        delivered[0].lastCheck =
            Check{QStringLiteral("Совпадает по AutoEuro API (не гарантия заказа)"), localTime(3, 14, 10, 42)};
        // A fractional number of days is printed whole, so 2.6 becomes 3.
        delivered[1].offer.deliveryDescription = QStringLiteral("2.6\u00A0дн.");
        // This wording gives neither a date nor a number of days, so the third item is expected to
        // have no delivery line.
        delivered[2].offer.deliveryDescription = QStringLiteral("под заказ");
        QTest::addRow("deliveries")
            << delivered
            << QStringLiteral(
                   "Список заказа\n"
                   "1. MANN-FILTER · W 712/75 — Фильтр масляный\n"
                   "   2 шт. × 125.50 RUB = 251.00 RUB\n"
                   "   Поставщик: AutoEuro\n"
                   "   Доставка: 5 янв., 09:00\n"
                   "   Проверено 14.03.2025 10:42: Актуально. Совпадает по AutoEuro API (не гарантия "
                   "заказа)\n"
                   "2. BOSCH · 0 451 103 316 — Фильтр масляный\n"
                   "   3 шт. × 12.40 EUR = 37.20 EUR\n"
                   "   Поставщик: Autopiter\n"
                   "   Доставка: 3 дн.\n"
                   "3. SAKURA · C-1110 — Фильтр масляный\n"
                   "   1 шт. × 99.99 RUB = 99.99 RUB\n"
                   "   Поставщик: Автолига\n"
                   "\n"
                   "Итого: 37.20 EUR\n"
                   "Итого: 350.99 RUB\n");

        // Keeps just the last line, which must then be numbered 1 and leave a single RUB total.
        QList<Line> failed = twoCurrencies().mid(2);
        failed[0].lastCheck = Check{QStringLiteral("Не удалось подтвердить: портал вернул нестабильный ID"),
                                    localTime(12, 31, 23, 59)};
        // A check that could not be completed gets a summary of its own, so the reader does not
        // take it for a changed offer.
        QTest::addRow("one item, its check failed")
            << failed
            << QStringLiteral("Список заказа\n"
                              "1. SAKURA · C-1110 — Фильтр масляный\n"
                              "   1 шт. × 99.99 RUB = 99.99 RUB\n"
                              "   Поставщик: Автолига\n"
                              "   Проверено 31.12.2025 23:59: Не удалось проверить. Не удалось подтвердить: "
                              "портал вернул нестабильный ID\n"
                              "\n"
                              "Итого: 99.99 RUB\n");
    }

    void text()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(QString, expected);
        // Numbers and dates must not follow the device's language.
        const DefaultLocale russian{QLocale(QLocale::Russian)};
        // Russian formatting would write a decimal comma, so the points in the expected amounts
        // show that the locale is not used.
        QCOMPARE(CartOrder{lines}.text(), expected);
    }

    void totals_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QStringList>("expected");

        // The price text also serves as the article, which gives lines with different prices
        // different ids without another parameter.
        const auto line = [](const char* price, const char* currency, int quantity) {
            return Line{item(QStringLiteral("autoeuro"), QStringLiteral("AutoEuro"), QStringLiteral("MANN"),
                             QString::fromLatin1(price), QString(), price, QString::fromLatin1(currency)),
                        quantity, std::nullopt};
        };
        QTest::addRow("empty cart") << QList<Line>{} << QStringList{};
        // 125.5 × 2 = 251.00 and 0.1 × 3 = 0.30, so the one RUB total is 251.30.
        QTest::addRow("quantities multiply") << QList<Line>{line("125.5", "RUB", 2), line("0.1", "RUB", 3)}
                                             << QStringList{QStringLiteral("Итого: 251.30 RUB")};
        // RUB comes first in the lines but EUR first in the result, because totals are sorted by
        // currency code. The two USD lines lie apart and still merge: 5 × 2 + 0.75 = 10.75.
        QTest::addRow("one total per currency, by code")
            << QList<Line>{line("100", "RUB", 1), line("5", "USD", 2), line("1.25", "EUR", 1),
                           line("0.75", "USD", 1)}
            << QStringList{QStringLiteral("Итого: 1.25 EUR"), QStringLiteral("Итого: 100.00 RUB"),
                           QStringLiteral("Итого: 10.75 USD")};
        // 12345.6 × 999 = 12333254.4, printed with two decimals. A Russian locale would put spaces
        // between the thousands.
        QTest::addRow("large, without group separators")
            << QList<Line>{line("12345.6", "RUB", 999)}
            << QStringList{QStringLiteral("Итого: 12333254.40 RUB")};
    }

    void totals()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(QStringList, expected);
        const DefaultLocale russian{QLocale(QLocale::Russian)};
        QCOMPARE(CartOrder{lines}.totalTexts(), expected);
    }

    // The order is the cart as it stands: its order, its quantities and only finished checks.
    void orderFollowsTheCart()
    {
        // Declared before the settings so that it is destroyed after them; the directory must
        // still exist when QSettings writes its file on destruction.
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("cart.ini")), QSettings::IniFormat);
        CartStore cart(settings);
        const QList<Line> lines = twoCurrencies();
        for (const Line& line : lines) {
            // The item has to be in the cart before its quantity is set, because the store ignores
            // a quantity for an id it does not hold.
            cart.toggleCart(line.offer.id(), {line.offer});
            cart.setCartQuantity(line.offer.id(), line.quantity);
        }
        const Check verdict{QStringLiteral("Совпадает по Autopiter API (не гарантия заказа)"),
                            localTime(5, 2, 8, 0)};
        // A finished check is recorded with its time, whereas the next call sets a bare status for
        // a check still running. Only the first may reach the order as lastCheck.
        cart.setCheckResult(lines[1].offer.id(), verdict);
        cart.setFreshness(lines[0].offer.id(), QStringLiteral("Проверяется…"));

        const CartOrder order = CartOrder::of(cart);
        QCOMPARE(order.lines.size(), 3);
        QCOMPARE(order.lines[0].offer, lines[0].offer);
        QCOMPARE(order.lines[1].offer, lines[2].offer);
        QCOMPARE(order.lines[2].offer, lines[1].offer);
        QCOMPARE(order.lines[0].quantity, 2);
        QCOMPARE(order.lines[2].quantity, 3);
        // The running status of the first item must not be printed as a result, so its line
        // carries no check.
        QVERIFY(!order.lines[0].lastCheck);
        QCOMPARE(order.lines[2].lastCheck, std::optional<Check>(verdict));
    }
};

KORVALA_TEST(CartOrderTest)

#include "CartOrderTest.moc"

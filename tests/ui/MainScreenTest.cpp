#include "support/SupplierStandIns.h"
#include "model/KorvalaError.h"
#include "model/PartialOffersError.h"
#include "search/RecentSearches.h"
#include "suppliers/SupplierPreferences.h"
#include "support/OfferFixtures.h"
#include "support/TestRegistry.h"
#include "ui/ContentView.h"
#include "ui/OfferResults.h"
#include "ui/ResultFilters.h"
#include "ui/ResultRowsModel.h"
#include "ui/RowFixtures.h"
#include "ui/RowStyle.h"
#include "ui/SavedResults.h"
#include "ui/SearchField.h"
#include "ui/SearchMood.h"
#include "ui/SupplierOutcomes.h"

#include <QCoroSignal>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Holds a supplier's answer back until the test lets it go, so the search stays loading meanwhile.
class Gate : public QObject {
    Q_OBJECT

public:
    // The signal is not remembered: it releases only an answer that is already waiting, so the
    // search must have reached its supplier before this is called.
    void open() { Q_EMIT opened(); }

Q_SIGNALS:
    void opened();
};

// What the screen's one supplier (AutoEuro) answers to the next search.
struct Answer {
    // Returned only when neither failure nor thrown is set. Left empty, it stands for a supplier
    // that answered with nothing.
    QList<SupplierOffer> offers;
    // Becomes the description of a KorvalaError, and wins over thrown when both are set.
    std::optional<QString> failure;
    std::exception_ptr thrown; // thrown as it is, when set
    // Not owned. The gate must outlive the search that waits on it.
    Gate* gate = nullptr;      // when set, the answer waits for it
};

// Takes its argument by value so that the coroutine keeps its own copy while suspended. With a
// reference, a change to m_next during the wait would change the answer already under way.
QCoro::Task<QList<SupplierOffer>> answer(Answer given)
{
    if (given.gate)
        co_await qCoro(given.gate, &Gate::opened);
    if (given.failure)
        throw KorvalaError(*given.failure);
    // Rethrowing the stored pointer keeps the exact exception type, so a PartialOffersError
    // arrives with its offers and detail.
    if (given.thrown)
        std::rethrow_exception(given.thrown);
    co_return given.offers;
}

// An AutoEuro offer of MANN OC90 with the given refusal risk in percent.
SupplierOffer offer(const QString& key, std::optional<double> risk = std::nullopt)
{
    // The key becomes the second half of the row id: offer "1" is shown as "autoeuro|1".
    SupplierOffer result = makeTestOffer(QStringLiteral("autoeuro"), key);
    result.supplierName = QStringLiteral("AutoEuro");
    if (risk)
        result.rejectRate = Decimal::fromDouble(*risk);
    return result;
}

// A scripted random source: the given indexes in turn, then 0; a draw over anything but the hundred
// phrases gives an index out of range.
SearchMood::RandomIndex scripted(QList<int> indexes)
{
    // The lambda is mutable because every draw removes an index from its own list. A source is
    // therefore used up by one run, and a test that needs a new sequence sets a new source.
    return [indexes = std::move(indexes)](int bound) mutable {
        if (bound != 100)
            return -1;
        return indexes.isEmpty() ? 0 : indexes.takeFirst();
    };
}

} // namespace

// Each test gets a fresh view from init(). The members are declared in the order they depend on
// each other, so destruction runs the other way and the view goes before the preferences and
// settings it was built on.
class MainScreenTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_profile;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<SupplierPreferences> m_preferences;
    // Read when a search calls the supplier, not when the view is built, so it has to be filled
    // before runSearch().
    Answer m_next;
    std::unique_ptr<ContentView> m_view;

    // Types the query, runs the search and waits until it has ended.
    void searchAndWait(const QString& query)
    {
        // The spy has to exist before the search starts, or an early finish would be missed.
        QSignalSpy finished(m_view->search(), &SearchViewModel::searchFinished);
        m_view->field()->setQuery(query);
        m_view->field()->runSearch();
        // On a timeout this macro records the failure and leaves this helper only; the calling
        // test carries on with its next line.
        QVERIFY(finished.wait(5000));
    }

    // Reads the ids through the model's role in row order, so filters, sorting and hidden rows are
    // all reflected.
    QStringList displayedIds() const
    {
        QStringList ids;
        const ResultRowsModel& rows = *m_view->results()->rows();
        for (int row = 0; row < rows.rowCount(); ++row)
            ids.append(rows.index(row).data(ResultRowsModel::OfferIdRole).toString());
        return ids;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The search appends to the performance log under the data directory.
        qputenv("XDG_DATA_HOME", m_profile.filePath(QStringLiteral("data")).toUtf8());
    }

    void init()
    {
        // The file is named after the test function, so all data rows of one function share it.
        // That is why it is cleared right after opening.
        m_settings = std::make_unique<QSettings>(
            m_profile.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())),
            QSettings::IniFormat);
        m_settings->clear();
        m_preferences = std::make_unique<SupplierPreferences>(*m_settings);
        (void)m_preferences->setEnabled(SupplierKind::autoEuro, true);
        // Drops the previous test's answer, including a gate pointer to an object that no longer
        // exists.
        m_next = {};
        SearchStandIns calls;
        // Captures this rather than an answer, so every search takes whatever m_next holds at that
        // moment.
        calls.autoEuro = [this](QString) { return answer(m_next); };
        m_view = std::make_unique<ContentView>(*m_preferences, calls);
    }

    // Ends the view while its preferences still exist; the next init() replaces them.
    void cleanup() { m_view.reset(); }

    void phraseRotatesWhileLoadingAndStopsWithIt()
    {
        // The default pace is checked first, because the test shortens it below.
        QCOMPARE(m_view->field()->mood()->interval(), 1800ms);
        // Expected from these draws: 7 shows 7, the second 7 moves on to 8, 99 shows 99, the
        // second 99 wraps to 0, and 3 shows 3.
        m_view->field()->mood()->setRandomSource(scripted({7, 7, 99, 99, 3}));
        m_view->field()->mood()->setInterval(15ms);
        Gate gate;
        // Holds the search in its loading state for as long as the phrases are being collected.
        m_next.gate = &gate;
        QList<int> shown;
        connect(m_view->field(), &SearchField::moodChanged, this,
                [&] { shown.append(m_view->field()->moodIndex()); });
        QSignalSpy loading(m_view->search(), &SearchViewModel::isLoadingChanged);
        m_view->field()->setQuery(QStringLiteral("OC90"));
        m_view->field()->runSearch();
        // wait() counts only signals sent while it runs, so the loading change has to come after
        // runSearch() has returned.
        QVERIFY(loading.wait());

        // A random start; a draw equal to the phrase shown moves on to the next one, past the end to the
        // first.
        QTRY_VERIFY(shown.size() >= 5);
        // Only the first five are compared, since the timer may have added more phrases before the
        // check.
        QCOMPARE(shown.mid(0, 5), QList<int>({7, 8, 99, 0, 3}));
        QCOMPARE(m_view->results()->contentCase(), OfferResults::ContentCase::Progress);
        // While loading, the status line is the phrase alone, with no duration or result text.
        QCOMPARE(m_view->field()->statusText(), SearchMood::phrases().at(m_view->field()->moodIndex()));
        QCOMPARE(m_view->field()->moodPhrase(), m_view->field()->statusText());

        gate.open();
        QTRY_VERIFY(!m_view->search()->isLoading());
        QVERIFY(!m_view->field()->mood()->isRotating());
        // 100 ms covers more than six intervals of 15 ms, so a timer left running would show up in
        // the list.
        shown.clear();
        QTest::qWait(100);
        QCOMPARE(shown, QList<int>());
        // Only the end is compared because the line begins with the measured duration, which
        // varies.
        QVERIFY(m_view->field()->statusText().endsWith(
            QStringLiteral(" · По артикулу OC90 предложения не найдены.")));

        // The next search starts from a fresh draw, not from where the last one stopped.
        m_view->field()->mood()->setRandomSource(scripted({55}));
        // An interval this long leaves room for the first draw only, so the list must be exactly
        // 55.
        m_view->field()->mood()->setInterval(10s);
        m_next.gate = &gate;
        m_view->field()->runSearch();
        QTRY_COMPARE(shown, QList<int>({55}));
        // The gate is local, so the second search is let go and finished before the test returns.
        gate.open();
        QTRY_VERIFY(!m_view->field()->mood()->isRotating());
    }

    void phrasesAreTheHundredOfTheScreen()
    {
        const QStringList& phrases = SearchMood::phrases();
        // The same hundred is the bound that scripted() insists on; a change in the number of
        // phrases has to be made in both places.
        QCOMPARE(phrases.size(), 100);
        // A set drops duplicates, so an equal size proves that no phrase occurs twice.
        QCOMPARE(QSet<QString>(phrases.begin(), phrases.end()).size(), 100);
        QCOMPARE(phrases.first(), QStringLiteral("Проверяю полки поставщиков"));
        QCOMPARE(phrases.at(29), QStringLiteral("Я Korvala — занимаюсь поиском"));
        QCOMPARE(phrases.last(), QStringLiteral("Формирую таблицу"));
    }

    void screenAfter_data()
    {
        using Steps = std::function<void(MainScreenTest&)>;
        // The steps are stored as a function and run later by the test itself, after init() has
        // made the view for that data row.
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<OfferResults::ContentCase>("content");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("status"); // a pattern
        QTest::addColumn<bool>("counters");

        // Matches any duration with a decimal comma and one digit after it, such as "Поиск: 0,4 с
        // · ". The rows append the rest of the line and the closing $.
        const QString duration = QStringLiteral("^Поиск: \\d+,\\d с · ");
        // No search has run, so the status pattern has no duration in front.
        QTest::addRow("before any search")
            << Steps([](MainScreenTest&) {}) << OfferResults::ContentCase::ReadyToSearch
            << QStringLiteral("Готово к поиску") << QStringLiteral("magnifyingglass")
            << QStringLiteral("Введите учётные данные поставщиков в настройках, чтобы начать поиск.")
            << QStringLiteral("^Реальный поиск · AutoEuro / Autopiter / Автолига$") << false;
        // The query is typed in lower case and reported as OC90. With a table on screen, the empty
        // state's title, symbol and description are all empty.
        QTest::addRow("rows found") << Steps([](MainScreenTest& test) {
            test.m_next.offers = {offer(QStringLiteral("1")), offer(QStringLiteral("2"))};
            test.searchAndWait(QStringLiteral("oc90"));
        }) << OfferResults::ContentCase::Table
                                    << QString() << QString() << QString()
                                    << duration + QStringLiteral("OC90 — найдено предложений: 2$") << true;
        // The supplier's error goes into the description, while the status line says only that the
        // search has ended.
        QTest::addRow("failed") << Steps([](MainScreenTest& test) {
            test.m_next.failure = QStringLiteral("нет связи.");
            test.searchAndWait(QStringLiteral("OC90"));
        }) << OfferResults::ContentCase::SearchFailed
                                << QStringLiteral("Поиск не выполнен")
                                << QStringLiteral("exclamationmark.triangle")
                                << QStringLiteral("AutoEuro: нет связи.")
                                << duration + QStringLiteral("Поиск завершён$") << false;
        QTest::addRow("nothing found")
            << Steps([](MainScreenTest& test) { test.searchAndWait(QStringLiteral("OC90")); })
            << OfferResults::ContentCase::NoOffers << QStringLiteral("Предложения не найдены")
            << QStringLiteral("line.3.horizontal.decrease.circle")
            << QStringLiteral("По артикулу OC90 предложения не найдены.")
            << duration + QStringLiteral("По артикулу OC90 предложения не найдены.$") << false;
        // Risks of 5 and 7 percent exceed the starting limit of 1 percent, so the table is empty
        // although two offers were found. The counters stay visible, unlike after a search that
        // found nothing.
        QTest::addRow("every row too risky")
            << Steps([](MainScreenTest& test) {
                   test.m_next.offers = {offer(QStringLiteral("1"), 5.0), offer(QStringLiteral("2"), 7.0)};
                   test.searchAndWait(QStringLiteral("OC90"));
               })
            << OfferResults::ContentCase::NoOffers << QStringLiteral("Предложения не найдены")
            << QStringLiteral("line.3.horizontal.decrease.circle")
            << QStringLiteral("OC90 — найдено предложений: 2")
            << duration + QStringLiteral("OC90 — найдено предложений: 2$") << true;
        // The supplier is chosen after the search, since the filter works on rows already
        // received. The only offer is AutoEuro's, so none is left.
        QTest::addRow("another supplier chosen")
            << Steps([](MainScreenTest& test) {
                   test.m_next.offers = {offer(QStringLiteral("1"))};
                   test.searchAndWait(QStringLiteral("OC90"));
                   test.m_view->filters()->chooseSupplier(QStringLiteral("Автолига"));
               })
            << OfferResults::ContentCase::NoOffers << QStringLiteral("Предложения не найдены")
            << QStringLiteral("line.3.horizontal.decrease.circle")
            << QStringLiteral("OC90 — найдено предложений: 1")
            << duration + QStringLiteral("OC90 — найдено предложений: 1$") << true;
        // The search ignores a blank article, but the screen has searched and dropped its rows: the
        // earlier search's texts stay.
        QTest::addRow("blank query after rows")
            << Steps([](MainScreenTest& test) {
                   test.m_next.offers = {offer(QStringLiteral("1"))};
                   test.searchAndWait(QStringLiteral("OC90"));
                   // Spaces and a line break count as blank, so canSearch() is false, and
                   // runSearch() is called anyway to reach the refused path.
                   test.m_view->field()->setQuery(QStringLiteral("  \n"));
                   QVERIFY(!test.m_view->field()->canSearch());
                   test.m_view->field()->runSearch();
                   QVERIFY(!test.m_view->search()->isLoading());
               })
            << OfferResults::ContentCase::NoOffers << QStringLiteral("Предложения не найдены")
            << QStringLiteral("line.3.horizontal.decrease.circle")
            << QStringLiteral("OC90 — найдено предложений: 1")
            << duration + QStringLiteral("OC90 — найдено предложений: 1$") << false;
        // With no earlier search there are no texts to keep: the description falls back to general
        // advice and the status has no duration.
        QTest::addRow("blank query first")
            << Steps([](MainScreenTest& test) { test.m_view->field()->runSearch(); })
            << OfferResults::ContentCase::NoOffers << QStringLiteral("Предложения не найдены")
            << QStringLiteral("line.3.horizontal.decrease.circle")
            << QStringLiteral("Измените поставщиков или фильтр риска.") << QStringLiteral("^Поиск завершён$")
            << false;
    }

    void screenAfter()
    {
        using Steps = std::function<void(MainScreenTest&)>;
        QFETCH(Steps, steps);
        QFETCH(OfferResults::ContentCase, content);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QFETCH(QString, description);
        QFETCH(QString, status);
        QFETCH(bool, counters);
        // Runs the row's steps on this very object, so they share the view, the answer and the
        // helpers with the checks below.
        steps(*this);
        QCOMPARE(m_view->results()->contentCase(), content);
        QCOMPARE(m_view->results()->emptyStateTitle(), title);
        QCOMPARE(m_view->results()->emptyStateSymbol(), symbol);
        QCOMPARE(m_view->results()->emptyStateDescription(), description);
        // Matched as a pattern because of the duration; the actual text is printed when it does
        // not fit.
        QVERIFY2(QRegularExpression(status).match(m_view->field()->statusText()).hasMatch(),
                 qPrintable(m_view->field()->statusText()));
        QCOMPARE(m_view->results()->countersVisible(), counters);
    }

    void countersParts_data()
    {
        QTest::addColumn<bool>("showAll");
        QTest::addColumn<bool>("hideRisky");
        QTest::addColumn<QStringList>("parts");
        // Five offers of one part, 1 to 5 days: the fastest three are useful, and the first is too risky.
        QTest::addRow("useful, risk filter on")
            << false << true << QStringList{"Найдено: 5 · показано: 2", "· скрыто: 2", "· по риску: 1"};
        // With all offers shown, the part for hidden ones disappears and only the risky offer is
        // missing: 5 - 1 = 4.
        QTest::addRow("all offers") << true << true
                                    << QStringList{"Найдено: 5 · показано: 4", "· по риску: 1"};
        // Without the risk filter the first offer returns: 3 shown and 2 hidden make up the 5
        // found.
        QTest::addRow("risk filter off")
            << false << false << QStringList{"Найдено: 5 · показано: 3", "· скрыто: 2"};
        QTest::addRow("nothing hidden") << true << false << QStringList{"Найдено: 5 · показано: 5"};
    }

    void countersParts()
    {
        QFETCH(bool, showAll);
        QFETCH(bool, hideRisky);
        QFETCH(QStringList, parts);
        QList<SupplierOffer> offers;
        for (int key = 1; key <= 5; ++key) {
            // Only the first offer has a stated risk, 3 percent against the starting limit of 1.
            // The optional is spelled out because a plain number and nullopt have no common type
            // for the conditional.
            offers.append(offer(QString::number(key), key == 1 ? std::optional<double>(3) : std::nullopt));
            // Prices rise with the days, from 100 for one day to 500 for five, so price and speed
            // rank the offers alike.
            offers.last().price = Decimal::fromInteger(100 * key);
            offers.last().deliveryDescription = QStringLiteral("%1 дн.").arg(key);
        }
        m_next.offers = offers;
        searchAndWait(QStringLiteral("OC90"));
        // Set after the search, because new results switch the list back to the useful offers.
        m_view->filters()->setShowAllOffers(showAll);
        m_view->filters()->setHideHighRisk(hideRisky);
        QVERIFY(m_view->results()->countersVisible());
        QCOMPARE(m_view->results()->countersParts(), parts);
        // The button names the list a tap would lead to, not the one on screen.
        QCOMPARE(m_view->filters()->allOffersButtonText(),
                 showAll ? QStringLiteral("Лучшие") : QStringLiteral("Все предложения"));
    }

    // The outcomes line's model: every role of a failed and of a full answer, and a new search's outcomes
    // replacing the old ones and closing the opened one.
    void outcomeRowsCarryTheirRoles()
    {
        SupplierOutcomes& outcomes = *m_view->field()->outcomes();
        // Looks up the first row anew on every call, so the same helper serves before and after
        // the model is reset.
        const auto role = [&outcomes](int role) { return outcomes.data(outcomes.index(0), role); };
        QSignalSpy reset(&outcomes, &QAbstractItemModel::modelReset);

        m_next.failure = QStringLiteral("сервер не ответил вовремя");
        searchAndWait(QStringLiteral("OC90"));
        QCOMPARE(outcomes.count(), 1);
        QCOMPARE(role(SupplierOutcomes::NameRole).toString(), QStringLiteral("AutoEuro"));
        // The two colours are those RowStyleTest expects for AutoEuro in the light and dark
        // appearance.
        QCOMPARE(role(SupplierOutcomes::ColorRole).toString(), QStringLiteral("#1d57e7"));
        QCOMPARE(role(SupplierOutcomes::ColorDarkRole).toString(), QStringLiteral("#91adf3"));
        QCOMPARE(role(SupplierOutcomes::ItalicRole).toBool(), false);
        QCOMPARE(role(SupplierOutcomes::FailedRole).toBool(), true);
        QCOMPARE(role(SupplierOutcomes::WarningRole).toBool(), true);
        QCOMPARE(role(SupplierOutcomes::TextRole).toString(),
                 QStringLiteral("AutoEuro: сервер не ответил вовремя"));
        QCOMPARE(role(SupplierOutcomes::SummaryRole).toString(), QStringLiteral("AutoEuro: ошибка"));
        // Opened on purpose, so that the next search has something to close.
        outcomes.open(0);
        QCOMPARE(outcomes.openedName(), QStringLiteral("AutoEuro"));

        // The failure must be cleared as well as the offers set, since answer() would throw it
        // before looking at the offers.
        m_next = {};
        m_next.offers = {offer(QStringLiteral("1")), offer(QStringLiteral("2"))};
        searchAndWait(QStringLiteral("OC90"));
        // At least one reset for each of the two searches; the exact number is left open.
        QVERIFY(reset.count() >= 2);
        // -1 means that no supplier's details are open.
        QCOMPARE(outcomes.openedIndex(), -1);
        QCOMPARE(outcomes.count(), 1);
        QCOMPARE(role(SupplierOutcomes::OfferCountRole).toInt(), 2);
        QCOMPARE(role(SupplierOutcomes::FailedRole).toBool(), false);
        QCOMPARE(role(SupplierOutcomes::WarningRole).toBool(), false);
        // A full answer has no message, so the full text is empty while the summary gives the
        // count.
        QCOMPARE(role(SupplierOutcomes::TextRole).toString(), QString());
        QCOMPARE(role(SupplierOutcomes::SummaryRole).toString(), QStringLiteral("AutoEuro: 2"));

        // The names QML's delegates ask for.
        const QHash<int, QByteArray> names = outcomes.roleNames();
        // Delegates bind to these strings, so renaming a role breaks them at run time without any
        // compile error.
        QCOMPARE(names.value(SupplierOutcomes::TextRole), QByteArray("fullText"));
        QCOMPARE(names.value(SupplierOutcomes::OfferCountRole), QByteArray("offerCount"));
    }

    // The failing layer's own words (Qt's, a reader's) are a line of the supplier's full text only: the
    // lines of the search itself stay Russian, one per supplier.
    void detailShowsOnlyInTheSuppliersFullText_data()
    {
        // True for an answer that brings offers along with an error, false for one that fails
        // outright.
        QTest::addColumn<bool>("partial");
        QTest::addColumn<QString>("detail");
        QTest::addRow("failed with a detail") << false << "Operation timed out (idle limit of 30000 ms)";
        QTest::addRow("failed without one") << false << "";
        QTest::addRow("answered in part, with a detail") << true << "Неверный API-ключ";
    }

    void detailShowsOnlyInTheSuppliersFullText()
    {
        QFETCH(bool, partial);
        QFETCH(QString, detail);
        const QString description = partial ? QStringLiteral("не получены предложения по 1 из 2 брендов")
                                            : QStringLiteral("сервер не ответил вовремя");
        // Both branches yield an exception_ptr, which lets one Answer field carry either type. The
        // partial error brings its one offer with it.
        m_next.thrown = partial ? std::make_exception_ptr(
                                      PartialOffersError({offer(QStringLiteral("1"))}, description, detail))
                                : std::make_exception_ptr(KorvalaError(description, detail));
        searchAndWait(QStringLiteral("OC90"));

        const QString line = QStringLiteral("AutoEuro: ") + description;
        SupplierOutcomes& outcomes = *m_view->field()->outcomes();
        QCOMPARE(outcomes.rowCount(), 1);
        const QString text = outcomes.data(outcomes.index(0), SupplierOutcomes::TextRole).toString();
        // The detail stands on its own line after the supplier's message. Without a detail there
        // must be no trailing line break.
        QCOMPARE(text, detail.isEmpty() ? line : line + u'\n' + detail);
        outcomes.open(0);
        QCOMPARE(outcomes.openedText(), text);

        const SearchViewModel& search = *m_view->search();
        // An answer in part counts as a success: the supplier's line is appended to the status
        // message and there is no error message. A complete failure is the reverse.
        if (partial) {
            QCOMPARE(search.statusMessage(), QStringLiteral("OC90 — найдено предложений: 1. ") + line);
            QVERIFY(!search.errorMessage());
        } else {
            QCOMPARE(search.errorMessage(), line);
            QVERIFY(!search.statusMessage());
        }
        // The check is skipped for an empty detail, because every string contains the empty one.
        if (!detail.isEmpty())
            QVERIFY2(!m_view->field()->statusText().contains(detail),
                     qPrintable(m_view->field()->statusText()));
    }

    void newResultsCloseDetailsAndShowUsefulRows()
    {
        m_next.offers = {offer(QStringLiteral("1")), offer(QStringLiteral("2"))};
        searchAndWait(QStringLiteral("OC90"));
        m_view->results()->toggleExpanded(QStringLiteral("autoeuro|1"));
        m_view->results()->toggleExpanded(QStringLiteral("autoeuro|2"));
        m_view->results()->toggleExpanded(QStringLiteral("autoeuro|2")); // a second tap closes it again
        // One tap on the first row leaves it open, while two on the second cancel out.
        QCOMPARE(m_view->results()->expanded(), QSet<QString>({"autoeuro|1"}));
        QCOMPARE(displayedIds(), QStringList({"autoeuro|1", "autoeuro|2"}));
        QVERIFY(m_view->results()->rows()->index(0).data(ResultRowsModel::ExpandedRole).toBool());
        QVERIFY(!m_view->results()->rows()->index(1).data(ResultRowsModel::ExpandedRole).toBool());
        // Moves the filter off its starting state, so that the reset after the next search can be
        // seen.
        m_view->filters()->toggleShowAllOffers();

        // The same result published again still counts as new.
        QSignalSpy expandedChanged(m_view->results(), &OfferResults::expandedChanged);
        // The offers are unchanged, so the resets below must come from the new publication rather
        // than from a difference in rows.
        searchAndWait(QStringLiteral("OC90"));
        QVERIFY(expandedChanged.count() >= 1);
        QVERIFY(m_view->results()->expanded().isEmpty());
        QVERIFY(!m_view->filters()->showAllOffers());
        QVERIFY(!m_view->results()->rows()->index(0).data(ResultRowsModel::ExpandedRole).toBool());
    }

    void runSearchHandsTheQueryAsTyped()
    {
        // Focus is set first, so that runSearch() taking it away can be observed.
        m_view->field()->setFocused(true);
        m_view->field()->setQuery(QStringLiteral(" oc90 "));
        QVERIFY(m_view->field()->canSearch());
        QVERIFY(!m_view->field()->hasSearched());
        QSignalSpy finished(m_view->search(), &SearchViewModel::searchFinished);
        m_view->field()->runSearch();
        QVERIFY(!m_view->field()->focused());
        QVERIFY(m_view->field()->hasSearched());
        // The article is already trimmed and in upper case right after the call, before the answer
        // has come.
        QCOMPARE(m_view->search()->article(), QStringLiteral("OC90"));
        // Lets the search end inside the test instead of leaving it under way when the view is
        // destroyed.
        QVERIFY(finished.wait());
    }

    void cartBadgeAddsUpQuantities()
    {
        m_next.offers = {offer(QStringLiteral("1")), offer(QStringLiteral("2"))};
        searchAndWait(QStringLiteral("OC90"));
        m_view->ensureCartLoaded();
        QCOMPARE(m_view->cartBadge(), 0);
        QCOMPARE(m_view->results()->rows()->rowCount(), 2); // as a table drawing the rows would
        QSignalSpy badgeChanged(m_view.get(), &ContentView::cartBadgeChanged);
        QSignalSpy rowsChanged(m_view->results()->rows(), &QAbstractItemModel::dataChanged);
        m_view->toggleCart(QStringLiteral("autoeuro|1"));
        m_view->toggleCart(QStringLiteral("autoeuro|2"));
        m_view->cart()->setCartQuantity(QStringLiteral("autoeuro|1"), 3);
        // The badge sums quantities rather than rows: three of the first offer and one of the
        // second.
        QCOMPARE(m_view->cartBadge(), 4);
        // One signal for each step of the badge: 0 to 1, 1 to 2, then 2 to 4.
        QCOMPARE(badgeChanged.count(), 3);
        QVERIFY(!rowsChanged.isEmpty());
        QVERIFY(m_view->results()->rows()->index(1).data(ResultRowsModel::InCartRole).toBool());
        // A second toggle removes the whole line whatever its quantity, so the badge falls from 4
        // to 1 and not to 3.
        m_view->toggleCart(QStringLiteral("autoeuro|1"));
        QCOMPARE(m_view->cartBadge(), 1);
        QVERIFY(!m_view->results()->rows()->index(0).data(ResultRowsModel::InCartRole).toBool());
    }

    void filterControls()
    {
        // One risk lies between 0 and the starting limit of 1 percent and the other is exactly 0,
        // so lowering the limit to 0 hides just the first.
        m_next.offers = {offer(QStringLiteral("1"), 0.5), offer(QStringLiteral("2"), 0.0)};
        QCOMPARE(m_view->filters()->riskThresholdText(), QStringLiteral("≤ 1%"));
        searchAndWait(QStringLiteral("OC90"));
        // The slider runs against the threshold: its right end is 0 %.
        QCOMPARE(m_view->filters()->riskSliderPosition(), 99.0);
        QCOMPARE(m_view->filters()->riskThresholdText(), QStringLiteral("≤ 1%"));
        m_view->filters()->setRiskSliderPosition(100);
        QCOMPARE(m_view->filters()->maxRisk(), 0.0);
        QCOMPARE(m_view->filters()->riskThresholdText(), QStringLiteral("≤ 0%"));
        // The limit is inclusive, so the offer with a risk of exactly 0 stays.
        QCOMPARE(displayedIds(), QStringList({"autoeuro|2"}));
        // Switching the filter off keeps the slider at 100, yet nothing counts as hidden by risk
        // any more.
        m_view->filters()->toggleHideHighRisk();
        QCOMPARE(m_view->filters()->riskSliderPosition(), 100.0);
        QCOMPARE(m_view->results()->riskHidden(), 0);
        m_view->filters()->setMaxRisk(2.7);
        // The label drops the fraction instead of rounding: 2.7 reads as 2.
        QCOMPARE(m_view->filters()->riskThresholdText(), QStringLiteral("≤ 2%"));

        m_view->filters()->setSupplierMenuPresented(true);
        m_view->filters()->chooseSupplier(QStringLiteral("Autopiter"));
        // Choosing a supplier also closes the menu.
        QVERIFY(!m_view->filters()->supplierMenuPresented());
        QCOMPARE(m_view->results()->rows()->rowCount(), 0);

        QCOMPARE(m_view->filters()->riskSortTitle(), QStringLiteral("Риск"));
        m_view->filters()->toggleRiskSortRule();
        QCOMPARE(m_view->filters()->riskSortTitle(), QStringLiteral("Риск 1↑"));
        // The wide header has the risk column at index 6 and must show the same rank and arrow as
        // the separate risk title.
        QCOMPARE(m_view->filters()->wideHeader().at(6), QStringLiteral("Риск 1↑"));
        m_view->filters()->toggleSortRuleForTitle(QStringLiteral("Цена"));
        // Price is the second rule after risk, and it keeps rank 2 here even though this header
        // has no risk column.
        QCOMPARE(m_view->filters()->portraitHeader(),
                 QStringList({"Производитель", "Артикул", "Цена 2↑", "Срок"}));
    }

    // Every accepted search is offered again under the empty field, newest first; a refused one is not.
    void searchesAreRememberedForTheField()
    {
        RecentSearches& recent = *m_view->field()->recent();
        searchAndWait(QStringLiteral(" oc90"));
        searchAndWait(QStringLiteral("w712/75"));
        // The escape takes exactly four hex digits, so this is OC, the control character U+0001
        // and then 90. The search refuses it, and the list below must not contain it.
        m_view->field()->setQuery(QStringLiteral("OC\u000190"));
        m_view->field()->runSearch();
        // Articles are remembered in their cleaned form, trimmed and in upper case, not as typed.
        QCOMPARE(recent.articles(), QStringList({"W712/75", "OC90"}));

        QSignalSpy finished(m_view->search(), &SearchViewModel::searchFinished);
        // Fills in and runs the search by itself, without setQuery() or runSearch() from the
        // caller.
        m_view->field()->searchAgain(QStringLiteral("OC90"));
        QVERIFY(finished.wait(5000));
        QCOMPARE(m_view->search()->article(), QStringLiteral("OC90"));
        // Repeating an article moves it to the front instead of adding a second entry.
        QCOMPARE(recent.articles(), QStringList({"OC90", "W712/75"}));
    }

    // The last search that found offers comes back after a restart, marked as saved, until a new search
    // runs; a search that fails meanwhile does not replace it.
    void theLastResultsComeBackAfterARestart()
    {
        m_next.offers = {offer("1"), offer("2")};
        searchAndWait(QStringLiteral("oc90"));
        m_next = {};
        // This search fails after the successful one, so the checks for OC90 below also prove that
        // it has not overwritten the saved offers.
        m_next.failure = QStringLiteral("Нет сети.");
        searchAndWait(QStringLiteral("w712"));

        // The old view must be gone before the new one is made, as in a real restart. Assigning
        // directly would build the second while the first still lives.
        m_view.reset();
        SearchStandIns calls;
        calls.autoEuro = [this](QString) { return answer(m_next); };
        m_view = std::make_unique<ContentView>(*m_preferences, calls);
        SavedResults& saved = *m_view->savedResults();
        // Building the view does not read the saved search; that takes an explicit load().
        QVERIFY(!saved.available());
        saved.load();
        QVERIFY(saved.available());
        QVERIFY2(QRegularExpression(QStringLiteral("^Последний поиск: OC90 · \\d\\d:\\d\\d$"))
                     .match(saved.offerText())
                     .hasMatch(),
                 qPrintable(saved.offerText()));
        // Loading only makes the saved search available. The screen changes when show() is called.
        QCOMPARE(m_view->results()->contentCase(), OfferResults::ContentCase::ReadyToSearch);

        saved.show();
        QVERIFY(saved.showing());
        QVERIFY(saved.label().startsWith(QStringLiteral("Сохранённые результаты · OC90 · ")));
        // Showing the saved results also puts their article back into the field.
        QCOMPARE(m_view->field()->query(), QStringLiteral("OC90"));
        QCOMPARE(m_view->results()->contentCase(), OfferResults::ContentCase::Table);
        QCOMPARE(displayedIds(), QStringList({"autoeuro|1", "autoeuro|2"}));

        m_next = {};
        m_next.offers = {offer("3")};
        // The same article is searched again, but with another offer, so a fresh result can be
        // told from the saved one by its id.
        searchAndWait(QStringLiteral("oc90"));
        QVERIFY(!saved.showing());
        QVERIFY(saved.label().isEmpty());
        QCOMPARE(displayedIds(), QStringList({"autoeuro|3"}));
    }

    // Focus on the field opens the connections of the switched-on suppliers, so the search that follows
    // does not wait for them.
    void focusOpensTheSwitchedOnSuppliersConnections()
    {
        QList<SupplierKind> opened;
        SearchStandIns calls;
        calls.autoEuro = [this](QString) { return answer(m_next); };
        calls.preconnect = [&opened](SupplierKind supplier) { opened.append(supplier); };
        (void)m_preferences->setEnabled(SupplierKind::autoliga, true);
        ContentView view(*m_preferences, calls);
        view.field()->setFocused(true);
        // AutoEuro was switched on in init() and autoliga just above; no other supplier may appear
        // in the list.
        QCOMPARE(opened, QList<SupplierKind>({SupplierKind::autoEuro, SupplierKind::autoliga}));
        view.field()->setFocused(false);
        // Still two, so losing the focus opens nothing.
        QCOMPARE(opened.size(), 2);
    }

    // At start the saved search is read on the file's own thread; the screen hears when it is there.
    void theSavedSearchIsReadWithoutHoldingTheStart()
    {
        m_next.offers = {offer("1")};
        searchAndWait(QStringLiteral("oc90"));
        m_view.reset(); // waits for the write
        m_view = std::make_unique<ContentView>(*m_preferences, SearchStandIns{});
        SavedResults& saved = *m_view->savedResults();
        QSignalSpy read(&saved, &SavedResults::savedChanged);
        saved.loadInBackground();
        // Still false right after the call: the result is announced through the event loop, which
        // does not run before wait() below.
        QVERIFY(!saved.available());
        QVERIFY(read.wait(5000));
        QVERIFY(saved.available());
        QVERIFY(saved.offerText().startsWith(QStringLiteral("Последний поиск: OC90 · ")));
    }
};

class RowStyleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void supplierColorAndFont_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("light");
        QTest::addColumn<QString>("dark");
        QTest::addColumn<bool>("italic");
        // Surrounding spaces and line breaks must not change the colour, so the name is trimmed
        // before it is looked up.
        QTest::addRow("AutoEuro with spaces") << QStringLiteral(" AutoEuro \n") << QStringLiteral("#1d57e7")
                                              << QStringLiteral("#91adf3") << false;
        QTest::addRow("Autopiter") << QStringLiteral("autopiter") << QStringLiteral("#c51d28")
                                   << QStringLiteral("#ef959b") << false;
        QTest::addRow("Автолига") << QStringLiteral("Автолига") << QStringLiteral("#c32314")
                                  << QStringLiteral("#f3948b") << true;
        // The Latin spelling in capitals gives the same colours and italics as the Cyrillic name,
        // so both have to be recognised as one supplier.
        QTest::addRow("AUTOLIGA") << QStringLiteral(" AUTOLIGA") << QStringLiteral("#c32314")
                                  << QStringLiteral("#f3948b") << true;
        // Others by the hash: zzap → 0 (indigo), shate-m → 2 (teal), berg → 3 (brown), emex → 4 (orange).
        QTest::addRow("ZZAP") << QStringLiteral("ZZAP") << QStringLiteral("#5553d5")
                              << QStringLiteral("#a8a7f2") << false;
        QTest::addRow("Shate-M") << QStringLiteral("Shate-M") << QStringLiteral("#1e6e7c")
                                 << QStringLiteral("#40c8e0") << false;
        QTest::addRow("Berg") << QStringLiteral(" Berg ") << QStringLiteral("#786145")
                              << QStringLiteral("#c1ab8e") << false;
        QTest::addRow("Emex") << QStringLiteral("Emex") << QStringLiteral("#945600")
                              << QStringLiteral("#ff9f0a") << false;
    }

    void supplierColorAndFont()
    {
        QFETCH(QString, name);
        QFETCH(QString, light);
        QFETCH(QString, dark);
        QFETCH(bool, italic);
        // Colours are compared as strings, so the lower-case hex form is part of the expectation.
        QCOMPARE(RowStyle::supplierColor(name, Appearance::light), light);
        QCOMPARE(RowStyle::supplierColor(name, Appearance::dark), dark);
        QCOMPARE(RowStyle::supplierItalic(name), italic);
    }

    void plainRowsAlternateAroundHighlightedOnes()
    {
        // Without sort rules the highlighted row moves to the top; the plain rows then alternate by the
        // place they are drawn at, not the place they came in.
        QSettings settings(QTemporaryDir().filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        SupplierPreferences preferences(settings);
        ContentView view(preferences, SearchStandIns{});
        QList<PartOffer> rows{makeRow(QStringLiteral("a"), QStringLiteral("AutoEuro"), QStringLiteral("A")),
                              makeRow(QStringLiteral("b"), QStringLiteral("AutoEuro"), QStringLiteral("B")),
                              makeRow(QStringLiteral("c"), QStringLiteral("AutoEuro"), QStringLiteral("C")),
                              makeRow(QStringLiteral("d"), QStringLiteral("AutoEuro"), QStringLiteral("D"))};
        // Highlights "c", the third row, so that it has to move past two plain ones.
        rows[2].colorGroup = PartOffer::ColorGroup::yellow;
        // Hands the rows straight to the results, bypassing the search and its conversion from
        // supplier offers.
        view.results()->setAllRealOffers(rows);
        const ResultRowsModel& model = *view.results()->rows();
        QStringList backgrounds;
        QStringList darkBackgrounds;
        QStringList keys;
        for (int row = 0; row < model.rowCount(); ++row) {
            // Cuts the supplier off the id: "autoeuro|c" becomes "c".
            keys.append(model.index(row).data(ResultRowsModel::OfferIdRole).toString().section(u'|', 1));
            backgrounds.append(model.index(row).data(ResultRowsModel::BackgroundRole).toString());
            darkBackgrounds.append(model.index(row).data(ResultRowsModel::BackgroundDarkRole).toString());
        }
        QCOMPARE(keys, QStringList({"c", "a", "b", "d"}));
        // After yellow at place 0, the plain rows stand at 1, 2 and 3 and get grey, white, grey.
        // Coloured by their input places 0, 1 and 3, they would get white, grey, grey.
        QCOMPARE(backgrounds, QStringList({"#ffe614", "#f2f2f7", "#ffffff", "#f2f2f7"}));
        QCOMPARE(darkBackgrounds, QStringList({"#4a4100", "#1c1c1e", "#000000", "#1c1c1e"}));
        // The spoken name holds manufacturer and article, so a screen reader can tell one row's
        // cart button from another's.
        QCOMPARE(model.index(0).data(ResultRowsModel::CartAccessibleNameRole).toString(),
                 QStringLiteral("Корзина: C, W712"));
        QCOMPARE(model.index(1).data(ResultRowsModel::PriceTextRole).toString(),
                 QStringLiteral("100,00 руб."));
    }
};

// Both classes declare Q_OBJECT in a .cpp file, as does Gate, so the .moc file has to be included
// at the end, after their definitions.
KORVALA_TEST(MainScreenTest)
KORVALA_TEST(RowStyleTest)
#include "MainScreenTest.moc"

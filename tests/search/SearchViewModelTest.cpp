/*
 * Drives a search view model against three scripted suppliers and checks what it publishes, what
 * it asks them and what it writes to the performance log. Before a test runs, init() builds a
 * fresh profile, preferences and view model. The test then sets the switches and the fakes'
 * answers, starts a search and lets the event loop run until a signal or state shows the outcome.
 * The fakes are reached by reference at call time, so they can be set up after the view model
 * exists, and they must outlive a search that is still waiting on them. Expected texts are
 * compared literally, in Russian.
 */
#include "search/SearchViewModel.h"

#include "model/KorvalaError.h"
#include "model/PartialOffersError.h"
#include "model/PerformanceLog.h"
#include "suppliers/SupplierPreferences.h"
#include "support/OfferFixtures.h"
#include "support/SupplierStandIns.h"
#include "support/TestRegistry.h"

#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// A supplier that answers after a delay with fixed offers or fails with a fixed description, and
// remembers what it was asked.
struct FakeSupplier {
    // Awaited on each call, even when 0, so the answer comes after the asking code has gone back
    // to the event loop.
    std::chrono::milliseconds delay = 0ms;
    QList<SupplierOffer> offers;
    // Wins over the two other answers: when it is set, neither the offers nor the shortfall is
    // delivered.
    std::optional<QString> failure;
    // Answered only in part: the offers come with this text of what is missing.
    std::optional<QString> shortfall;
    // One entry per call, written before the delay, so a call whose answer is later dropped still
    // shows up here.
    QStringList articles;
    // Runs in step with the articles. The first two suppliers are called with a null string, so
    // just the portal's entries tell anything.
    QStringList brandHints;

    // Takes its strings by value, because a coroutine must own what it might read after
    // suspending. It also reads the members after the sleep, so the fake has to stay alive until
    // the call has ended.
    QCoro::Task<QList<SupplierOffer>> answer(QString article, QString brandHint)
    {
        articles.append(article);
        brandHints.append(brandHint);
        // The delay is read at the time of the call, but what to answer is decided after the
        // sleep, from the members as they are then.
        co_await QCoro::sleepFor(delay);
        if (failure)
            throw KorvalaError(*failure);
        // Even an empty text counts as a shortfall here, since it is the optional being set that
        // decides.
        if (shortfall)
            throw PartialOffersError(offers, *shortfall);
        QList<SupplierOffer> answer = offers; // co_return of a member would move it away (QCoro 0.8)
        co_return answer;
    }
};

// Supplier and key form the offer's id, as in "autoeuro|e1". Giving the same pair twice is how the
// tests make a duplicate.
QList<SupplierOffer> offersOf(const QString& supplier, const QStringList& keys)
{
    QList<SupplierOffer> offers;
    for (const QString& key : keys)
        offers.append(makeTestOffer(supplier, key));
    return offers;
}

// Keeps the order of the offers, so a comparison checks how they were merged as well as which ones
// are there.
QStringList idsOf(const QList<SupplierOffer>& offers)
{
    QStringList ids;
    for (const SupplierOffer& offer : offers)
        ids.append(offer.id());
    return ids;
}

// Log messages without their time stamps.
QStringList logMessages()
{
    QFile file(PerformanceLog::filePath());
    // A log that cannot be opened reads as empty. The tests that expect no record, and the one
    // without a writable log, count on this.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The blank lines of a record still carry a time stamp, so they are not skipped here. They
    // turn into empty strings below, and the expected records contain them.
    QStringList messages = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The stamp takes up the first 15 characters. A line made of nothing but the stamp becomes an
    // empty string.
    for (QString& message : messages)
        message = message.mid(15);
    return messages;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". The members are declared in order of dependence: preferences refer to the
// settings, and the view model refers to the preferences and the fakes. Destruction goes the other
// way, so the view model goes first.
class SearchViewModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_profile;
    // An INI file inside the temporary profile, so the tests neither read nor change the user's
    // real settings.
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<SupplierPreferences> m_preferences;
    FakeSupplier m_autoEuro;
    FakeSupplier m_autopiter;
    FakeSupplier m_autoliga;
    std::unique_ptr<SearchViewModel> m_search;

    // Sets all three switches, so nothing carries over from an earlier call. A search started
    // afterwards goes by the new switches, even on the same view model.
    void switchOn(bool autoEuro, bool autopiter, bool autoliga)
    {
        (void)m_preferences->setEnabled(SupplierKind::autoEuro, autoEuro);
        (void)m_preferences->setEnabled(SupplierKind::autopiter, autopiter);
        (void)m_preferences->setEnabled(SupplierKind::autoliga, autoliga);
    }

    // Runs one search for the typed text and waits for it to end.
    void searchAndWait(const QString& typed)
    {
        // The spy has to exist before the search starts, or an early signal would go uncounted.
        QSignalSpy finished(m_search.get(), &SearchViewModel::searchFinished);
        m_search->setArticle(typed);
        m_search->search();
        // wait() notices just the signals emitted while it runs, so the search must finish from
        // the event loop and not inside search(). A failed check returns from this helper alone:
        // the test is marked failed, but its body goes on.
        QVERIFY(finished.wait(5000));
    }

private Q_SLOTS:
    void init()
    {
        // Replacing the pointer deletes the previous test's directory, together with its log and
        // settings.
        m_profile = std::make_unique<QTemporaryDir>();
        // Moves the data directory, and the performance log with it, into the new profile. Without
        // this a test would find the records of the one before.
        qputenv("XDG_DATA_HOME", (m_profile->path() + QLatin1String("/data")).toUtf8());
        m_settings = std::make_unique<QSettings>(m_profile->path() + QLatin1String("/settings.ini"),
                                                 QSettings::IniFormat);
        m_preferences = std::make_unique<SupplierPreferences>(*m_settings);
        // Clears the scripted answers and also the recorded calls, which the tests compare as
        // whole lists.
        m_autoEuro = {};
        m_autopiter = {};
        m_autoliga = {};
        m_search = std::make_unique<SearchViewModel>(
            *m_preferences, SearchStandIns{
                                [this](QString article) { return m_autoEuro.answer(article, QString()); },
                                [this](QString article) { return m_autopiter.answer(article, QString()); },
                                SearchStandIns::portalAfterHint([this](QString article, QString hint) {
                                    return m_autoliga.answer(article, hint);
                                }),
                                {},
                            });
    }

    void normalizesTheArticle_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("searched");
        QTest::addRow("spaces, lower case, line break") << "  a1b2\n"
                                                        << "A1B2";
        // Cyrillic letters are upper-cased as Cyrillic. They are not swapped for the Latin letters
        // that look the same.
        QTest::addRow("tab and cyrillic") << "\tоc90 "
                                          << "ОC90";
        // Line breaks and spaces of every kind at the ends are trimmed away, so they are no reason to
        // refuse the article.
        QTest::addRow("no-break space, next line, line separator at the ends")
            << u"\u00A0\u0085oc90\u2028\r\n"_qs << "OC90";
        // U+20000 takes two UTF-16 units. It must come through upper-casing whole and must not be
        // refused as a lone surrogate.
        QTest::addRow("letter beyond the basic plane")
            << QString::fromUcs4(U"a\U00020000b") << QString::fromUcs4(U"A\U00020000B");
        // The longest article that is accepted; the refusal test starts at 101.
        QTest::addRow("100 characters") << QString(100, u'a') << QString(100, u'A');
        // Invisible format characters never reach a supplier, the log or the terminal: each alone, and
        // all of them around and inside one article (a tag beyond the basic plane among them).
        const QList<char32_t> formats{0x202E, 0x200F, 0x200E, 0x2066, 0x2067, 0x2068,
                                      0x2069, 0x200B, 0x061C, 0xFFF9, 0xE0001};
        QString all;
        // The code point has no terminator behind it, so it is converted with an explicit length
        // of 1. The row name pads to at least four digits: 0x61C gives "U+061C inside" and 0xE0001
        // gives "U+E0001 inside".
        for (const char32_t format : formats) {
            QTest::addRow("U+%04X inside", unsigned(format))
                << QStringLiteral("oc") + QString::fromUcs4(&format, 1) + QStringLiteral("90") << "OC90";
            all += QString::fromUcs4(&format, 1);
        }
        // The space after "/75" is followed by format characters, so it is not the last character
        // typed. It must still be trimmed, which means the trimming has to work past the
        // characters that are dropped. The slash stays.
        QTest::addRow("every one, around and inside")
            << all + QStringLiteral("w712") + all + QStringLiteral("/75 ") + all << "W712/75";
    }
    void normalizesTheArticle()
    {
        QFETCH(QString, typed);
        QFETCH(QString, searched);
        switchOn(true, false, false);
        searchAndWait(typed);
        // The field shows the same text the supplier was asked with, so the user sees what was
        // searched for.
        QCOMPARE(m_search->article(), searched);
        // Comparing the whole list also proves that the supplier was asked exactly once.
        QCOMPARE(m_autoEuro.articles, QStringList{searched});
    }

    void ignoresAnEmptyArticle()
    {
        switchOn(true, true, true);
        QSignalSpy loading(m_search.get(), &SearchViewModel::isLoadingChanged);
        // Nothing is left of this text after trimming, which is treated as no request at all: no
        // refusal, no status, no loading.
        m_search->setArticle(QStringLiteral(" \n\t"));
        m_search->search();
        // Gives a wrongly started search time to reach the event loop, where it would change the
        // loading state or ask a supplier.
        QTest::qWait(20);
        QCOMPARE(loading.count(), 0);
        QVERIFY(!m_search->statusMessage());
        QVERIFY(m_autoEuro.articles.isEmpty());
    }

    // Text that has no place in a request is refused before any supplier is asked, with the reason.
    void refusesAnArticleThatCannotBeSent_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        // Builds the whole expected message, so the character must be reported as "U+" with at
        // least four hexadecimal digits.
        const auto character = [](const char* code) {
            return QStringLiteral("Артикул содержит недопустимый символ ") + QLatin1String(code) +
                   QStringLiteral(" — уберите его и повторите поиск.");
        };
        const QString tooLong =
            QStringLiteral("Артикул длиннее 100 символов — проверьте, что в поле только номер детали.");
        QTest::addRow("start of heading") << u"OC\u000190"_qs << character("U+0001");
        // Only the escape character is at fault; the printable "[2J" after it would pass. The
        // message names the character by its code and does not repeat it.
        QTest::addRow("terminal escape") << "oc90\x1b[2J" << character("U+001B");
        // The outer spaces are trimmed, but the line break has an X behind it and stays inside.
        // That is what sets this row apart from the trailing breaks that normalizing removes.
        QTest::addRow("line break inside") << " oc90\nX " << character("U+000A");
        QTest::addRow("tab inside") << "OC\t90" << character("U+0009");
        // Delete is not white space, so trimming leaves it in place even at the very end.
        QTest::addRow("delete") << "OC90\x7f" << character("U+007F");
        QTest::addRow("next line inside") << u"OC\u008590"_qs << character("U+0085");
        QTest::addRow("line separator inside") << u"OC\u202890"_qs << character("U+2028");
        QTest::addRow("non-character U+FFFE") << u"OC90\uFFFE"_qs << character("U+FFFE");
        QTest::addRow("non-character U+FDD0") << u"\uFDD0OC90"_qs << character("U+FDD0");
        // Reported as one code point with five digits, not as the two surrogates that store it.
        QTest::addRow("non-character beyond the basic plane")
            << QString::fromUcs4(U"OC90\U0001FFFF") << character("U+1FFFF");
        // Half of a surrogate pair cannot be written in a string literal, so it is put in as a
        // single QChar.
        QTest::addRow("lone high surrogate")
            << QStringLiteral("OC") + QChar(0xD800) + QStringLiteral("90") << character("U+D800");
        QTest::addRow("lone low surrogate") << QStringLiteral("OC90") + QChar(0xDC01) << character("U+DC01");
        QTest::addRow("101 characters") << QString(101, u'a') << tooLong;
        // The text is 5000 + 1 + 4999 = 10,000 characters long and also holds a control character.
        // The length is what gets reported, so it takes precedence over the character.
        QTest::addRow("10,000 characters with a control")
            << QString(5000, u'a') + u'\x01' + QString(4999, u'a') << tooLong;
    }
    void refusesAnArticleThatCannotBeSent()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        switchOn(true, true, true);
        QSignalSpy loading(m_search.get(), &SearchViewModel::isLoadingChanged);
        m_search->setArticle(typed);
        // A refusal is known at once: search() returns false and the message is already there,
        // with no event loop in between.
        QVERIFY(!m_search->search());
        QCOMPARE(m_search->errorMessage(), error);
        // A refusal is an error and not a result, so neither a status nor a duration stands next
        // to it.
        QVERIFY(!m_search->statusMessage() && !m_search->searchDurationDisplay());
        QTest::qWait(20);
        QCOMPARE(loading.count(), 0);
        QVERIFY(m_autoEuro.articles.isEmpty() && m_autopiter.articles.isEmpty() &&
                m_autoliga.articles.isEmpty());
        // The log stays without a record too, not even an opening banner.
        QVERIFY(logMessages().isEmpty());

        // The next sendable article searches as usual, and its result replaces the refusal.
        searchAndWait(QStringLiteral("oc90"));
        QVERIFY(!m_search->errorMessage());
        // One entry, although two searches were asked for: the refused text did not reach the
        // supplier.
        QCOMPARE(m_autoEuro.articles, QStringList{QStringLiteral("OC90")});
    }

    // A second search, before the first has reached the event loop or while it runs, takes its place:
    // the first one's offers never reach the screen, and only the last search finishes.
    void aNewSearchReplacesTheRunningOne()
    {
        switchOn(true, false, false);
        m_autoEuro.delay = 100ms;
        m_autoEuro.offers = offersOf(QStringLiteral("autoeuro"), {QStringLiteral("a")});
        QSignalSpy finished(m_search.get(), &SearchViewModel::searchFinished);
        m_search->setArticle(QStringLiteral("first"));
        // Replaced below with no event loop turn in between, so this search does not get as far as
        // the supplier. That is why FIRST is missing from the recorded articles.
        QVERIFY(m_search->search());
        m_search->setArticle(QStringLiteral("second")); // before the first reached the event loop
        QVERIFY(m_search->search());
        QTRY_VERIFY(m_search->isLoading());
        // Long enough for the second search to ask the supplier, and well short of the 100 ms its
        // answer takes.
        QTest::qWait(30);
        m_search->setArticle(QStringLiteral("third")); // while the second runs
        QVERIFY(m_search->search());
        // Replacing a running search must not make the loading state drop, not even before the new
        // one has reached the event loop.
        QVERIFY(m_search->isLoading());
        QVERIFY(finished.wait(5000));
        QCOMPARE(m_search->article(), QStringLiteral("THIRD"));
        // The second search was replaced after it had asked, so its call is on record although its
        // answer is not shown.
        QCOMPARE(m_autoEuro.articles, QStringList({QStringLiteral("SECOND"), QStringLiteral("THIRD")}));
        QTest::qWait(150); // the second's answer comes and is dropped
        QCOMPARE(finished.count(), 1);
        QCOMPARE(m_search->article(), QStringLiteral("THIRD"));
        QVERIFY(!m_search->isLoading());
    }

    // Cancelling stops the wait at once: nothing of the search is published, the status says so, and a
    // later search runs as usual.
    void cancelGivesUpTheRunningSearch()
    {
        switchOn(true, false, false);
        m_autoEuro.delay = 100ms;
        m_autoEuro.offers = offersOf(QStringLiteral("autoeuro"), {QStringLiteral("a")});
        QSignalSpy finished(m_search.get(), &SearchViewModel::searchFinished);
        QSignalSpy cancelled(m_search.get(), &SearchViewModel::searchCancelled);
        m_search->cancel(); // nothing runs: nothing happens
        QCOMPARE(cancelled.count(), 0);
        m_search->setArticle(QStringLiteral("oc90"));
        QVERIFY(m_search->search());
        QTRY_VERIFY(m_search->isLoading());
        // Takes effect before it returns: the signal, the states and the status are checked right
        // after it, with no event loop turn.
        m_search->cancel();
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(!m_search->isLoading());
        QVERIFY(!m_search->isBusy());
        QCOMPARE(m_search->statusMessage(), QStringLiteral("OC90 — поиск отменён"));
        // Twice the supplier's delay, so its answer has come by now and would show if it were
        // still taken.
        QTest::qWait(200);
        QCOMPARE(finished.count(), 0);
        QVERIFY(m_search->offers().isEmpty());
        QCOMPARE(m_search->statusMessage(), QStringLiteral("OC90 — поиск отменён"));
        searchAndWait(QStringLiteral("oc90"));
        // The offer comes from the second search, so cancelling leaves nothing behind that blocks
        // the next one.
        QCOMPARE(m_search->offers().size(), 1);
    }

    // Each supplier that answers while others are still asked publishes the offers so far, merged in table
    // order as the final result would have them; the final result is the one a search without reports had.
    void publishesWhatHasComeAsSuppliersAnswer_data()
    {
        QTest::addColumn<int>("autoEuroMs");
        QTest::addColumn<int>("autopiterMs");
        // The three lists describe the same three steps: after the first answer, after the second,
        // and at the end. The pending flags stand in table order: AutoEuro, Autopiter, Автолига.
        QTest::addColumn<QList<QStringList>>("published");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QList<QList<bool>>>("pending");
        // AutoEuro answers after 20 ms, Autopiter after 120 ms, and the portal 100 ms after that.
        // Each step adds its offers at the end of the list: 2, then 3, then 4.
        QTest::newRow("in table order")
            << 20 << 120
            << QList<QStringList>{{"autoeuro|e1", "autoeuro|e2"},
                                  {"autoeuro|e1", "autoeuro|e2", "autopiter|p1"},
                                  {"autoeuro|e1", "autoeuro|e2", "autopiter|p1", "autoliga|l1"}}
            << QStringList{"OC90 — найдено предложений: 2 · ещё отвечают: Autopiter, Автолига",
                           "OC90 — найдено предложений: 3 · ещё отвечает: Автолига · 0 с",
                           "OC90 — найдено предложений: 4"}
            << QList<QList<bool>>{{false, true, true}, {false, false, true}, {false, false, false}};
        // The delays are swapped, so Autopiter's p1 is shown alone first. AutoEuro's e1 and e2 are
        // then put in front of it, because the place in the list follows the table and not the
        // time of arrival.
        QTest::newRow("Autopiter first")
            << 120 << 20
            << QList<QStringList>{{"autopiter|p1"},
                                  {"autoeuro|e1", "autoeuro|e2", "autopiter|p1"},
                                  {"autoeuro|e1", "autoeuro|e2", "autopiter|p1", "autoliga|l1"}}
            << QStringList{"OC90 — найдено предложений: 1 · ещё отвечают: AutoEuro, Автолига",
                           "OC90 — найдено предложений: 3 · ещё отвечает: Автолига · 0 с",
                           "OC90 — найдено предложений: 4"}
            << QList<QList<bool>>{{true, false, true}, {false, false, true}, {false, false, false}};
    }

    void publishesWhatHasComeAsSuppliersAnswer()
    {
        QFETCH(int, autoEuroMs);
        QFETCH(int, autopiterMs);
        QFETCH(QList<QStringList>, published);
        QFETCH(QStringList, statuses);
        QFETCH(QList<QList<bool>>, pending);
        switchOn(true, true, true);
        m_autoEuro.delay = std::chrono::milliseconds(autoEuroMs);
        m_autopiter.delay = std::chrono::milliseconds(autopiterMs);
        m_autoliga.delay = 100ms; // asked once both others answered
        m_autoEuro.offers =
            offersOf(QStringLiteral("autoeuro"), {QStringLiteral("e1"), QStringLiteral("e2")});
        m_autopiter.offers = offersOf(QStringLiteral("autopiter"), {QStringLiteral("p1")});
        // With the repeat added below, the suppliers give 2 + 1 + 2 = 5 offers. One is a
        // duplicate, so the final count is 4.
        m_autoliga.offers = offersOf(QStringLiteral("autoliga"), {QStringLiteral("l1")});
        m_autoliga.offers += offersOf(QStringLiteral("autoeuro"), {QStringLiteral("e1")}); // a repeat
        QList<QStringList> seen;
        QStringList seenStatuses;
        QList<QList<bool>> seenPending;
        // The list may also change by being cleared when a search begins. Empty lists are left out
        // so that what remains matches the published steps one to one.
        connect(m_search.get(), &SearchViewModel::offersChanged, this, [&] {
            if (!m_search->offers().isEmpty())
                seen.append(idsOf(m_search->offers()));
        });
        // Outcomes are cleared in the same way at the start of a search, so an empty list is not a
        // step either.
        connect(m_search.get(), &SearchViewModel::supplierOutcomesChanged, this, [&] {
            QList<bool> flags;
            for (const SupplierOutcome& outcome : m_search->supplierOutcomes())
                flags.append(outcome.pending);
            if (!flags.isEmpty())
                seenPending.append(flags);
        });
        // The expected statuses all contain an em dash after the article. Filtering on it leaves
        // out an unset status and texts of another form.
        connect(m_search.get(), &SearchViewModel::statusMessageChanged, this, [&] {
            if (m_search->statusMessage() && m_search->statusMessage()->contains(u'—'))
                seenStatuses.append(*m_search->statusMessage());
        });
        searchAndWait(QStringLiteral("oc90"));
        // The whole sequences are compared, so a report too many, one missing or one out of order
        // fails the test.
        QCOMPARE(seen, published);
        QCOMPARE(seenStatuses, statuses);
        QCOMPARE(seenPending, pending);
        // Three lists were published but two progress records exist: the final result is not
        // counted as progress.
        QCOMPARE(m_search->progressRecords().size(), 2);
        QCOMPARE(m_search->progressRecords().last().answered, QStringList({"AutoEuro", "Autopiter"}));
        // The first record holds what the first answer brought: 2 offers in the first row, 1 in
        // the second.
        QCOMPARE(m_search->progressRecords().first().offerCount, published.first().size());
        // Asked after the last step, which added the portal's l1 behind the three offers already
        // shown.
        QVERIFY(m_search->offersExtendEarlier());
    }

    // A pending supplier can be given up on: the search ends with the others, and says whom it did not wait
    // for; its late answer is dropped.
    void stopsWaitingForAPendingSupplier()
    {
        switchOn(true, true, true);
        // The two others answer at once, which leaves about half a second in which the portal
        // alone is pending.
        m_autoliga.delay = 500ms;
        m_autoEuro.offers = offersOf(QStringLiteral("autoeuro"), {QStringLiteral("e1")});
        m_autopiter.offers = offersOf(QStringLiteral("autopiter"), {QStringLiteral("p1")});
        m_autoliga.offers = offersOf(QStringLiteral("autoliga"), {QStringLiteral("l1")});
        QVERIFY(!m_search->stopWaitingFor(SupplierKind::autoliga)); // no search runs
        QSignalSpy finished(m_search.get(), &SearchViewModel::searchFinished);
        m_search->setArticle(QStringLiteral("oc90"));
        QVERIFY(m_search->search());
        // Reached when both quick suppliers are merged: one offer from each.
        QTRY_COMPARE(m_search->offers().size(), 2);
        QVERIFY(m_search->isLoading());
        QVERIFY(!m_search->stopWaitingFor(SupplierKind::autoEuro)); // it has answered
        QVERIFY(m_search->stopWaitingFor(SupplierKind::autoliga));
        // The portal was the last one awaited, so giving up on it ends the search.
        QVERIFY(finished.wait(1000));
        QCOMPARE(idsOf(m_search->offers()), QStringList({"autoeuro|e1", "autopiter|p1"}));
        QCOMPARE(m_search->statusMessage(),
                 QStringLiteral("OC90 — найдено предложений: 2. Автолига (портал): не дождались ответа"));
        // The portal is third in table order. value() gives a default outcome if the list is
        // shorter, so the checks below fail instead of reading past the end.
        const SupplierOutcome portal = m_search->supplierOutcomes().value(2);
        QVERIFY(portal.failed && !portal.pending);
        QCOMPARE(portal.problem, QStringLiteral("Автолига (портал): не дождались ответа"));
        // The search is over, so there is nothing left to stop waiting for.
        QVERIFY(!m_search->stopWaitingFor(SupplierKind::autoliga));
        QTest::qWait(600); // the portal's answer comes and changes nothing
        QCOMPARE(finished.count(), 1);
        QCOMPARE(m_search->offers().size(), 2);
    }

    // Cancelling after some suppliers answered keeps their offers, said to be incomplete, and tells which
    // suppliers were not heard from.
    void cancelKeepsWhatCame()
    {
        switchOn(true, true, false);
        m_autopiter.delay = 300ms;
        m_autoEuro.offers =
            offersOf(QStringLiteral("autoeuro"), {QStringLiteral("e1"), QStringLiteral("e2")});
        m_search->setArticle(QStringLiteral("oc90"));
        QVERIFY(m_search->search());
        // Cancelling earlier would find nothing to keep, so AutoEuro's two offers have to be on
        // the screen first.
        QTRY_COMPARE(m_search->offers().size(), 2);
        m_search->cancel();
        // The number counts the offers kept, and the text says they are incomplete. Compare the
        // cancelled search without any offers, whose status ends after "отменён".
        QCOMPARE(m_search->statusMessage(), QStringLiteral("OC90 — поиск отменён · неполные результаты: 2"));
        QCOMPARE(m_search->offers().size(), 2);
        // The supplier that had not answered gets an outcome as well, marked failed, so the user
        // can see whose offers are missing.
        QCOMPARE(m_search->supplierOutcomes().size(), 2);
        QCOMPARE(m_search->supplierOutcomes()[0].offerCount, 2);
        QVERIFY(m_search->supplierOutcomes()[1].failed);
        QCOMPARE(m_search->supplierOutcomes()[1].problem,
                 QStringLiteral("Autopiter: поиск отменён до ответа"));
        QTest::qWait(400); // Autopiter's late answer changes nothing
        QCOMPARE(m_search->offers().size(), 2);
        QCOMPARE(m_search->statusMessage(), QStringLiteral("OC90 — поиск отменён · неполные результаты: 2"));
    }

    void allSwitchesOffContactsNobody()
    {
        switchOn(false, false, false);
        // With nobody to ask, the search still finishes through its signal and the article is
        // still normalized, as the log line below shows.
        searchAndWait(QStringLiteral(" oc90 "));
        QVERIFY(m_search->offers().isEmpty());
        QCOMPARE(m_search->statusMessage(),
                 QStringLiteral("Включите хотя бы одного поставщика в настройках."));
        // Having no supplier switched on is told as a status, not as an error.
        QVERIFY(!m_search->errorMessage());
        QCOMPARE(m_search->searchDurationDisplay(), QStringLiteral("Поиск: 0,0 с"));
        QVERIFY(!m_search->isLoading());
        QVERIFY(m_autoEuro.articles.isEmpty() && m_autopiter.articles.isEmpty() &&
                m_autoliga.articles.isEmpty());
        // The total time differs from run to run, so the fourth line is compared with itself here.
        // Its start is checked separately below.
        QCOMPARE(logMessages(),
                 QStringList({"", "⏱️ ===== KORVALA iOS PERFORMANCE =====", "🔎 Артикул: OC90",
                              logMessages().value(3), "⏱️ ================================", ""}));
        // Leaves room for any total under a tenth of a second.
        QVERIFY(logMessages().value(3).startsWith(QStringLiteral("🏁 ВСЕГО: 0.0")));
    }

    void mergesInSupplierOrderWhateverAnswersFirst()
    {
        switchOn(true, true, true);
        // Autopiter's answer is in 80 ms earlier, yet its offer must come after both of
        // AutoEuro's.
        m_autoEuro.delay = 80ms; // answers last of the first two
        m_autoEuro.offers =
            offersOf(QStringLiteral("autoeuro"), {QStringLiteral("e1"), QStringLiteral("e2")});
        m_autopiter.offers = offersOf(QStringLiteral("autopiter"), {QStringLiteral("p1")});
        m_autoliga.offers = offersOf(QStringLiteral("autoliga"), {QStringLiteral("l1")});
        m_autoliga.offers += offersOf(QStringLiteral("autoeuro"), {QStringLiteral("e1")}); // a repeat
        searchAndWait(QStringLiteral("oc90"));
        QCOMPARE(idsOf(m_search->offers()),
                 QStringList({"autoeuro|e1", "autoeuro|e2", "autopiter|p1", "autoliga|l1"}));
        QCOMPARE(m_search->statusMessage(), QStringLiteral("OC90 — найдено предложений: 4"));
        // The portal's run starts with the others (its session needs nothing of theirs), but it ends only
        // after both first answers are in: its search waits for their brand hint.
        const QStringList log = logMessages();
        // A regular expression given to QStringList::indexOf has to match the whole string, hence
        // the ".*" for the rest of the line. The prefix is escaped because of the brackets in the
        // portal's name. The result is -1 if no line fits.
        const auto lineStarting = [&log](const char* prefix) {
            return log.indexOf(QRegularExpression(QRegularExpression::escape(QString::fromUtf8(prefix)) +
                                                  QStringLiteral(".*")));
        };
        // Checked first because a missing line gives -1, which would pass the "comes before" check
        // that follows.
        QVERIFY(lineStarting("▶️ Автолига (портал): старт") >= 0);
        QVERIFY(lineStarting("▶️ Автолига (портал): старт") <
                lineStarting("✅ Autopiter: "));
        // AutoEuro is the slower of the first two, so ending after it means ending after both.
        QVERIFY(lineStarting("✅ Автолига (портал): ") > lineStarting("✅ AutoEuro: "));
        // The log follows the order in which the suppliers finished, unlike the list of offers.
        QVERIFY(lineStarting("✅ Autopiter: ") < lineStarting("✅ AutoEuro: "));
    }

    // Each supplier's descriptions decide its own offers' fate, through duplicates and a switched-off
    // supplier alike.
    void guardsEveryOfferByItsOwnDescription_data()
    {
        QTest::addColumn<bool>("autopiterOn");
        QTest::addColumn<QStringList>("kept");
        // Autopiter's p1 and the portal's l1 are dropped, while p2 and l2 stay although their
        // articles also differ from the one searched for.
        QTest::addRow("all three") << true
                                   << QStringList(
                                          {"autoeuro|e1", "autoeuro|e2", "autopiter|p2", "autoliga|l2"});
        // l1 is dropped here as well, so its fate does not hang on what Autopiter sent.
        QTest::addRow("Autopiter off") << false << QStringList({"autoeuro|e1", "autoeuro|e2", "autoliga|l2"});
    }
    void guardsEveryOfferByItsOwnDescription()
    {
        QFETCH(bool, autopiterOn);
        QFETCH(QStringList, kept);
        switchOn(true, autopiterOn, true);
        const auto offer = [](const char* supplier, const char* key, const char* article, const char* name) {
            return makeTestOffer(QString::fromUtf8(supplier), QString::fromUtf8(key), QStringLiteral("MANN"),
                                 QString::fromUtf8(article), QString::fromUtf8(name));
        };
        m_autoEuro.offers = {offer("autoeuro", "e1", "OC90", "Фильтр масляный"),
                             offer("autoeuro", "e2", "OC90", "Фильтр масляный")};
        m_autopiter.offers = {offer("autopiter", "p1", "X1", "Насос водяной"),
                              offer("autopiter", "p2", "X2", "Фильтр")};
        // The repeat of e1 carries another description. e1 must stay on the strength of AutoEuro's
        // own, since the first copy is the one that counts.
        m_autoliga.offers = {offer("autoeuro", "e1", "OC90", "Насос"), // a repeat: the first one counts
                             offer("autoliga", "l1", "X3", "Фильтр воздушный"),
                             offer("autoliga", "l2", "X4", "Втулка")};
        searchAndWait(QStringLiteral("oc90"));
        QCOMPARE(idsOf(m_search->offers()), kept);
    }

    void publishesTheOutcome_data()
    {
        QTest::addColumn<int>("autoEuroOffers"); // -1 = the supplier fails
        QTest::addColumn<int>("autopiterOffers");
        QTest::addColumn<QString>("autopiterShortfall");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("error");
        QTest::addRow("offers, no failure") << 2 << 1 << ""
                                            << "OC90 — найдено предложений: 3"
                                            << "";
        // As soon as one supplier has answered, the other's failure moves into the status behind
        // the count, and the error stays unset.
        QTest::addRow("offers and a failure") << -1 << 3 << ""
                                              << "OC90 — найдено предложений: 3. AutoEuro: Сбой D."
                                              << "";
        // With no answer at all it is the other way round: no status, and an error with one line
        // per supplier in table order.
        QTest::addRow("both fail") << -1 << -1 << ""
                                   << ""
                                   << "AutoEuro: Сбой D.\nAutopiter: Сбой D.";
        // An empty answer is still an answer, so this is a status and not an error.
        QTest::addRow("nothing found") << 0 << 0 << ""
                                       << "По артикулу OC90 предложения не найдены."
                                       << "";
        // Offers of a supplier that answered in part are shown, and what is missing is said.
        QTest::addRow("Autopiter in part")
            << 2 << 3 << "не получены цены по 2 из 6 артикулов"
            << "OC90 — найдено предложений: 5. Autopiter: не получены цены по 2 из 6 артикулов"
            << "";
        // The problems are joined in table order whatever their kind, here a failure followed by a
        // partial answer.
        QTest::addRow("Autopiter in part, another failing")
            << -1 << 1 << "не получены цены по 1 из 2 артикулов"
            << "OC90 — найдено предложений: 1. AutoEuro: Сбой D. Autopiter: не получены цены по 1 из 2 "
               "артикулов"
            << "";
    }
    void publishesTheOutcome()
    {
        QFETCH(int, autoEuroOffers);
        QFETCH(int, autopiterOffers);
        QFETCH(QString, autopiterShortfall);
        QFETCH(QString, status);
        QFETCH(QString, error);
        switchOn(true, true, false);
        // An empty column has to leave the optional unset. If it were set to an empty text, the
        // fake would still answer as if only in part.
        if (!autopiterShortfall.isEmpty())
            m_autopiter.shortfall = autopiterShortfall;
        // A count of -1 sets the failure and skips the loop. Otherwise the numbers 0, 1 and so on
        // serve as keys, so no two offers of a supplier share an id.
        const auto prepare = [](FakeSupplier& supplier, int count, const QString& id) {
            if (count < 0)
                supplier.failure = QStringLiteral("Сбой D.");
            for (int i = 0; i < count; ++i)
                supplier.offers.append(makeTestOffer(id, QString::number(i)));
        };
        prepare(m_autoEuro, autoEuroOffers, QStringLiteral("autoeuro"));
        prepare(m_autopiter, autopiterOffers, QStringLiteral("autopiter"));
        searchAndWait(QStringLiteral("oc90"));
        QCOMPARE(m_search->statusMessage().value_or(QString()), status);
        // value_or() makes an unset text and an empty one look alike, so whether there is a text
        // is checked on its own.
        QCOMPARE(m_search->statusMessage().has_value(), !status.isEmpty());
        QCOMPARE(m_search->errorMessage().value_or(QString()), error);
        QCOMPARE(m_search->errorMessage().has_value(), !error.isEmpty());
        // The time taken is shown for every row, including the one where both suppliers fail.
        QVERIFY(m_search->searchDurationDisplay());
        QVERIFY(!m_search->isLoading());
    }

    // Under the one status line, each switched-on supplier's own outcome: how many offers it gave (before
    // duplicates go), or its whole text; a switched-off supplier has none, and a new search clears them.
    void publishesEachSuppliersOutcome()
    {
        switchOn(true, true, true);
        m_autoEuro.offers = offersOf(QStringLiteral("autoeuro"), {"1", "2", "3"});
        m_autopiter.offers = offersOf(QStringLiteral("autopiter"), {"1"});
        m_autopiter.shortfall = QStringLiteral("не получены цены по 1 из 2 артикулов");
        m_autoliga.failure = QStringLiteral("Сбой портала: проверьте логин и пароль в настройках.");
        searchAndWait(QStringLiteral("oc90"));
        const QList<SupplierOutcome>& outcomes = m_search->supplierOutcomes();
        QCOMPARE(outcomes.size(), 3);
        QCOMPARE(outcomes[0].supplier, SupplierKind::autoEuro);
        QCOMPARE(outcomes[0].offerCount, 3);
        QVERIFY(!outcomes[0].failed);
        QVERIFY(outcomes[0].problem.isEmpty());
        QCOMPARE(outcomes[1].supplier, SupplierKind::autopiter);
        QCOMPARE(outcomes[1].offerCount, 1);
        // A partial answer is not a failure: the flag stays off while the problem text says what
        // is missing.
        QVERIFY(!outcomes[1].failed);
        QCOMPARE(outcomes[1].problem, QStringLiteral("Autopiter: не получены цены по 1 из 2 артикулов"));
        QCOMPARE(outcomes[2].supplier, SupplierKind::autoliga);
        QVERIFY(outcomes[2].failed);
        QVERIFY2(outcomes[2].problem.endsWith(QStringLiteral("проверьте логин и пароль в настройках.")),
                 qPrintable(outcomes[2].problem));
        // The status line carries the same texts, cut to one line on the screen.
        QVERIFY(m_search->statusMessage()->contains(outcomes[2].problem));

        switchOn(false, true, false);
        // Makes Autopiter's next answer complete. The fake keeps its script from one search to the
        // next.
        m_autopiter.shortfall.reset();
        QSignalSpy changed(m_search.get(), &SearchViewModel::supplierOutcomesChanged);
        m_search->setArticle(QStringLiteral("w712"));
        // Clears the old outcomes before it returns, which is why the spy already counts one
        // change with no event loop turn.
        QVERIFY(m_search->search());
        QVERIFY(m_search->supplierOutcomes().isEmpty()); // nothing stale while the next one runs
        QCOMPARE(changed.count(), 1);
        // The next change brings the outcome of the single supplier that is on.
        QVERIFY(changed.wait(5000));
        QCOMPARE(m_search->supplierOutcomes().size(), 1);
        QCOMPARE(m_search->supplierOutcomes()[0].supplier, SupplierKind::autopiter);
    }

    void asksThePortalWithTheBrandHint()
    {
        switchOn(true, true, true);
        const auto offer = [](const QString& supplier, const QString& key, const QString& brand,
                              const QString& article) {
            return makeTestOffer(supplier, key, brand, article);
        };
        m_autoEuro.offers = {
            offer("autoeuro", "1", " bosch", "OC90"), offer("autoeuro", "2", "MANN", "oc90 "),
            offer("autoeuro", "3", "KNECHT", "OC-90"), offer("autoeuro", "4", "KNECHT", "OC90X")};
        // Among the offers for OC90, BOSCH comes once from each supplier and so does MANN, if case
        // and outer spaces are ignored. The hint is handed over trimmed and in upper case,
        // although " bosch" was seen first. The last offer has no brand to vote for.
        m_autopiter.offers = {offer("autopiter", "1", "Mann", "OC90"),
                              offer("autopiter", "2", "BOSCH", "OC90"), offer("autopiter", "3", "", "OC90")};
        searchAndWait(QStringLiteral("oc90"));
        QCOMPARE(m_autoliga.brandHints, QStringList{QStringLiteral("BOSCH")}); // tie at two: first seen wins
    }

    // A supplier that failed names no brand; when both failed the portal is still asked, without a hint.
    void asksThePortalAfterAFailure_data()
    {
        QTest::addColumn<bool>("autoEuroFails");
        QTest::addColumn<bool>("autopiterFails");
        QTest::addColumn<QString>("hint");
        // The expected hint is the brand of whichever supplier did not fail: MANN is Autopiter's,
        // BOSCH is AutoEuro's, and nothing is left when both fail.
        QTest::addRow("both fail") << true << true << QString();
        QTest::addRow("AutoEuro fails") << true << false << QStringLiteral("MANN");
        QTest::addRow("Autopiter fails") << false << true << QStringLiteral("BOSCH");
    }

    void asksThePortalAfterAFailure()
    {
        QFETCH(bool, autoEuroFails);
        QFETCH(bool, autopiterFails);
        QFETCH(QString, hint);
        switchOn(true, true, true);
        // Both fakes hold an offer in every row. A fake that fails throws before it delivers, so
        // its brand cannot reach the hint.
        m_autoEuro.offers = {makeTestOffer("autoeuro", "1", "BOSCH", "OC90")};
        m_autopiter.offers = {makeTestOffer("autopiter", "1", "MANN", "OC90")};
        if (autoEuroFails)
            m_autoEuro.failure = QStringLiteral("Нет связи.");
        if (autopiterFails)
            m_autopiter.failure = QStringLiteral("Нет связи.");
        searchAndWait(QStringLiteral("oc90"));
        // One call in every row: a failure before it neither prevents the portal's search nor
        // repeats it.
        QCOMPARE(m_autoliga.articles, QStringList{QStringLiteral("OC90")});
        QCOMPARE(m_autoliga.brandHints, QStringList{hint});
    }

    void asksThePortalWithAnEmptyHintWhenAloneOn()
    {
        // With the two others off there is no answer to take a brand from, and the portal must be
        // asked all the same.
        switchOn(false, false, true);
        searchAndWait(QStringLiteral("oc90"));
        QCOMPARE(m_autoliga.articles, QStringList{QStringLiteral("OC90")});
        QCOMPARE(m_autoliga.brandHints, QStringList{QString()});
    }

    void logsEveryStep()
    {
        switchOn(true, true, false);
        m_autoEuro.failure = QStringLiteral("Нет связи.");
        // The same key twice gives two offers with one id, which yields the "2 → 1" of the line on
        // duplicates.
        m_autopiter.offers =
            offersOf(QStringLiteral("autopiter"), {QStringLiteral("1"), QStringLiteral("1")});
        searchAndWait(QStringLiteral("oc90"));
        // The second run checks that a record is added behind the first one and does not replace
        // it.
        searchAndWait(QStringLiteral("oc90"));
        const QStringList log = logMessages();
        // Times vary, so they are matched by form: digits, a point and exactly three decimals.
        const QString secs = QStringLiteral("\\d+\\.\\d{3} с");
        const QStringList expected{
            QString(),
            QStringLiteral("⏱️ ===== KORVALA iOS PERFORMANCE ====="),
            QStringLiteral("🔎 Артикул: OC90"),
            QStringLiteral("▶️ AutoEuro: старт"),
            QStringLiteral("▶️ Autopiter: старт"),
            QStringLiteral("❌ AutoEuro: ") + secs + QStringLiteral(" · Нет связи\\."),
            QStringLiteral("✅ Autopiter: ") + secs + QStringLiteral(" · 2 предложений"),
            QStringLiteral("🧹 Дедупликация: ") + secs + QStringLiteral(" · 2 → 1"),
        };
        // Both searches must leave the same eight lines at the start of their records. For the
        // second, the closing banner's index plus 1 is the empty line that ends the first record,
        // and plus 2 is the empty line that opens the next.
        for (int search = 0; search < 2; ++search) {
            // The second record starts after the first one's closing banner and its empty line.
            const int start =
                search == 0 ? 0 : 2 + log.indexOf(QStringLiteral("⏱️ ================================"));
            for (int i = 0; i < expected.size(); ++i) {
                // The first three entries are plain text and get escaped. The others are patterns
                // already, and escaping them would turn \d into literal characters.
                const QRegularExpression pattern(
                    u'^' + (i < 3 ? QRegularExpression::escape(expected[i]) : expected[i]) + u'$');
                // value() gives an empty string beyond the end of the log, so a record that is too
                // short fails the match instead of stopping the program.
                QVERIFY2(pattern.match(log.value(start + i)).hasMatch(), qPrintable(log.value(start + i)));
            }
        }
        QVERIFY(log.last().isEmpty());
        // Counts the lines equal to the closing banner; the opening one has a title in it and does
        // not match. Two of them mean both records were completed.
        QCOMPARE(log.count(QStringLiteral("⏱️ ================================")), 2);
    }

    // A supplier that fails with a whole error page: the screen gets a readable excerpt, the log a bounded
    // line, and the search's record stays whole in the log.
    void boundsASuppliersErrorPage()
    {
        switchOn(true, true, false);
        // Ten million characters between the tags, so a text passed on whole anywhere would break
        // the limits below.
        m_autoEuro.failure = QStringLiteral("<html>") + QString(10'000'000, u'x') + QStringLiteral("</html>");
        m_autopiter.failure = QStringLiteral("Нет связи.");
        searchAndWait(QStringLiteral("oc90"));

        // Both suppliers fail, so the error has one line for each, and the long one must not
        // swallow its neighbour.
        const QStringList errors = m_search->errorMessage().value_or(QString()).split(u'\n');
        QCOMPARE(errors.size(), 2);
        QVERIFY2(errors[0].size() < 1000, qPrintable(QString::number(errors[0].size())));
        QVERIFY(errors[0].startsWith(QStringLiteral("AutoEuro: <html>xxx")));
        // The closing tag is gone and an ellipsis marks the cut, so the excerpt is taken from the
        // start of the page.
        QVERIFY(errors[0].endsWith(QStringLiteral("x…")));
        QCOMPARE(errors[1], QStringLiteral("Autopiter: Нет связи."));

        // Limits the whole file in bytes, so the page cannot have got in by way of another line
        // either.
        QVERIFY(QFileInfo(PerformanceLog::filePath()).size() < 10'000);
        const QStringList log = logMessages();
        QCOMPARE(log.value(1), QStringLiteral("⏱️ ===== KORVALA iOS PERFORMANCE ====="));
        QCOMPARE(log.value(2), QStringLiteral("🔎 Артикул: OC90"));
        QVERIFY(std::any_of(log.cbegin(), log.cend(), [](const QString& line) {
            return line.startsWith(QStringLiteral("❌ AutoEuro: ")) && line.endsWith(QStringLiteral("x…"));
        }));
        // The closing banner comes after the long line, so its presence shows that the record was
        // written to the end.
        QVERIFY(log.contains(QStringLiteral("⏱️ ================================")));
    }

    void behavesTheSameWithoutAWritableLog()
    {
        // A plain file stands where the data directory should be, so nothing can be created below
        // it. Unlike taking away permissions, this also works when the tests run as root.
        QFile blocker(m_profile->path() + QLatin1String("/not-a-directory"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Overrides what init() has set. The next init() points the variable at its own profile
        // again.
        qputenv("XDG_DATA_HOME", blocker.fileName().toUtf8());
        switchOn(true, false, false);
        m_autoEuro.offers = offersOf(QStringLiteral("autoeuro"), {QStringLiteral("1")});
        searchAndWait(QStringLiteral("oc90"));
        QCOMPARE(m_search->statusMessage(), QStringLiteral("OC90 — найдено предложений: 1"));
        QVERIFY(!m_search->isLoading());
        // Shows that the log really could not be written, without which the checks above would
        // prove nothing.
        QVERIFY(logMessages().isEmpty());
    }

    void formatsTheDuration_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("display");
        // The decimal separator is a comma, as usual in Russian.
        QTest::addRow("rounded to a tenth") << 2.44 << "Поиск: 2,4 с";
        QTest::addRow("zero") << 0.0 << "Поиск: 0,0 с";
        // A negative time is raised to zero before it is formatted, so no minus sign appears.
        QTest::addRow("negative shown as zero") << -1.5 << "Поиск: 0,0 с";
        // 1234.56 is rounded up to 1234,6, and no space or other sign sets off the thousands.
        QTest::addRow("no group separator") << 1234.56 << "Поиск: 1234,6 с";
    }
    void formatsTheDuration()
    {
        QFETCH(double, seconds);
        QFETCH(QString, display);
        // Called on the class itself, so the format is checked without running a search.
        QCOMPARE(SearchViewModel::durationDisplay(seconds), display);
    }

    // The screen may go while a supplier is still answering: the search runs to its end without it,
    // leaves its record in the log, and touches nothing of the view model (AddressSanitizer checks this
    // under scripts/sanitizers.sh).
    void survivesItsViewModelGoingMidSearch()
    {
        switchOn(true, true, false);
        // Autopiter answers at once, so the search is caught with one answer in and one
        // outstanding.
        m_autoEuro.delay = 150ms;
        m_autoEuro.offers = offersOf(QStringLiteral("autoeuro"), {QStringLiteral("a")});
        m_search->setArticle(QStringLiteral("oc90"));
        QVERIFY(m_search->search());
        // Makes sure the search has begun. Destroying the view model earlier would test a search
        // that had not started.
        QTRY_VERIFY(m_search->isLoading());
        m_search.reset();
        // Waits for the closing banner, so the fake is no longer in use when the test ends and the
        // next init() resets it.
        QTRY_VERIFY(logMessages().contains(QStringLiteral("⏱️ ================================")));
        QCOMPARE(m_autoEuro.articles, QStringList{QStringLiteral("OC90")});
        const QStringList lines = logMessages();
        // AutoEuro's success line shows that its answer was awaited after the view model had gone,
        // and not abandoned.
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString& line) {
            return line.startsWith(QStringLiteral("✅ AutoEuro: "));
        }));
    }

    // Whatever a supplier call throws, and however, the search ends and the next one starts.
    void anUnexpectedFailureStillEndsTheSearch()
    {
        switchOn(true, true, false);
        m_search = std::make_unique<SearchViewModel>(
            *m_preferences, SearchStandIns{
                                [](QString) -> QCoro::Task<QList<SupplierOffer>> { throw 42; },
                                [this](QString article) { return m_autopiter.answer(article, QString()); },
                                {},
                                {},
                            });
        m_autopiter.offers = offersOf(QStringLiteral("autopiter"), {QStringLiteral("p")});
        searchAndWait(QStringLiteral("oc90"));
        QVERIFY(!m_search->isLoading());
        // What was thrown has no text of its own, so a general one takes its place. Autopiter's
        // offer is shown as with any other failure.
        QCOMPARE(m_search->statusMessage(),
                 QStringLiteral("OC90 — найдено предложений: 1. AutoEuro: Неизвестная ошибка."));
        searchAndWait(QStringLiteral("w712"));
        // The second article proves that the next search went all the way to the suppliers.
        QCOMPARE(m_autopiter.articles, QStringList({QStringLiteral("OC90"), QStringLiteral("W712")}));
    }
};

// The class has Q_OBJECT but lives in a source file, so the code that moc generates for it is
// included below, after the full definition.
KORVALA_TEST(SearchViewModelTest)
#include "SearchViewModelTest.moc"

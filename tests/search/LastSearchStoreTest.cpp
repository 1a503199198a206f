/*
 * Checks that the last search survives a save to a JSON file and a load from it, and what happens
 * when the file is damaged, planted or absent. The two calls report in opposite ways: save returns
 * the reason of a failure, so `!save` means success, while load returns the search, so `!load`
 * means nothing was read. Tests that need a special file write its bytes themselves and then call
 * load or save on the same path. One temporary folder serves them all, with a file name for each
 * test and row.
 */
#include "search/LastSearchStore.h"

#include "support/OfferFixtures.h"
#include "support/PlantedFile.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Offers keyed "0", "1" and so on. Equal counts give equal lists, so a test can call this again
// for the expected value.
QList<SupplierOffer> offers(int count)
{
    QList<SupplierOffer> list;
    for (int number = 0; number < count; ++number)
        list.append(makeTestOffer(QStringLiteral("autoeuro"), QString::number(number)));
    return list;
}

// Takes plain JSON values so that a row can put a null, a wrong type or an empty list in any
// field.
QByteArray savedForm(const QJsonValue& article, const QJsonValue& time, const QJsonValue& offers)
{
    return QJsonDocument(QJsonObject{{"article", article}, {"time", time}, {"offers", offers}}).toJson();
}

} // namespace

class LastSearchStoreTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;

    // Works only while a test runs, as the name comes from the current function and row, for
    // example "plantedFileIsNotWritten-dangling symbolic link.json". Without a row the part after
    // the hyphen is empty. A row name must not contain a slash, which would point into a folder
    // that does not exist.
    [[nodiscard]] QString path() const
    {
        return m_folder.filePath(
            QStringLiteral("%1-%2.json")
                .arg(QTest::currentTestFunction(), QString::fromUtf8(QTest::currentDataTag())));
    }

private Q_SLOTS:
    void keepsTheOffersPrivatelyAndBounded()
    {
        const QDateTime time = QDateTime::fromString(QStringLiteral("2026-12-15T15:32:00Z"), Qt::ISODate);
        QVERIFY(!LastSearchStore::save(path(), SavedSearch{"OC90", time, offers(3)}));
        // The mask covers the read, write and execute bits of the group and of others; none may be
        // set, since only the owner should read the search.
        QCOMPARE(QFile::permissions(path()) & 0x0077, QFileDevice::Permissions());
        const std::optional<SavedSearch> read = LastSearchStore::load(path());
        QVERIFY(read);
        QCOMPARE(read->article, QStringLiteral("OC90"));
        QCOMPARE(read->time, time);
        QCOMPARE(read->offers, offers(3));

        // A large result keeps its first offers; saving again replaces the whole file.
        const QList<SupplierOffer> many = offers(LastSearchStore::maximumOffers + 5);
        QVERIFY(!LastSearchStore::save(path(), SavedSearch{"W712", time, many}));
        const std::optional<SavedSearch> large = LastSearchStore::load(path());
        QVERIFY(large);
        QCOMPARE(large->article, QStringLiteral("W712"));
        // Five offers over the maximum were given, so exactly the last five are missing.
        QCOMPARE(large->offers, many.mid(0, LastSearchStore::maximumOffers));
    }

    // Offers saved before the live service's answers were read as they are come back as today's search
    // would give them, so a saved row and a fresh one sort, total and compare alike.
    void readsAnEarlierVersionsOffersInTodaysForm()
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first offer has the earlier form and must be converted; the second already has
        // today's form and must come back unchanged.
        file.write(
            savedForm("OC90", "2026-12-15T15:32:00Z",
                      QJsonArray{earlierAutoEuroOffer().toJson(),
                                 makeTestOffer(QStringLiteral("autopiter"), QStringLiteral("1")).toJson()}));
        // Closing flushes QFile's buffer; load opens the file on its own and could otherwise find
        // it incomplete.
        file.close();
        const std::optional<SavedSearch> read = LastSearchStore::load(path());
        QVERIFY(read);
        QCOMPARE(read->offers,
                 (QList<SupplierOffer>{currentAutoEuroOffer(),
                                       makeTestOffer(QStringLiteral("autopiter"), QStringLiteral("1"))}));
    }

    // A damaged copy is set aside with a log line; it never stops anything.
    void ignoresADamagedCopy_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A valid offer and a valid time, so that a row built from them fails only for the defect
        // it names.
        const QJsonArray one{makeTestOffer(QStringLiteral("autoeuro"), QStringLiteral("1")).toJson()};
        const QString time = QStringLiteral("2026-12-15T15:32:00Z");
        QTest::addRow("not JSON") << QByteArray("\x89PNG\r\n garbage");
        QTest::addRow("cut short") << savedForm("OC90", time, one).left(60);
        QTest::addRow("a list") << QByteArray("[1, 2]");
        QTest::addRow("no article") << savedForm(QJsonValue(), time, one);
        QTest::addRow("article with a control") << savedForm("OC\u000190", time, one);
        QTest::addRow("no time") << savedForm("OC90", "yesterday", one);
        QTest::addRow("no offers") << savedForm("OC90", time, QJsonArray());
        // One bad element rejects the whole copy, even with a valid offer before it.
        QTest::addRow("an offer of the wrong shape") << savedForm("OC90", time, QJsonArray{one[0], 7});
    }
    void ignoresADamagedCopy()
    {
        QFETCH(QByteArray, bytes);
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Has to come before load. It also makes the warning compulsory: Qt Test fails the row if
        // no such message arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^saved search .* ignored: ")));
        QVERIFY(!LastSearchStore::load(path()));
    }

    // A link or another user's file where the saved search belongs was put there by someone else: the save
    // fails with its reason and leaves it, and what it points to, as it was.
    void plantedFileIsNotWritten_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("reason");
        QTest::addRow("symbolic link") << QStringLiteral("link") << QStringLiteral("символической ссылкой");
        QTest::addRow("dangling symbolic link")
            << QStringLiteral("dangling") << QStringLiteral("символической ссылкой");
        QTest::addRow("another user's file")
            << QStringLiteral("foreign") << QStringLiteral("принадлежит другому пользователю");
    }
    void plantedFileIsNotWritten()
    {
        QFETCH(QString, planted);
        QFETCH(QString, reason);
        const SavedSearch search{"OC90", QDateTime::currentDateTimeUtc(), offers(1)};
        std::optional<PlantedLink> link;
        QByteArray before;
        if (planted == QLatin1String("foreign")) {
            // The foreign file starts as an ordinary save, which is then handed over; without root
            // the row is skipped, not failed.
            QVERIFY(!LastSearchStore::save(path(), search));
            if (!giveToAnotherUser(path()))
                QSKIP("giving a file to another user needs root");
            QFile file(path());
            QVERIFY(file.open(QIODevice::ReadOnly));
            before = file.readAll();
        } else {
            link.emplace(path(), planted == QLatin1String("dangling"));
            // Without a link in place the save below would prove nothing.
            QVERIFY(link->active());
        }

        const std::optional<QString> failure = LastSearchStore::save(path(), search);
        QVERIFY(failure);
        // The message has to name the reason and the path as well as the failure.
        QVERIFY2(failure->startsWith(QStringLiteral("Результаты поиска не сохранены: ")) &&
                     failure->contains(reason) && failure->contains(path()),
                 qPrintable(*failure));
        if (link) {
            // isSymLink looks at the link itself, so a save that replaced it with a regular file
            // would show here, even with the target untouched.
            QVERIFY(QFileInfo(path()).isSymLink());
            QVERIFY2(link->change().isEmpty(), qPrintable(link->change()));
        } else {
            QFile file(path());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
            // The refused save holds the same search as the file, so equal bytes alone could also
            // mean a rewrite. A file put in its place would belong to the user running the test.
            QCOMPARE(QFileInfo(path()).ownerId(), uint(4242));
        }
    }

    // A save killed before its rename leaves a copy of every offer beside the file; the next save clears
    // it, once nobody can still be writing it.
    void aSaveClearsTheCopyAKilledSaveLeft()
    {
        const QString copy = path() + QStringLiteral(".VoIZPU");
        const QString young = path() + QStringLiteral(".QwErTy");
        // Both copies are created empty; their names and ages matter here, not their content.
        for (const QString& each : {copy, young}) {
            QFile file(each);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Only this copy is made older. The other stays as new as a save still in progress would
        // leave it, and must survive.
        QVERIFY(age(copy, 60));
        QVERIFY(
            !LastSearchStore::save(path(), SavedSearch{"OC90", QDateTime::currentDateTimeUtc(), offers(1)}));
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(QFileInfo::exists(young));
    }

    void nothingSavedIsNoError()
    {
        // Names from path() contain a hyphen, so no other test here can have created this file.
        QVERIFY(!LastSearchStore::load(m_folder.filePath(QStringLiteral("none.json"))));
        // An empty path is treated like a missing file.
        QVERIFY(!LastSearchStore::load(QString()));
    }
};

KORVALA_TEST(LastSearchStoreTest)
#include "LastSearchStoreTest.moc"

/*
 * Exercises CartStore against real settings files: adding, removing and restoring items, limiting
 * quantities, loading old or damaged data, and failing writes. The tests plant bytes under the
 * store's key or change the cart through its methods, then compare three views: the live cart, the
 * raw stored value and a second store opened on the result. The rule behind most of them is that a
 * change is applied to what is stored at that moment, and the live cart shows it only if the write
 * succeeded. Check statuses live beside the items in memory and are not saved. Files are separate
 * per case, while the directory and the file counter are shared by the whole test object.
 */
#include "cart/CartStore.h"

#include "cart/CartOrder.h"
#include "support/FileReplacements.h"
#include "support/OfferFixtures.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <limits>

namespace {

// The store's own key, so tests can plant bytes where the store will look and read back exactly
// what it wrote.
const QString storageKey = QLatin1String(CartStore::cartStorageKey);

// Offers made with the same supplier and key share an id, "supplier|key". Giving them different
// names lets a test tell which of the two snapshots was kept.
SupplierOffer namedOffer(const QString& supplierID, const QString& key, const QString& name)
{
    SupplierOffer offer = makeTestOffer(supplierID, key);
    offer.name = name;
    return offer;
}

// An offer with every optional field set, so a round trip shows that nothing is dropped on the way.
SupplierOffer fullOffer()
{
    // The values are chosen to show losses: the delivery date has a fraction, the flag is false
    // rather than missing, and some texts are Cyrillic.
    SupplierOffer offer = makeTestOffer(QStringLiteral("autoliga"), QStringLiteral("portal-1"));
    offer.supplierName = QStringLiteral("Автолига");
    offer.price = *Decimal::fromString(u"12.50");
    offer.availableQuantity = 4;
    offer.minimumQuantity = 2;
    offer.packageQuantity = 6;
    offer.warehouse = QStringLiteral("Челябинск");
    offer.deliveryDescription = QStringLiteral("3 дн.");
    offer.deliveryDate = 800086400.5;
    offer.rejectRate = *Decimal::fromString(u"0.35");
    offer.isReturnable = false;
    offer.rowHighlightColor = QStringLiteral("#FFCC00");
    offer.portalIdentityKey = QStringLiteral("MANN|OC90|3");
    offer.portalIdentityMetadata = QStringLiteral("склад 2");
    offer.portalIdentityUniqueInResponse = true;
    offer.portalQueryArticle = QStringLiteral("OC90");
    offer.portalQueryBrand = QString();
    return offer;
}

// Builds a stored cart from valid offers. toJson() indents by default, so these bytes differ from
// the compact form the store writes, and a rewrite during loading would be noticed.
QByteArray document(const QList<SupplierOffer>& offers, const QJsonObject& quantities)
{
    QJsonArray array;
    for (const SupplierOffer& offer : offers)
        array.append(offer.toJson());
    return QJsonDocument(QJsonObject{{"offers", array}, {"quantities", quantities}}).toJson();
}

// Takes arbitrary JSON in both places, so a test can put in a record that no SupplierOffer could
// produce.
QByteArray document(const QJsonValue& offers, const QJsonValue& quantities)
{
    return QJsonDocument(QJsonObject{{"offers", offers}, {"quantities", quantities}}).toJson();
}

// "id name ×quantity" per item in cart order: enough to see which snapshot and quantity each item got.
QStringList describe(const CartStore& cart)
{
    // The items come back in the store's own order, so comparing this list also checks the
    // sorting.
    QStringList lines;
    for (const SupplierOffer& offer : cart.cartItems())
        lines.append(offer.id() + u' ' + offer.name + QStringLiteral(" ×") +
                     QString::number(cart.quantity(offer.id())));
    return lines;
}

// Reduces offers to their ids for tests that care about order and not about content.
QStringList idsOf(const QList<SupplierOffer>& offers)
{
    QStringList ids;
    for (const SupplierOffer& offer : offers)
        ids.append(offer.id());
    return ids;
}

} // namespace

// One object runs all the slots and data rows, so its members persist between them. Tests stay
// independent only because they ask for a new path instead of reusing one.
class CartStoreTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised before use, so the first file is cart-1.ini and no number comes up twice within the
    // directory.
    int m_files = 0;

    // A settings file of its own for every store, so no case sees another's cart.
    QString newStorePath() { return m_dir.filePath(QStringLiteral("cart-%1.ini").arg(++m_files)); }

    // What another reader of the file finds, bypassing the store's own cache.
    static QVariant storedValue(const QString& path)
    {
        // Reads through a QSettings object made for this one call, so the result does not depend
        // on what the CartStore under test holds in memory.
        return QSettings(path, QSettings::IniFormat).value(storageKey);
    }

    // Bytes that do not parse give an empty object and a warning. The comparison that follows then
    // fails with the reason in the log.
    static QJsonObject storedDocument(const QString& path)
    {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(storedValue(path).toByteArray(), &error);
        if (error.error != QJsonParseError::NoError)
            qWarning("stored cart is not JSON: %s", qPrintable(error.errorString()));
        return document.object();
    }

private Q_SLOTS:
    // Goes through the three outcomes of a toggle: the id is in the results, it is already in the
    // cart, or it is in neither.
    void togglingAddsFromTheResultsAndRemovesWithoutThem()
    {
        const QString path = newStorePath();
        QSettings store(path, QSettings::IniFormat);
        CartStore cart(store);
        QSignalSpy changed(&cart, &CartStore::cartChanged);
        // The first two results share the id autoeuro|1 and differ in name, so the checks below
        // show that the earlier one is taken.
        const SupplierOffer first = namedOffer(QStringLiteral("autoeuro"), QStringLiteral("1"), "first");
        const QList<SupplierOffer> results{
            first, namedOffer(QStringLiteral("autoeuro"), QStringLiteral("1"), "second"),
            namedOffer(QStringLiteral("autopiter"), QStringLiteral("2"), "other")};

        cart.toggleCart(QStringLiteral("autoeuro|1"), results);
        QCOMPARE(describe(cart), QStringList{"autoeuro|1 first ×1"});
        QCOMPARE(changed.count(), 1);
        // Compares the whole document, so an extra key or a stray quantity would fail as well. A
        // new item starts with quantity 1.
        QCOMPARE(storedDocument(path), QJsonObject({{"offers", QJsonArray{first.toJson()}},
                                                    {"quantities", QJsonObject{{"autoeuro|1", 1}}}}));

        // Removal needs no search results: the item may be long gone from them.
        cart.toggleCart(QStringLiteral("autoeuro|1"), {});
        QVERIFY(cart.isEmpty());
        QCOMPARE(changed.count(), 2);
        // An emptied cart is written as two empty containers; the key is not removed.
        QCOMPARE(storedValue(path).toByteArray(), QByteArray(R"({"offers":[],"quantities":{}})"));

        // An id that is in neither the cart nor the results cannot be added.
        cart.toggleCart(QStringLiteral("autoliga|9"), results);
        QVERIFY(cart.isEmpty());
        // The count is still 2: a toggle that changes nothing must not announce a change.
        QCOMPARE(changed.count(), 2);
    }

    // Follows a mixed cart from adding through the stored bytes to a second store, checking order,
    // compactness and equality on the way.
    void savedCartIsCompactSortedByIdAndReadsBackEqual()
    {
        const QString path = newStorePath();
        QSettings store(path, QSettings::IniFormat);
        CartStore cart(store);
        cart.loadCart();
        QVERIFY(cart.isEmpty());
        // Loading when nothing is stored must not create an entry.
        QVERIFY(!store.contains(storageKey));

        // Upper case sorts before lower case, and U+FF21 before an emoji although its UTF-16 unit is larger
        // than the emoji's surrogates.
        const QList<SupplierOffer> results{
            makeTestOffer(QStringLiteral("autopiter"), QStringLiteral("2")),
            makeTestOffer(QStringLiteral("autoeuro"), QStringLiteral("b")),
            makeTestOffer(QStringLiteral("x"), QStringLiteral("😀")),
            fullOffer(),
            makeTestOffer(QStringLiteral("autoeuro"), QStringLiteral("B")),
            makeTestOffer(QStringLiteral("x"), QStringLiteral("Ａ")),
            makeTestOffer(QStringLiteral("autoeuro"), QStringLiteral("a")),
        };
        // Toggles in the unsorted order of the list, so the order seen afterwards can come only
        // from the store.
        for (const SupplierOffer& offer : results)
            cart.toggleCart(offer.id(), results);
        // Gives one item a quantity other than the starting 1, so a reload that lost the
        // quantities would be noticed.
        cart.setCartQuantity(fullOffer().id(), 7);

        const QStringList sorted{"autoeuro|B",  "autoeuro|a", "autoeuro|b", "autoliga|portal-1",
                                 "autopiter|2", "x|Ａ",       "x|😀"};
        QCOMPARE(idsOf(cart.cartItems()), sorted);

        const QByteArray bytes = storedValue(path).toByteArray();
        const QJsonObject saved = QJsonDocument::fromJson(bytes).object();
        // Compact: no line breaks and no space after a key (none of the texts here holds either).
        QVERIFY(!bytes.contains('\n'));
        QVERIFY(!bytes.contains("\": "));
        QStringList savedIds;
        // An offer that cannot be read back is replaced by an empty one. Its id does not match, so
        // the list comparison fails instead of the test crashing.
        for (const QJsonValue& offer : saved.value("offers").toArray())
            savedIds.append(SupplierOffer::fromJson(offer.toObject()).value_or(SupplierOffer{}).id());
        QCOMPARE(savedIds, sorted);
        QCOMPARE(saved.value("quantities").toObject().value("autoliga|portal-1"), QJsonValue(7));
        QCOMPARE(saved.value("quantities").toObject().size(), sorted.size());
        // Seven items are in the cart: six at the starting quantity 1 and one at 7, which makes
        // 13.
        QCOMPARE(cart.totalQuantity(), 6 + 7);

        // A second settings object and store start with no items of their own, so what they show
        // must come from the stored value.
        QSettings reopenedStore(path, QSettings::IniFormat);
        CartStore reopened(reopenedStore);
        reopened.loadCart();
        QCOMPARE(reopened.cartItems(), cart.cartItems());
        QCOMPARE(reopened.cartQuantities(), cart.cartQuantities());
        // The list comparison covers this offer too, but checking it alone makes a lost optional
        // field easy to tell from a mix-up in the order.
        QCOMPARE(reopened.snapshot(fullOffer().id()), fullOffer());
    }

    // Rows pair stored bytes with the cart they must load as. They are readable carts whose
    // content needs tidying, unlike the damaged ones in a later test.
    void loadingKeepsKnownItemsWithClampedQuantities_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("items");

        const SupplierOffer a = namedOffer(QStringLiteral("a"), QStringLiteral("1"), "first");
        const SupplierOffer b = makeTestOffer(QStringLiteral("b"), QStringLiteral("2"));
        const SupplierOffer c = makeTestOffer(QStringLiteral("c"), QStringLiteral("3"));
        const SupplierOffer d = makeTestOffer(QStringLiteral("d"), QStringLiteral("4"));
        const QString name = b.name;

        // x|9 has a quantity but no offer, so it must not turn into an item.
        QTest::addRow("quantities of unknown ids dropped")
            << document({a}, QJsonObject{{"a|1", 5}, {"x|9", 3}}) << QStringList{"a|1 first ×5"};
        // Quantities are kept within 1 to 999: 0 and -7 rise to 1, 5000 drops to 999, and d|4,
        // which has no entry, gets 1.
        QTest::addRow("quantities clamped, a missing one is 1")
            << document({a, b, c, d}, QJsonObject{{"a|1", 0}, {"b|2", 5000}, {"c|3", -7}})
            << QStringList{"a|1 first ×1", "b|2 " + name + " ×999", "c|3 " + name + " ×1",
                           "d|4 " + name + " ×1"};
        // 123456789012345 does not fit in an int, so narrowing it before limiting it could give
        // any value; the limit has to come first. The text is put together by hand to keep the
        // "4.0" spelling and to place quantities before offers.
        QTest::addRow("quantity beyond 32 bits clamped, whole double accepted")
            << QByteArray(R"({"quantities":{"a|1":123456789012345,"b|2":4.0},"offers":)") +
                   QJsonDocument(QJsonArray{a.toJson(), b.toJson()}).toJson() + "}"
            << QStringList{"a|1 first ×999", "b|2 " + name + " ×4"};
        // Same rule as when adding from results: the earlier offer stays and the later one with
        // its id is dropped.
        QTest::addRow("first of two offers with one id wins")
            << document({a, namedOffer(QStringLiteral("a"), QStringLiteral("1"), "second")},
                        QJsonObject{{"a|1", 2}})
            << QStringList{"a|1 first ×2"};
        // An additional key at the top level is not damage, so the cart loads normally, here
        // without items.
        QTest::addRow("unknown keys ignored")
            << QByteArray(R"({"version":2,"offers":[],"quantities":{}})") << QStringList{};
    }

    void loadingKeepsKnownItemsWithClampedQuantities()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, items);
        const QString path = newStorePath();
        QSettings store(path, QSettings::IniFormat);
        store.setValue(storageKey, stored);
        // Flushes the planted value to the file before the store is created on the same settings.
        store.sync();
        CartStore cart(store);
        // Attached before loading, because the signal being counted is the one that loading itself
        // sends.
        QSignalSpy changed(&cart, &CartStore::cartChanged);

        cart.loadCart();
        QCOMPARE(describe(cart), items);
        // One signal per load however many items there are, including the row that loads an empty
        // cart.
        QCOMPARE(changed.count(), 1);
        // Together with the loop below this shows that loaded items have a status and that no
        // status belongs to an id outside the cart.
        QCOMPARE(cart.cartFreshness().size(), items.size());
        for (const SupplierOffer& offer : cart.cartItems())
            QCOMPARE(cart.freshness(offer.id()), CartStore::recheckNeededText());
        // Loading writes nothing, not even the cleaned-up form of what it read.
        QCOMPARE(storedValue(path).toByteArray(), stored);
    }

    // A cart stored before the live service's answers were read as they are: AutoEuro's "руб." and raw
    // date-time beside Autopiter's "RUB". It loads as the same offers read today would be, so the order has
    // one rouble total; the stored bytes stay until the next change writes them in that form.
    void cartStoredByAnEarlierVersionLoadsInTodaysForm()
    {
        // This offer is already in the current form and must come through unchanged next to the
        // converted one.
        SupplierOffer autopiter = makeTestOffer(QStringLiteral("autopiter"), QStringLiteral("ap-1"));
        autopiter.price = *Decimal::fromString(u"598.50");
        autopiter.deliveryDescription = QStringLiteral("3 дн.");
        autopiter.deliveryDate = 800086400;
        const QByteArray stored = document({earlierAutoEuroOffer(), autopiter},
                                           QJsonObject{{"autoeuro|ae-7", 2}, {"autopiter|ap-1", 1}});
        const QString path = newStorePath();
        QSettings store(path, QSettings::IniFormat);
        store.setValue(storageKey, stored);
        store.sync();

        CartStore cart(store);
        cart.loadCart();
        // An older form is not damage, so the user gets no warning about it.
        QVERIFY(cart.storageWarning().isEmpty());
        QCOMPARE(cart.cartItems(), (QList<SupplierOffer>{currentAutoEuroOffer(), autopiter}));
        // One total means both items now carry the same currency code. 598.50 for one Autopiter
        // item leaves 4074.76 for two AutoEuro items, or 2037.38 each.
        QCOMPARE(CartOrder::of(cart).totalTexts(), QStringList{QStringLiteral("Итого: 4673.26 RUB")});
        QCOMPARE(storedValue(path).toByteArray(), stored);

        // Changes the other item on purpose: the cart is written as a whole, so the AutoEuro offer
        // is stored in its new form too. It comes first in the array because autoeuro sorts before
        // autopiter.
        cart.setCartQuantity(autopiter.id(), 2);
        QCOMPARE(storedDocument(path).value("offers").toArray().first().toObject(),
                 currentAutoEuroOffer().toJson());
        QSettings reopenedStore(path, QSettings::IniFormat);
        CartStore reopened(reopenedStore);
        reopened.loadCart();
        QCOMPARE(reopened.snapshot(QStringLiteral("autoeuro|ae-7")), currentAutoEuroOffer());
    }

    // One damaged value, record or byte costs only what it touches: every readable item is kept, the
    // stored bytes are copied aside before anything replaces them, and the user is told where.
    void damagedStoredCartKeepsEveryReadableItem_data()
    {
        // Rows damage one spot in a cart of two offers, or the cart as a whole, and list the items
        // that must survive.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("kept");

        const SupplierOffer first =
            namedOffer(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("first"));
        const SupplierOffer second =
            namedOffer(QStringLiteral("b"), QStringLiteral("2"), QStringLiteral("second"));
        const QJsonObject quantities{{"a|1", 3}, {"b|2", 2}};
        // Returns the second offer with one field replaced. An undefined value stands for removing
        // the key, which is how the missing-key row is made.
        const auto withField = [&second](const char* key, const QJsonValue& value) {
            QJsonObject object = second.toJson();
            if (value.isUndefined())
                object.remove(QLatin1String(key));
            else
                object.insert(QLatin1String(key), value);
            return object;
        };
        // Puts the intact offer first and the damaged value second. The quantities still name b|2,
        // and that entry must go together with its offer.
        const auto cartWith = [&](const QJsonValue& damaged) {
            return document(QJsonArray{first.toJson(), damaged}, quantities);
        };
        const QStringList firstOnly{QStringLiteral("a|1 first ×3")};

        QTest::addRow("price as the text x") << cartWith(withField("price", "x")) << firstOnly;
        QTest::addRow("text field as a number") << cartWith(withField("name", 5)) << firstOnly;
        QTest::addRow("flag as text") << cartWith(withField("isReturnable", "yes")) << firstOnly;
        QTest::addRow("date as text") << cartWith(withField("deliveryDate", "tomorrow")) << firstOnly;
        QTest::addRow("required key missing")
            << cartWith(withField("portalIdentityUniqueInResponse", QJsonValue::Undefined)) << firstOnly;
        QTest::addRow("offer not an object") << cartWith(QJsonValue(1)) << firstOnly;
        // The text "5" is not converted to a number. Only the quantity is lost, so the item stays
        // and starts again at 1.
        QTest::addRow("quantity as text")
            << document({first, second}, QJsonObject{{"a|1", 3}, {"b|2", "5"}})
            << QStringList{QStringLiteral("a|1 first ×3"), QStringLiteral("b|2 second ×1")};
        // With the quantities missing altogether, both offers are kept at 1, but the cart still
        // counts as damaged and must be copied aside.
        QTest::addRow("no quantities")
            << QJsonDocument(QJsonObject{{"offers", QJsonArray{first.toJson(), second.toJson()}}}).toJson()
            << QStringList{QStringLiteral("a|1 first ×1"), QStringLiteral("b|2 second ×1")};

        const QByteArray whole = document({first, second}, quantities);
        // Relies on the indented output, which puts a space after the colon. The last match lies
        // in the second offer, and the position is that of the key's opening quote.
        const qsizetype secondStarts = whole.lastIndexOf("\"supplierOfferKey\": \"2\"");
        // Cuts in the middle of the key name. QJsonObject writes its keys sorted, so "quantities"
        // comes after "offers" and is lost with the tail; the first item therefore drops from 3 to
        // 1.
        QTest::addRow("cut off inside the second offer")
            << whole.left(secondStarts + 10) << QStringList{QStringLiteral("a|1 first ×1")};
        QByteArray corrupted = whole;
        // Overwrites the opening quote with a control character, which makes the document invalid
        // from there on. The quantities after the damage must still be found, so the first item
        // keeps its 3.
        corrupted[secondStarts] = '\x01';
        QTest::addRow("corrupted byte in the second offer") << corrupted << firstOnly;
        QTest::addRow("random bytes") << QByteArray::fromHex("8f00c3a9ff7b7b5b22") << QStringList();
        // Valid JSON of the wrong shape: it parses, but there is no cart object to take items
        // from.
        QTest::addRow("a list instead of the cart") << QByteArray("[]") << QStringList();
    }

    // Checks the steps in order: load what is readable, copy the original bytes aside, leave the
    // stored value alone, and replace it only with the next change.
    void damagedStoredCartKeepsEveryReadableItem()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, kept);
        const QString path = newStorePath();
        {
            // The writer lives in its own block so that its destructor writes the file before the
            // store under test opens it.
            QSettings writer(path, QSettings::IniFormat);
            writer.setValue(storageKey, stored);
        }
        QSettings store(path, QSettings::IniFormat);
        CartStore cart(store);
        cart.loadCart();
        QCOMPARE(describe(cart), kept);
        // The path is worked out from the damaged bytes, so the test can ask for it without
        // parsing the warning.
        const QString copyPath = cart.unreadableCopyPath(stored);
        QVERIFY2(cart.storageWarning().endsWith(QStringLiteral("Копия сохранённых данных: ") + copyPath),
                 qPrintable(cart.storageWarning()));
        // The wording depends on whether anything survived: a cart with no readable item must not
        // be described as partly read.
        QVERIFY(cart.storageWarning().startsWith(
            kept.isEmpty() ? QStringLiteral("Сохранённую корзину не удалось прочитать.")
                           : QStringLiteral("Сохранённая корзина прочитана не полностью")));
        // Opens the file anew on each call, since the copy is compared both before and after the
        // next change. A missing file gives a readable text instead of empty bytes.
        const auto copy = [&copyPath] {
            QFile file(copyPath);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no copy)");
        };
        QCOMPARE(copy(), stored);
        // The copy holds the user's cart, so neither the group nor other users may read it.
        QCOMPARE(QFileInfo(copyPath).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        QCOMPARE(storedValue(path).toByteArray(), stored); // loading writes nothing

        // The next change keeps what was readable; the copy stays as it was.
        const SupplierOffer added = makeTestOffer(QStringLiteral("c"), QStringLiteral("3"));
        // This write replaces the damaged value, which is allowed because the copy already exists.
        QVERIFY(cart.toggleCart(added.id(), {added}));
        QSettings reopenedStore(path, QSettings::IniFormat);
        CartStore reopened(reopenedStore);
        reopened.loadCart();
        QCOMPARE(describe(reopened), describe(cart));
        QCOMPARE(reopened.itemCount(), kept.size() + 1);
        // The rewritten cart is whole again, so the warning must not come back at the next start.
        QVERIFY(reopened.storageWarning().isEmpty());
        QCOMPARE(copy(), stored);
    }

    // The opposite case to the test above: when the copy fails, the stored bytes are the only ones
    // left, and changes must be refused.
    void unreadableCartIsNotReplacedWithoutItsCopy()
    {
        const QString path = newStorePath();
        // Breaks off inside the first offer's first key, so there is no item to save.
        const QByteArray stored("{\"offers\":[{\"broken");
        {
            QSettings writer(path, QSettings::IniFormat);
            writer.setValue(storageKey, stored);
        }
        QSettings store(path, QSettings::IniFormat);
        CartStore cart(store);
        // Something that is not a file where the copy must go: the copy cannot be made.
        QVERIFY(QDir().mkpath(cart.unreadableCopyPath(stored)));
        // Loading itself does not fail: the cart is empty and the warning says that no copy was
        // made.
        cart.loadCart();
        QVERIFY(cart.isEmpty());
        QVERIFY(cart.storageWarning().contains(QStringLiteral("копию сделать не удалось")));

        const SupplierOffer added = makeTestOffer(QStringLiteral("c"), QStringLiteral("3"));
        // Refused even though the new offer is fine, because storing it would overwrite the only
        // remaining bytes.
        QVERIFY(!cart.toggleCart(added.id(), {added}));
        QVERIFY(!cart.saveError().isEmpty());
        QVERIFY(cart.isEmpty()); // the screen never shows what was not stored
        QCOMPARE(storedValue(path).toByteArray(), stored);
    }

    // Here the settings file itself cannot be read or written, as opposed to its content being
    // damaged. Loading gives an empty cart and the first change reports the failure.
    void settingsPathTakenByADirectory()
    {
        const QString path = newStorePath();
        QVERIFY(QDir().mkpath(path));
        QSettings store(path, QSettings::IniFormat);
        CartStore cart(store);
        cart.loadCart();
        QVERIFY(cart.isEmpty());
        const SupplierOffer added = makeTestOffer(QStringLiteral("c"), QStringLiteral("3"));
        // The item must not appear in the cart just because it was added in memory; the checks
        // below expect the cart to stay empty.
        QVERIFY(!cart.toggleCart(added.id(), {added}));
        QVERIFY2(cart.saveError().startsWith(QStringLiteral("Изменение не сохранено")),
                 qPrintable(cart.saveError()));
        QVERIFY(cart.isEmpty());
        // The failed save must not have cleared the directory out of its way.
        QVERIFY(QFileInfo(path).isDir());
    }

    // The app's cart and another process (the CLI) change one stored cart: each change lands on what
    // is stored at that moment, so neither loses the other's.
    // Offers added together are one change of the stored cart: one write, the items already there kept
    // as they are, the first of two offers with one id taken.
    void addingSeveralOffersWritesOnce()
    {
        // Starts with one stored item that has a quantity and a status, so that the batch meets
        // both known and new ids.
        const QString path = newStorePath();
        QSettings store(path, QSettings::IniFormat);
        CartStore cart(store);
        cart.loadCart();
        const SupplierOffer kept = namedOffer(QStringLiteral("a"), QStringLiteral("1"), "kept");
        QVERIFY(cart.toggleCart(kept.id(), {kept}));
        QVERIFY(cart.setCartQuantity(kept.id(), 3));
        cart.setFreshness(kept.id(), QStringLiteral("Актуально"));

        // Created after the preparation is done, so the writes above are not counted.
        FileReplacements writes(path);
        // Without a working watch the write counts below would prove nothing, so the test stops
        // here.
        QVERIFY(writes.active());
        QSignalSpy changed(&cart, &CartStore::cartChanged);
        // Four offers, three ids: a|1 is already in the cart and keeps its name and quantity 3,
        // b|2 comes twice and the first is taken, and c|3 is simply new.
        QVERIFY(cart.addOffers({namedOffer(QStringLiteral("a"), QStringLiteral("1"), "newer"),
                                namedOffer(QStringLiteral("b"), QStringLiteral("2"), "first"),
                                namedOffer(QStringLiteral("b"), QStringLiteral("2"), "second"),
                                namedOffer(QStringLiteral("c"), QStringLiteral("3"), "third")}));
        QCOMPARE(writes.count(), 1);
        // Listeners are told once for the batch, to match the single write.
        QCOMPARE(changed.count(), 1);
        const QStringList expected{"a|1 kept ×3", "b|2 first ×1", "c|3 third ×1"};
        QCOMPARE(describe(cart), expected);
        // As a tap on the row's cart button: the id given starts again without a verdict.
        QVERIFY(!cart.freshness(kept.id()));

        QSettings reopenedStore(path, QSettings::IniFormat);
        CartStore reopened(reopenedStore);
        reopened.loadCart();
        QCOMPARE(describe(reopened), expected);

        // Nothing new to add writes nothing.
        QVERIFY(cart.addOffers({kept}));
        // Success and writing are separate: the call returns true because the offer is in the
        // cart, yet the count stays at 1.
        QCOMPARE(writes.count(), 1);
    }

    // The app's store keeps the cart it loaded while the stored one moves on. Its next change must
    // be merged into the stored cart, not written over it.
    void changesLandOnTheStoredCartNotOnTheLoadedOne()
    {
        const QString path = newStorePath();
        const QList<SupplierOffer> results{makeTestOffer(QStringLiteral("a"), QStringLiteral("1")),
                                           makeTestOffer(QStringLiteral("b"), QStringLiteral("2")),
                                           makeTestOffer(QStringLiteral("c"), QStringLiteral("3"))};
        QSettings appStore(path, QSettings::IniFormat);
        CartStore app(appStore);
        app.loadCart();
        QVERIFY(app.toggleCart(QStringLiteral("a|1"), results));
        QVERIFY(app.toggleCart(QStringLiteral("b|2"), results));

        // The other process, as a file written behind the app's back.
        QTest::qWait(20);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QByteArray text = file.readAll();
            file.close();
            // QSettings objects on one path within a process share their values, so a second store
            // there would not act like another process. The changes are made in a separate file
            // and the finished bytes are then put in place of the app's file.
            QSettings other(m_dir.filePath(QStringLiteral("other.ini")), QSettings::IniFormat);
            // Starts the other store from the cart as the app stored it, so its changes build on
            // the same items.
            other.setValue(storageKey, storedValue(path));
            CartStore cli(other);
            cli.loadCart();
            QVERIFY(cli.setCartQuantity(QStringLiteral("a|1"), 5));
            QVERIFY(cli.toggleCart(QStringLiteral("c|3"), results));
            // The changes must be in the file before it is read as raw bytes below.
            other.sync();
            QFile otherFile(other.fileName());
            QVERIFY(otherFile.open(QIODevice::ReadOnly));
            text = otherFile.readAll();
            // Truncating matters when the new text is shorter than the old one, as leftover bytes
            // would damage the file. Leaving the block closes it before the app's next change.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
        }
        // At this point the app still holds a|1 with quantity 1 and knows nothing of c|3. Writing
        // its own list would undo both changes.
        QVERIFY(app.setCartQuantity(QStringLiteral("b|2"), 2));
        QCOMPARE(app.quantity(QStringLiteral("a|1")), 5);
        QVERIFY(app.contains(QStringLiteral("c|3")));
        // The item came from storage and not from a tap here, so it gets the same status as a
        // loaded one.
        QCOMPARE(app.cartFreshness().value(QStringLiteral("c|3")), CartStore::recheckNeededText());

        // Reads the merged value through a third file, which gives this store settings of its own.
        QSettings reopenedStore(m_dir.filePath(QStringLiteral("reader.ini")), QSettings::IniFormat);
        reopenedStore.setValue(storageKey, storedValue(path));
        CartStore reopened(reopenedStore);
        reopened.loadCart();
        QCOMPARE(describe(reopened), describe(app));
        QCOMPARE(reopened.quantity(QStringLiteral("a|1")), 5);
        QCOMPARE(reopened.quantity(QStringLiteral("b|2")), 2);
    }

    // Covers both ends of the range, a value just past the upper one, and the extremes of int,
    // where careless arithmetic would overflow.
    void quantityIsClampedAndSaved_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("kept");
        QTest::addRow("zero") << 0 << 1;
        QTest::addRow("negative") << -5 << 1;
        QTest::addRow("lowest int") << std::numeric_limits<int>::min() << 1;
        QTest::addRow("in range") << 998 << 998;
        QTest::addRow("one over") << 1000 << 999;
        QTest::addRow("highest int") << std::numeric_limits<int>::max() << 999;
    }

    void quantityIsClampedAndSaved()
    {
        QFETCH(int, requested);
        QFETCH(int, kept);
        const QString path = newStorePath();
        QSettings store(path, QSettings::IniFormat);
        CartStore cart(store);
        const QList<SupplierOffer> results{makeTestOffer(QStringLiteral("a"), QStringLiteral("1")),
                                           makeTestOffer(QStringLiteral("b"), QStringLiteral("2"))};
        // Two items are needed to show that limiting one quantity leaves the other alone.
        cart.toggleCart(QStringLiteral("a|1"), results);
        cart.toggleCart(QStringLiteral("b|2"), results);
        cart.setCartQuantity(QStringLiteral("b|2"), 5);

        cart.setCartQuantity(QStringLiteral("a|1"), requested);
        QCOMPARE(cart.quantity(QStringLiteral("a|1")), kept);
        // b|2 stays at 5, so a request for 1000 gives 999 + 5 = 1004 in total.
        QCOMPARE(cart.totalQuantity(), kept + 5);
        // The limited number is what gets stored, not the requested one.
        QCOMPARE(storedDocument(path).value("quantities").toObject(),
                 QJsonObject({{"a|1", kept}, {"b|2", 5}}));
    }

    void quantityOfAnIdNotInTheCartWritesNothing()
    {
        const QString path = newStorePath();
        QSettings store(path, QSettings::IniFormat);
        CartStore cart(store);
        const QList<SupplierOffer> results{makeTestOffer(QStringLiteral("a"), QStringLiteral("1"))};
        // Adds the item and removes it again, so the id was once known to this cart but is not in
        // it now.
        cart.toggleCart(QStringLiteral("a|1"), results);
        cart.toggleCart(QStringLiteral("a|1"), results);
        // Any write by the store would replace this text, so finding it afterwards proves that
        // none took place, even one with equal content.
        const QByteArray marker("not written by the cart");
        store.setValue(storageKey, marker);
        store.sync();
        QSignalSpy changed(&cart, &CartStore::cartChanged);

        cart.setCartQuantity(QStringLiteral("a|1"), 5);
        QVERIFY(cart.cartQuantities().isEmpty());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(storedValue(path).toByteArray(), marker);
    }

    void freshnessFollowsTheItemsAndIsNeverSaved()
    {
        const QString path = newStorePath();
        const QList<SupplierOffer> results{makeTestOffer(QStringLiteral("a"), QStringLiteral("1")),
                                           makeTestOffer(QStringLiteral("b"), QStringLiteral("2"))};
        {
            // This store only prepares the file; the block ends it before the one under test is
            // opened.
            QSettings store(path, QSettings::IniFormat);
            CartStore cart(store);
            cart.toggleCart(QStringLiteral("a|1"), results);
            cart.toggleCart(QStringLiteral("b|2"), results);
        }
        QSettings store(path, QSettings::IniFormat);
        CartStore cart(store);
        cart.loadCart();
        // Taken before any status is set, as the reference for showing that statuses leave the
        // stored bytes alone.
        const QByteArray saved = storedValue(path).toByteArray();

        QSignalSpy checking(&cart, &CartStore::isCheckingCartChanged);
        cart.setIsCheckingCart(true);
        QVERIFY(cart.isCheckingCart());
        QCOMPARE(checking.count(), 1);
        const QString verdict = QStringLiteral("Совпадает по данным API (не гарантия заказа)");
        cart.setFreshness(QStringLiteral("a|1"), verdict);
        // A status for an id outside the cart is dropped, so a late answer cannot leave an entry
        // without an item.
        cart.setFreshness(QStringLiteral("z|9"), verdict);
        QCOMPARE(cart.freshness(QStringLiteral("a|1")), verdict);
        QVERIFY(!cart.freshness(QStringLiteral("z|9")));
        QCOMPARE(storedValue(path).toByteArray(), saved);

        // Removing and adding again both leave the item without a status until the next check.
        cart.toggleCart(QStringLiteral("a|1"), results);
        QVERIFY(!cart.freshness(QStringLiteral("a|1")));
        // If this late result were kept, it would reappear on the item when it is added again
        // below.
        cart.setFreshness(QStringLiteral("a|1"), verdict); // a check still running for the removed item
        cart.toggleCart(QStringLiteral("a|1"), results);
        QVERIFY(!cart.freshness(QStringLiteral("a|1")));
        // Removing and adding a|1 must not disturb the status of its neighbour.
        QCOMPARE(cart.freshness(QStringLiteral("b|2")), CartStore::recheckNeededText());

        QSettings reopenedStore(path, QSettings::IniFormat);
        CartStore reopened(reopenedStore);
        reopened.loadCart();
        // The item returns from storage asking for a new check; neither the verdict nor the
        // running flag outlives the store that held it.
        QCOMPARE(reopened.freshness(QStringLiteral("a|1")), CartStore::recheckNeededText());
        QVERIFY(!reopened.isCheckingCart());
    }

    // Taking a removal back: the item returns with its quantity and verdict, as a stored change that
    // another process (or a restart) sees.
    void restoreBringsBackQuantityAndVerdict()
    {
        const QString path = newStorePath();
        QSettings store(path, QSettings::IniFormat);
        CartStore cart(store);
        const QList<SupplierOffer> results{makeTestOffer(QStringLiteral("a"), QStringLiteral("1")),
                                           makeTestOffer(QStringLiteral("b"), QStringLiteral("2"))};
        const QString id = QStringLiteral("a|1");
        cart.toggleCart(id, results);
        cart.toggleCart(QStringLiteral("b|2"), results);
        // 7 differs from the starting quantity, so a restore that merely added the offer again
        // would be caught.
        QVERIFY(cart.setCartQuantity(id, 7));
        const CartStore::CheckResult check{
            QStringLiteral("Изменилось по Autopiter API — Цена: 615.0 → 664.2 RUB"),
            QDateTime(QDate(2027, 1, 1), QTime(9, 30))};
        cart.setCheckResult(id, check);

        // Must be taken while the item is still in the cart, since the removal discards its
        // quantity and check. An id that is not there gives no value.
        const std::optional<CartStore::RemovedItem> removed = cart.removable(id);
        QVERIFY(removed);
        QVERIFY(!cart.removable(QStringLiteral("z|9")));
        QVERIFY(cart.toggleCart(id, results));
        QVERIFY(!cart.contains(id));

        // Attached after the removal, so it counts only the signals sent by the restore.
        QSignalSpy freshness(&cart, &CartStore::freshnessChanged);
        QVERIFY(cart.restore(*removed));
        QCOMPARE(describe(cart), (QStringList{QStringLiteral("a|1 Фильтр масляный ×7"),
                                              QStringLiteral("b|2 Фильтр масляный ×1")}));
        QCOMPARE(cart.freshness(id), check.status);
        // The whole check comes back, including its time, and not just the status text.
        QCOMPARE(cart.lastCheck(id), check);
        QVERIFY(freshness.count() > 0);

        QSettings reopenedStore(path, QSettings::IniFormat);
        CartStore reopened(reopenedStore);
        reopened.loadCart();
        // Compares ids, names and quantities only, because the check is not part of the stored
        // cart.
        QCOMPARE(describe(reopened), describe(cart));
    }

    // Meanwhile another process put the offer in again: its item stays as stored, and a verdict about
    // another snapshot is not laid on it.
    void restoreLeavesAnItemStoredMeanwhile()
    {
        // Two snapshots share the id a|1, told apart by the names "old" and "new".
        const QString path = newStorePath();
        QSettings store(path, QSettings::IniFormat);
        CartStore cart(store);
        const SupplierOffer offer =
            namedOffer(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("old"));
        cart.toggleCart(offer.id(), {offer});
        cart.setCheckResult(offer.id(), {QStringLiteral("Совпадает по данным API (не гарантия заказа)"), {}});
        // Holds the old snapshot with its verdict while the item is taken out and another store
        // puts a newer one in.
        const CartStore::RemovedItem removed = *cart.removable(offer.id());
        cart.toggleCart(offer.id(), {});
        {
            // Loads after the removal was stored, so its toggle adds the item instead of removing
            // it.
            QSettings otherStore(path, QSettings::IniFormat);
            CartStore other(otherStore);
            other.loadCart();
            const SupplierOffer newer =
                namedOffer(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("new"));
            QVERIFY(other.toggleCart(newer.id(), {newer}));
            QVERIFY(other.setCartQuantity(newer.id(), 3));
        }
        // Counts as success although nothing is put back: the item is in the cart, only in its
        // newer form.
        QVERIFY(cart.restore(removed));
        QCOMPARE(describe(cart), QStringList{QStringLiteral("a|1 new ×3")});
        // The saved verdict was about the offer named "old"; the newer one has to be checked for
        // itself.
        QCOMPARE(cart.freshness(offer.id()), CartStore::recheckNeededText());
    }

    // A restore that cannot be written is reported like every other change, and the cart shows what is
    // stored: the item stays out.
    void restoreThatCannotBeStoredIsReported()
    {
        // The removal is stored normally and only the restore meets the obstacle, so the failure
        // cannot come from an earlier step.
        const QString path = newStorePath();
        QSettings store(path, QSettings::IniFormat);
        CartStore cart(store);
        const SupplierOffer offer = makeTestOffer(QStringLiteral("a"), QStringLiteral("1"));
        cart.toggleCart(offer.id(), {offer});
        QVERIFY(cart.setCartQuantity(offer.id(), 5));
        const CartStore::RemovedItem removed = *cart.removable(offer.id());
        // The removal must succeed first, otherwise the item's absence at the end would prove
        // nothing.
        QVERIFY(cart.toggleCart(offer.id(), {}));
        // The settings file's place taken by a directory: nothing can be written there.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));

        QVERIFY(!cart.restore(removed));
        QVERIFY2(!cart.saveError().isEmpty(), "a failed restore must say so");
        // The caller still holds the removed item, but the cart must not show something that is
        // not stored.
        QVERIFY(!cart.contains(offer.id()));
    }

    void offerThatCannotBeStoredKeepsTheLastReadableCart()
    {
        SupplierOffer offer = makeTestOffer(QStringLiteral("z"), QStringLiteral("1"));
        // Not a number is a valid double but has no JSON form, which makes this offer impossible
        // to store faithfully.
        offer.updatedAt = std::numeric_limits<double>::quiet_NaN();
        const QString path = newStorePath();
        QSettings store(path, QSettings::IniFormat);
        CartStore cart(store);
        const QList<SupplierOffer> results{makeTestOffer(QStringLiteral("a"), QStringLiteral("1")), offer};
        cart.toggleCart(QStringLiteral("a|1"), results);
        // Keeps the last good bytes, which must be exactly what is found after the refused change.
        const QByteArray readable = storedValue(path).toByteArray();

        // JSON has no such number; written, it would come back as null and lose the whole cart. The
        // cart shows what is stored, and says why the offer is not in it.
        QVERIFY(!cart.toggleCart(offer.id(), results));
        QVERIFY(!cart.saveError().isEmpty());
        QCOMPARE(cart.itemCount(), 1);
        QCOMPARE(storedValue(path).toByteArray(), readable);

        // The refused offer must not linger in memory and block later changes. This one succeeds
        // and also clears the earlier error.
        QVERIFY(cart.setCartQuantity(QStringLiteral("a|1"), 4));
        QVERIFY(cart.saveError().isEmpty());
        QSettings reopenedStore(path, QSettings::IniFormat);
        CartStore reopened(reopenedStore);
        reopened.loadCart();
        QCOMPARE(describe(reopened), describe(cart));
    }
};

KORVALA_TEST(CartStoreTest)
#include "CartStoreTest.moc"

/*
 * Stores a cart through QSettings, or writes raw bytes over the settings file, then runs the
 * command-line program as a child process and checks its exit code, its two output streams and
 * what is left on disk. The helpers split into three groups: start and finish handle processes,
 * storeCart, storeBytes and writeSettings prepare the file, and storedCart, settingsBytes and
 * modeOf look at the result. What they share is the temporary profile, which init replaces before
 * each test function and data row, so no stored state passes between cases. In most tests the
 * order is to store, damage or block the file, take a snapshot, run commands and compare.
 */
#include "CliProfile.h"
#include "cart/CartOrder.h"
#include "cart/CartStore.h"
#include "cart/StoredCart.h"
#include "support/OfferFixtures.h"
#include "support/PlantedFile.h"
#include "support/TestRegistry.h"
#include "support/UnwritableDirectory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// The stored cart and switches as two processes see them: korvala-cli runs against a profile that
// this test fills, damages, shares and takes away from it.
class StoredDataCliTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_profile;

    using Run = CliRun;

    // Gives the path without creating it. A fresh profile has no such folder, so a test that
    // writes the file directly has to call mkpath first.
    [[nodiscard]] QString configFolder() const
    {
        return m_profile->filePath(QStringLiteral("config/Korvala"));
    }
    // Where the CLI's settings store lives under this profile.
    [[nodiscard]] QString settingsPath() const { return configFolder() + QStringLiteral("/Korvala.conf"); }

    // Returns without waiting, which is what lets a test have two writers running at once. The
    // process is a child of the test object, so it is still freed if a failed check leaves the
    // test before finish is called.
    [[nodiscard]] QProcess* start(const QStringList& arguments, std::optional<mode_t> umask = {})
    {
        auto* process = new QProcess(this);
        process->setProcessEnvironment(cliEnvironment(*m_profile));
        // The modifier runs in the child just before the program is executed, so the test process
        // keeps its own umask.
        if (umask)
            process->setChildProcessModifier([mask = *umask] { ::umask(mask); });
        process->start(QStringLiteral(KORVALA_CLI_PATH), arguments);
        return process;
    }

    // A crash becomes -1, which no test expects, so a crashed run can't pass for a reported error.
    // Both streams are read before deleteLater gives the process up, so the pointer must not be
    // used after this call.
    static Run finish(QProcess* process)
    {
        process->waitForFinished(30'000);
        Run run{process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
                process->readAllStandardOutput(), process->readAllStandardError()};
        process->deleteLater();
        return run;
    }

    Run cli(const QStringList& arguments, std::optional<mode_t> umask = {})
    {
        return finish(start(arguments, umask));
    }

    // Uses lstat, so a symbolic link would report its own mode and not its target's. The mask
    // keeps the permission, set-id and sticky bits, and a path that can't be examined gives -1,
    // which matches no real mode.
    static int modeOf(const QString& path)
    {
        struct stat status {};
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
    }

    // Builds the key under which quantities are stored and by which the CLI is told which item to
    // change: id(3) is "test|3".
    static QString id(int number) { return QStringLiteral("test|") + QString::number(number); }

    // A cart of `count` items test|1…, each at quantity 1, stored as the app stores it.
    void storeCart(int count)
    {
        StoredCart cart;
        for (int i = 1; i <= count; ++i) {
            cart.offers.append(makeTestOffer(QStringLiteral("test"), QString::number(i)));
            cart.quantities.insert(id(i), 1);
        }
        storeBytes(*cart.encode());
    }

    void storeBytes(const QByteArray& bytes)
    {
        // QSettings writes when it goes out of scope at the end of this function, so the bytes are
        // on disk before a child process starts.
        QDir().mkpath(configFolder());
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue(QLatin1String(CartStore::cartStorageKey), bytes);
    }

    // Opens the store again on each call, so the result comes from the settings file and not from
    // a CartStore a test holds in memory.
    [[nodiscard]] StoredCart storedCart() const
    {
        const QSettings settings(settingsPath(), QSettings::IniFormat);
        return StoredCart::read(settings.value(QLatin1String(CartStore::cartStorageKey)).toByteArray()).cart;
    }

    // Reads the raw file without parsing it, so a comparison also notices a rewrite that keeps the
    // same values. A file that can't be opened gives an empty array, the same as an empty file.
    [[nodiscard]] QByteArray settingsBytes() const
    {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. Replacing the pointer also
    // destroys the previous QTemporaryDir, which removes its folder.
    void init() { m_profile = std::make_unique<QTemporaryDir>(); }

    // Each round starts two processes that change different items of one stored cart. If one saved
    // a cart it had read before the other's save, the other's change would vanish, and the final
    // count would show it.
    void twoWritersAtOnceLoseNothing()
    {
        constexpr int rounds = 20;
        // With 20 rounds this stores 41 items: each round uses one odd and one even number up to
        // 40, and item 41 is never named in a command, so it must still be 1 at the end.
        storeCart(2 * rounds + 1);
        int lost = 0;
        for (int round = 0; round < rounds; ++round) {
            // The new quantity runs from 2 to 10 and is never the stored 1, so a lost change can't
            // look like a successful one. In round 3, item 7 is set to 5 while item 8 is removed.
            QProcess* first = start({QStringLiteral("cart"), QStringLiteral("quantity"), id(2 * round + 1),
                                     QString::number(round % 9 + 2)});
            QProcess* second =
                round % 4 == 3 ? start({QStringLiteral("cart"), QStringLiteral("remove"), id(2 * round + 2)})
                               : start({QStringLiteral("cart"), QStringLiteral("quantity"), id(2 * round + 2),
                                        QStringLiteral("7")});
            // Waiting starts only after both processes were started; finishing the first before
            // starting the second would take away the overlap under test.
            QCOMPARE(finish(first).exitCode, 0);
            QCOMPARE(finish(second).exitCode, 0);
        }
        const StoredCart cart = storedCart();
        for (int round = 0; round < rounds; ++round) {
            if (cart.quantities.value(id(2 * round + 1)) != round % 9 + 2)
                ++lost;
            const bool removed = round % 4 == 3;
            // Counts a loss when a removed item is still there, when a kept item is gone, or when
            // a kept item is not at 7.
            if (cart.quantities.contains(id(2 * round + 2)) == removed ||
                (!removed && cart.quantities.value(id(2 * round + 2)) != 7))
                ++lost;
        }
        QCOMPARE(lost, 0);
        QCOMPARE(cart.quantities.value(id(2 * rounds + 1)), 1);
    }

    // The app keeps its cart for hours; the CLI changes the same stored cart meanwhile.
    void appAndCliChangeOneCart()
    {
        storeCart(3);
        QSettings appStore(settingsPath(), QSettings::IniFormat);
        CartStore app(appStore);
        // The app loads the cart before the CLI runs, so from here on its copy in memory is older
        // than the file.
        app.loadCart();

        QCOMPARE(
            cli({QStringLiteral("cart"), QStringLiteral("quantity"), id(1), QStringLiteral("5")}).exitCode,
            0);
        // The app's own save must take in the CLI's change first. Writing back the cart as loaded
        // would return item 1 from 5 to 1, and the next check also wants the app itself to show 5.
        QVERIFY(app.setCartQuantity(id(2), 2));
        QCOMPARE(app.quantity(id(1)), 5);

        // Both at once, many times: the CLI raises item 3 while the app flips item 2.
        QProcess* running =
            start({QStringLiteral("cart"), QStringLiteral("quantity"), id(3), QStringLiteral("9")});
        // Goes on until the CLI has exited, with 200 changes as the upper limit. The short wait
        // also runs the event loop, through which QProcess notices the exit and updates its state.
        for (int i = 0; running->state() != QProcess::NotRunning && i < 200; ++i) {
            QVERIFY(app.setCartQuantity(id(2), 2 + i % 5));
            QTest::qWait(1);
        }
        QCOMPARE(finish(running).exitCode, 0);
        // Made after the CLI has finished, so the expected value of item 2 does not depend on how
        // many times the loop ran. This save must also keep the 9 the CLI gave item 3.
        QVERIFY(app.setCartQuantity(id(2), 4));
        const StoredCart cart = storedCart();
        QCOMPARE(cart.quantities.value(id(1)), 5);
        QCOMPARE(cart.quantities.value(id(2)), 4);
        QCOMPARE(cart.quantities.value(id(3)), 9);
    }

    void failedSavesAreReported_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addRow("read-only profile") << QStringLiteral("read-only");
        QTest::addRow("full disk") << QStringLiteral("full");
        // The user made the file itself read-only (0400): that is respected, even by root, whom the mode
        // does not stop, and no read or failed save makes the file writable again.
        QTest::addRow("read-only settings file") << QStringLiteral("read-only file");
    }

    // The cart is stored while saving still works, then the obstacle is put in place. Each command
    // must then fail with exit code 1 and leave the file byte for byte as it was.
    void failedSavesAreReported()
    {
        QFETCH(QString, obstacle);
        std::optional<FullDirectory> full;
        QDir().mkpath(configFolder());
        if (obstacle == QLatin1String("full")) {
            // Set up before the cart is stored, so that the settings file lies inside the
            // directory that is filled later.
            full.emplace(configFolder());
            if (!full->active())
                QSKIP("mounting a small file system needs root");
        }
        storeCart(2);
        const QByteArray before = settingsBytes();
        std::optional<ReadOnlyDirectory> readOnly;
        const QString settingsFile = settingsPath();
        const bool readOnlyFile = obstacle == QLatin1String("read-only file");
        if (full) {
            full->fill();
        } else if (readOnlyFile) {
            QVERIFY(QFile::setPermissions(settingsFile, QFileDevice::ReadOwner));
            // A plain read comes first, to show that reading works on a 0400 file and does not
            // change its mode; the mode is checked at the end of the test.
            QCOMPARE(cli({QStringLiteral("cart")}).exitCode, 0);
        } else {
            readOnly.emplace(configFolder());
            if (!readOnly->active())
                QSKIP("no way to make a directory read-only here");
        }

        // Covers both kinds of stored data, the cart and the supplier switches, so that neither
        // way of saving can fail silently.
        const QList<QStringList> commands{
            {QStringLiteral("cart"), QStringLiteral("quantity"), id(1), QStringLiteral("5")},
            {QStringLiteral("cart"), QStringLiteral("remove"), id(2)},
            {QStringLiteral("suppliers"), QStringLiteral("--enable"), QStringLiteral("autoeuro")},
        };
        for (const QStringList& command : commands) {
            const Run run = cli(command);
            QVERIFY2(run.exitCode == 1, qPrintable(command.join(u' ')));
            QVERIFY2(QString::fromLocal8Bit(run.err).contains(QStringLiteral("Изменение не сохранено")),
                     run.err.constData());
            // A failed save must not print the confirmation of a successful one, since a script
            // may read standard output alone.
            QVERIFY2(!run.out.contains("Количество") && !run.out.contains("Убрано"), run.out.constData());
        }
        QCOMPARE(settingsBytes(), before);
        if (readOnlyFile) {
            struct stat status {};
            QCOMPARE(::stat(QFile::encodeName(settingsFile).constData(), &status), 0);
            QCOMPARE(status.st_mode & 07777, mode_t(0400));
        }
    }

    // Another user replaced the settings file: with a link to a file of the user's outside the profile, or
    // with a file of that user's own. The user's ordinary commands neither write nor chmod it.
    void plantedSettingsFileIsLeftAlone_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("reason");
        QTest::addRow("symbolic link") << QStringLiteral("link") << QStringLiteral("символической ссылкой");
        QTest::addRow("dangling symbolic link")
            << QStringLiteral("dangling") << QStringLiteral("символической ссылкой");
        QTest::addRow("another user's file")
            << QStringLiteral("foreign") << QStringLiteral("принадлежит другому пользователю");
    }

    // Both kinds of planted file must make a save fail with the matching reason, while a plain
    // listing of the cart still exits with 0.
    void plantedSettingsFileIsLeftAlone()
    {
        QFETCH(QString, planted);
        QFETCH(QString, reason);
        storeCart(2);
        std::optional<PlantedLink> link;
        if (planted == QLatin1String("foreign")) {
            if (!giveToAnotherUser(settingsPath()))
                QSKIP("giving a file to another user needs root");
            // This is 0644, so the file stays readable to others after the change of owner. The
            // refusal must therefore come from who owns it and not from a failure to read it.
            QVERIFY(QFile::setPermissions(settingsPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                              QFileDevice::ReadGroup |
                                                              QFileDevice::ReadOther));
        } else {
            link.emplace(settingsPath(), planted == QLatin1String("dangling"));
            QVERIFY(link->active());
        }
        const QByteArray before = settingsBytes();

        QList<QStringList> commands{
            {QStringLiteral("suppliers"), QStringLiteral("--enable"), QStringLiteral("autoeuro")}};
        // The quantity command names item 1, so it is used only where the settings path still
        // holds the cart stored above, not where a link has taken its place.
        if (!link)
            commands.append({QStringLiteral("cart"), QStringLiteral("quantity"), id(1), QStringLiteral("5")});
        for (const QStringList& command : commands) {
            const Run run = cli(command);
            QVERIFY2(run.exitCode == 1, qPrintable(command.join(u' ')));
            const QString said = QString::fromLocal8Bit(run.err);
            QVERIFY2(said.contains(QStringLiteral("Изменение не сохранено")) && said.contains(reason),
                     run.err.constData());
        }
        QCOMPARE(cli({QStringLiteral("cart")}).exitCode, 0);
        if (link) {
            // A save that renames a new file over the path would turn the link into a regular
            // file, so the link itself must still be there.
            QVERIFY(QFileInfo(settingsPath()).isSymLink());
            QVERIFY2(link->change().isEmpty(), qPrintable(link->change()));
        } else {
            QCOMPARE(settingsBytes(), before);
            // Comparing bytes alone would miss a file replaced by an identical copy, because such
            // a copy would belong to the user who ran the command. Owner and mode are checked for
            // that reason.
            QCOMPARE(QFileInfo(settingsPath()).ownerId(), uint(4242));
            QCOMPARE(modeOf(settingsPath()), 0644);
        }
    }

    // Nobody else may put anything in the profile's folders: they are made 0700 under any umask, and the
    // settings file 0600.
    void foldersAreTheOwnersUnderAnyUmask_data()
    {
        QTest::addColumn<int>("umask");
        QTest::addRow("000") << 0;
        QTest::addRow("022") << 022;
        QTest::addRow("077") << 077;
    }

    void foldersAreTheOwnersUnderAnyUmask()
    {
        QFETCH(int, umask);
        // Nothing is stored beforehand, so the CLI has to create the folders and the file itself.
        // With umask 000 an ordinary mkdir would give 0777, so the private modes can't be left to
        // the umask.
        const Run run =
            cli({QStringLiteral("suppliers"), QStringLiteral("--enable"), QStringLiteral("autoeuro")},
                mode_t(umask));
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(modeOf(m_profile->filePath(QStringLiteral("config"))), 0700);
        QCOMPARE(modeOf(configFolder()), 0700);
        // Only the group and other bits are tested here; they must be clear whatever the umask
        // was.
        QCOMPARE(modeOf(settingsPath()) & 077, 0);
    }

    // What 2 of 400 kills -9 left: a temporary copy of the settings file holding the cart, and empty lock
    // files, ours and QSettings'. The next change goes through at once and clears the copy.
    void changeAfterAKilledWriterGoesThrough()
    {
        storeCart(1);
        // The suffix imitates the random ending of a temporary file that a writer left behind when
        // it was killed before renaming it into place.
        const QString copy = settingsPath() + QStringLiteral(".VoIZPU");
        QVERIFY(QFile::copy(settingsPath(), copy));
        QVERIFY(age(copy, 60));
        for (const QString& suffix : {QStringLiteral(".update.lock"), QStringLiteral(".lock")}) {
            QFile empty(settingsPath() + suffix);
            QVERIFY(empty.open(QIODevice::WriteOnly));
            // The lock files are left with no content, so they name no process whose state could
            // be looked up.
            empty.close();
            QVERIFY(age(empty.fileName(), 10));
        }

        QElapsedTimer clock;
        clock.start();
        const Run run = cli({QStringLiteral("cart"), QStringLiteral("quantity"), id(1), QStringLiteral("3")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // Success alone is not enough: a run that waited a long time for the dead locks would also
        // end with 0. The limit of 4000 ms covers the whole command, including process start.
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(storedCart().quantities.value(id(1)), 3);
        QVERIFY(!QFileInfo::exists(copy));
    }

    // An unreadable cart is a warning and not a failure: the listing exits with 0, names a copy of
    // the stored data on standard error, and that copy must equal the damaged bytes.
    void unreadableCartIsReportedWithItsCopy()
    {
        storeCart(2);
        QSettings settings(settingsPath(), QSettings::IniFormat);
        QByteArray damaged = settings.value(QLatin1String(CartStore::cartStorageKey)).toByteArray();
        // Replaces the price of both offers, so that no offer can be read.
        damaged.replace("\"price\":100", "\"price\":\"x\"");
        damaged.replace("\"test|1\":1", "\"test|1\":\"x\""); // and the first quantity
        // Two prices and one quantity make three. The check fails if the stored text no longer has
        // this form, in which case the replacements would have damaged nothing.
        QVERIFY(damaged.count("\"x\"") == 3);
        storeBytes(damaged);

        const Run listed = cli({QStringLiteral("cart")});
        QCOMPARE(listed.exitCode, 0);
        const QString warning = QString::fromLocal8Bit(listed.err);
        QVERIFY2(warning.contains(QStringLiteral("Сохранённую корзину не удалось прочитать.")),
                 listed.err.constData());
        // Takes the text after the label up to the end of the output; trimming removes the line
        // break that would otherwise become part of the file name.
        const QString copyPath = warning.section(QStringLiteral("Копия сохранённых данных: "), 1).trimmed();
        QFile copy(copyPath);
        QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(copyPath));
        QCOMPARE(copy.readAll(), damaged);
        copy.close();
        QCOMPARE(storedCart().offers.size(), 0);
    }

    // One damaged offer of three must cost only that offer. The command changes item 3, so the
    // cart is saved again without the damaged entry, and the copy is then what still holds the
    // original bytes.
    void partlyDamagedCartKeepsTheRest()
    {
        storeCart(3);
        QSettings settings(settingsPath(), QSettings::IniFormat);
        QByteArray damaged = settings.value(QLatin1String(CartStore::cartStorageKey)).toByteArray();
        // Finds the second offer by its key, then searches backwards for the nearest price. A
        // search from the start would hit the first offer's price instead.
        const qsizetype second = damaged.indexOf("\"supplierOfferKey\":\"2\"");
        QVERIFY(second > 0);
        // Keys are written in alphabetical order: the second offer's price comes before its key.
        const qsizetype price = damaged.lastIndexOf("\"price\":100", second);
        QVERIFY(price > 0);
        // 11 is the length of "price":100 with its quotes, so exactly that field is replaced and
        // the JSON around it stays well formed.
        damaged.replace(price, 11, "\"price\":\"x\"");
        storeBytes(damaged);

        const Run changed =
            cli({QStringLiteral("cart"), QStringLiteral("quantity"), id(3), QStringLiteral("4")});
        QVERIFY2(changed.exitCode == 0, changed.err.constData());
        QVERIFY2(QString::fromLocal8Bit(changed.err).contains(QStringLiteral("прочитана не полностью")),
                 changed.err.constData());
        const StoredCart cart = storedCart();
        // Items 1 and 3 are left: 1 with its old quantity and 3 with the new one.
        QCOMPARE(cart.offers.size(), 2);
        QCOMPARE(cart.quantities.value(id(1)), 1);
        QCOMPARE(cart.quantities.value(id(3)), 4);
        const QString copyPath = QString::fromLocal8Bit(changed.err)
                                     .section(QStringLiteral("Копия сохранённых данных: "), 1)
                                     .trimmed();
        QFile copy(copyPath);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), damaged);
    }

    // The settings file as the app leaves it: two cart items, AutoEuro on, two recent searches.
    QByteArray storeWholeProfile()
    {
        storeCart(2);
        {
            // The inner block ends the life of this object, which writes the values out before
            // settingsBytes reads the file.
            QSettings settings(settingsPath(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("supplier.autoeuro.enabled"), true);
            settings.setValue(QStringLiteral("search/recentArticles"),
                              QStringList{QStringLiteral("OC90"), QStringLiteral("W712/75")});
        }
        return settingsBytes();
    }

    // Bypasses QSettings, which would quote and escape the content and so could not produce a
    // damaged file. The folder must already exist.
    void writeSettings(const QByteArray& bytes)
    {
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // Takes the rest of the line after the label. Without the label the result is empty, which
    // callers check before they use it as a path.
    static QString copyNamedIn(const QByteArray& err)
    {
        return QString::fromLocal8Bit(err).section(QStringLiteral("Копия файла: "), 1).section(u'\n', 0, 0).trimmed();
    }

    void damagedLinesAreCopiedAndTheRestRecovered_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("recovered");
        QTest::addRow("opening quote gone") << QStringLiteral("opening") << 2;
        QTest::addRow("closing quote gone") << QStringLiteral("closing") << 2;
        QTest::addRow("both quotes gone: a list") << QStringLiteral("both") << 2;
        QTest::addRow("cut mid-way") << QStringLiteral("cut") << 1;
    }

    // Follows one damaged cart line through reads and saves: a read recovers what it can and makes
    // one copy, a save of another setting keeps the damaged line, and a save of the cart replaces
    // it with the recovered items.
    void damagedLinesAreCopiedAndTheRestRecovered()
    {
        QFETCH(QString, damage);
        QFETCH(int, recovered);
        QDir().mkpath(configFolder());
        QByteArray bytes = storeWholeProfile();
        const QByteArray cartKey = QByteArray(CartStore::cartStorageKey) + '=';
        // lineStart is the first byte after the equals sign and lineEnd is the line break. The two
        // checks below confirm that the value is quoted, because the damage is done to those
        // quotes.
        const qsizetype lineStart = bytes.indexOf(cartKey) + cartKey.size();
        const qsizetype lineEnd = bytes.indexOf('\n', lineStart);
        QCOMPARE(bytes.at(lineStart), '"');
        QCOMPARE(bytes.at(lineEnd - 1), '"');
        if (damage == QLatin1String("opening")) {
            bytes.remove(lineStart, 1);
        } else if (damage == QLatin1String("closing")) {
            bytes.remove(lineEnd - 1, 1);
        } else if (damage == QLatin1String("both")) {
            // The closing quote goes first; removing the opening one first would move the closing
            // quote one place to the left and make lineEnd wrong.
            bytes.remove(lineEnd - 1, 1);
            bytes.remove(lineStart, 1);
        } else {
            // Within the second offer: the first one is whole, the rest of the file is gone.
            const qsizetype second = bytes.indexOf("\\\"supplierOfferKey\\\":\\\"2\\\"", lineStart);
            QVERIFY(second > 0);
            // Keeps ten bytes of the match, so the file ends in the middle of the key name, after
            // \"supplier, with no closing quote and no line break.
            bytes.truncate(second + 10);
        }
        writeSettings(bytes);

        const Run listed = cli({QStringLiteral("cart")});
        QVERIFY2(listed.exitCode == 0, listed.err.constData());
        const QString copy = copyNamedIn(listed.err);
        QVERIFY2(!copy.isEmpty(), listed.err.constData());
        QFile copied(copy);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), bytes);
        // Each item was stored at quantity 1, so the number of these lines is the number of items
        // recovered: 2 when only quotes are missing, 1 after the cut.
        QCOMPARE(listed.out.count("Количество: 1"), recovered);

        const Run switches = cli({QStringLiteral("suppliers")});
        QCOMPARE(switches.exitCode, 0);
        if (damage == QLatin1String("cut")) {
            // Whatever stood after the cut is gone, and the user is told so.
            QVERIFY2(QString::fromLocal8Bit(switches.err).contains(QStringLiteral("записанное после неё потеряно (могли пропасть: недавние поиски, сведения для проверки "
                                                                     "предложений портала, переключатели поставщиков).")),
                     switches.err.constData());
        } else {
            QVERIFY2(switches.out.contains("autoeuro  on"), switches.out.constData());
        }

        // A save of something else writes the damaged line back as it was, next to what it kept.
        QCOMPARE(cli({QStringLiteral("suppliers"), QStringLiteral("--enable"), QStringLiteral("autopiter")}).exitCode, 0);
        const QByteArray afterSwitch = settingsBytes();
        // Steps back over the key to take the whole line as it was damaged. After a cut there is
        // no line break left, so this is the rest of the file.
        const QByteArray damagedLine = bytes.mid(lineStart - cartKey.size()).split('\n').constFirst();
        QVERIFY2(afterSwitch.contains(damagedLine), afterSwitch.constData());
        if (damage != QLatin1String("cut"))
            QVERIFY(afterSwitch.contains("recentArticles=OC90, W712/75\n"));
        // The damage kept is already in the copy: the next read names it again and makes no other.
        QCOMPARE(copyNamedIn(cli({QStringLiteral("cart")}).err), copy);
        // Repeated reads and a save in between must not fill the folder with further copies of the
        // same damage.
        QCOMPARE(QDir(configFolder()).entryList({QStringLiteral("Korvala.conf.unreadable-*")}).size(), 1);

        // A change of the cart itself stores what was recovered: the UTF-8 that was stored, never
        // its bytes read as Latin-1.
        QCOMPARE(cli({QStringLiteral("cart"), QStringLiteral("quantity"), id(1), QStringLiteral("3")}).exitCode, 0);
        const StoredCart cart = storedCart();
        QCOMPARE(cart.offers.size(), recovered);
        for (const SupplierOffer& offer : cart.offers)
            QCOMPARE(offer.name, QStringLiteral("Фильтр масляный"));
        QCOMPARE(cart.quantities.value(id(1)), 3);
        // These two bytes are UTF-8 for U+00D0. They appear when Cyrillic text, whose letters
        // often start with byte D0, is read as Latin-1 and encoded a second time.
        QVERIFY(!settingsBytes().contains("\xc3\x90"));
        // Once the cart has been saved again the damaged line is gone, so a read has nothing left
        // to warn about.
        QCOMPARE(cli({QStringLiteral("cart")}).err, QByteArray());
    }

    void unreadableSettingsFileIsNeverAnEmptyCart_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("a directory") << QStringLiteral("directory");
        QTest::addRow("random bytes") << QStringLiteral("random");
    }

    // When the file as a whole can't be read, reading commands must fail too. Showing an empty
    // cart or switched-off suppliers would present lost access as real data.
    void unreadableSettingsFileIsNeverAnEmptyCart()
    {
        QFETCH(QString, kind);
        QDir().mkpath(configFolder());
        QByteArray bytes;
        if (kind == QLatin1String("directory")) {
            QVERIFY(QDir().mkpath(settingsPath()));
        } else {
            // The fixed seed gives the same bytes on each run, so a failure can be repeated. 4 <<
            // 20 is 4,194,304 bytes, filled as 1,048,576 values of four bytes.
            QRandomGenerator random(50);
            bytes.resize(4 << 20);
            random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
            writeSettings(bytes);
        }
        const QList<QStringList> commands{
            {QStringLiteral("cart")},
            {QStringLiteral("cart"), QStringLiteral("check")},
            {QStringLiteral("suppliers")},
            {QStringLiteral("suppliers"), QStringLiteral("--enable"), QStringLiteral("autoeuro")},
            {QStringLiteral("search"), QStringLiteral("OC90")},
        };
        for (const QStringList& command : commands) {
            const Run run = cli(command);
            QVERIFY2(run.exitCode == 1, qPrintable(command.join(u' ')));
            QVERIFY2(QString::fromLocal8Bit(run.err).contains(QStringLiteral("Файл настроек не удалось прочитать")),
                     run.err.constData());
            QVERIFY2(!run.out.contains("Корзина пока пуста") && !run.out.contains(" off"), run.out.constData());
        }
        // The directory row has no bytes to compare; for random bytes the file must be unchanged
        // even after the command that tries to save a switch.
        if (!bytes.isEmpty())
            QCOMPARE(settingsBytes(), bytes);
    }

    // One bad value affects only its own switch: "banana" reads as off with a warning, while the
    // valid switch beside it stays on and the command still exits with 0.
    void unreadableSwitchReadsAsItsDefault()
    {
        QDir().mkpath(configFolder());
        writeSettings("[General]\nsupplier.autoeuro.enabled=banana\nsupplier.autopiter.enabled=true\n");
        const Run run = cli({QStringLiteral("suppliers")});
        QCOMPARE(run.exitCode, 0);
        // The names are padded to one width, so the shorter autoeuro is followed by two spaces and
        // autopiter by one.
        QVERIFY2(run.out.contains("autoeuro  off") && run.out.contains("autopiter on"), run.out.constData());
        QVERIFY2(QString::fromLocal8Bit(run.err).contains(
                     QStringLiteral("Переключатель AutoEuro в файле настроек не прочитан; он выключен, как по умолчанию.")),
                 run.err.constData());
    }

    // The order list on the terminal is the one the cart panel shares, byte for byte.
    void textIsTheSharedOrderList()
    {
        // Two currencies make the list end with two totals: 2 × 100 gives 200.00 RUB and 4 × 7.25
        // gives 29.00 USD.
        StoredCart stored;
        stored.offers = {makeTestOffer(QStringLiteral("test"), QStringLiteral("1")),
                         makeTestOffer(QStringLiteral("test"), QStringLiteral("2"), QStringLiteral("BOSCH"),
                                       QStringLiteral("0 451 103 316"))};
        stored.offers[1].price = *Decimal::fromString(u"7.25");
        stored.offers[1].currency = QStringLiteral("USD");
        stored.quantities = {{id(1), 2}, {id(2), 4}};
        storeBytes(*stored.encode());

        const Run run = cli({QStringLiteral("cart"), QStringLiteral("--text")});
        QCOMPARE(run.exitCode, 0);
        QSettings settings(settingsPath(), QSettings::IniFormat);
        CartStore cart(settings);
        cart.loadCart();
        // The expected text is built in this process from the same stored cart. The check of the
        // totals after it uses fixed numbers, so a mistake made equally on both sides would still
        // show there.
        const QString expected = CartOrder::of(cart).text();
        QVERIFY2(expected.endsWith(QStringLiteral("\nИтого: 200.00 RUB\nИтого: 29.00 USD\n")),
                 qPrintable(expected));
        QCOMPARE(QString::fromUtf8(run.out), expected);
        QVERIFY(run.err.isEmpty());

        // The two output formats exclude each other; asking for both is a usage error with exit
        // code 2, unlike the 1 of a failed save.
        QCOMPARE(cli({QStringLiteral("cart"), QStringLiteral("--json"), QStringLiteral("--text")}).exitCode,
                 2);
    }

    // Whole numbers are brought into the range 1 to 999 however they are written: 1e3 is 1000 and
    // becomes 999, and 5000000000, which does not fit in 32 bits, must become 999 and not a
    // wrapped value. A fraction or a word is refused with exit code 2.
    void anyWholeQuantityIsClamped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("shown");
        QTest::addRow("beyond 32 bits")
            << QStringLiteral("5000000000") << 0 << QByteArray("Количество: 999\n");
        QTest::addRow("exponent") << QStringLiteral("1e3") << 0 << QByteArray("Количество: 999\n");
        QTest::addRow("far below") << QStringLiteral("-5000000000") << 0 << QByteArray("Количество: 1\n");
        QTest::addRow("fraction") << QStringLiteral("2.5") << 2 << QByteArray();
        QTest::addRow("word") << QStringLiteral("five") << 2 << QByteArray();
    }

    void anyWholeQuantityIsClamped()
    {
        QFETCH(QString, typed);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, shown);
        storeCart(1);
        const Run run = cli({QStringLiteral("cart"), QStringLiteral("quantity"), id(1), typed});
        QCOMPARE(run.exitCode, exitCode);
        // Compares the complete output, so a refused quantity must print nothing at all on
        // standard output.
        QCOMPARE(run.out, shown);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated .moc file has to be included after
// the class definition; without it the meta-object code would be missing.
KORVALA_TEST(StoredDataCliTest)
#include "StoredDataCliTest.moc"

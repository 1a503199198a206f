/*
 * Runs SettingsUpdate::apply on real INI files in temporary directories and checks its answer as
 * well as what is left on disk. apply takes a store, a key and a change function, and gives back
 * an empty optional when all went well or a message for the user when it did not, so a bare
 * !apply(...) in a check means success. The usual course is to store a first value, disturb the
 * directory from outside with a rewritten file, an obstacle, a link or a lock, and call apply
 * again on the same QSettings. The outcome is then read through a second QSettings or as raw
 * bytes.
 */
#include "suppliers/SettingsUpdate.h"

#include "support/PlantedFile.h"
#include "support/TestRegistry.h"
#include "support/UnwritableDirectory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// A file that can't be opened reads the same as an empty one. Comparisons of before and after
// therefore also hold for a path that is a directory: both sides are empty.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes a change that ignores the stored value and asks for the given one. The value is captured
// by copy, so the function stays valid after the argument is gone.
SettingsUpdate::Change storing(QVariant value)
{
    return [value](const QVariant&) -> std::optional<QVariant> { return value; };
}

} // namespace

// Qt Test runs each private slot as a test and calls it once per row of the slot with the same
// name plus _data. Each test function makes its own QTemporaryDir, so rows leave nothing behind
// for one another.
class SettingsUpdateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The store object still remembers 1 when the file already says 5. The change must be given 5
    // and so write 6; working from the remembered value would give 2 and lose the other writer's
    // update.
    void changeSeesWhatAnotherWriterStored()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.ini"));
        QSettings store(path, QSettings::IniFormat);
        QVERIFY(!SettingsUpdate::apply(store, QStringLiteral("count"), storing(1)));

        // Another process rewrites the file behind this one's back.
        QThread::msleep(20);
        // count=5 is as long as the count=1 stored before, so the size of the file doesn't betray
        // the rewrite. The pause above moves the modification time on, which is what QSettings has
        // left to notice it by.
        QFile other(path);
        QVERIFY(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
        other.write("[General]\ncount=5\n");
        other.close();

        QVariant seen;
        const auto failure =
            SettingsUpdate::apply(store, QStringLiteral("count"), [&seen](const QVariant& stored) {
                seen = stored;
                return std::optional<QVariant>(stored.toInt() + 1);
            });
        QVERIFY(!failure);
        QCOMPARE(seen.toInt(), 5);
        QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("count")).toInt(), 6);
        // The lock must be gone once apply has returned, or the next writer would have to wait for
        // it.
        QVERIFY(QFileInfo::exists(SettingsUpdate::lockFilePath(store)) == false);
    }

    void nothingReturnedWritesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.ini"));
        QSettings store(path, QSettings::IniFormat);
        // An empty optional from the change means that the key is to be left alone. That counts as
        // success, so no message is expected.
        QVERIFY(!SettingsUpdate::apply(store, QStringLiteral("a"),
                                       [](const QVariant&) { return std::optional<QVariant>(); }));
        // Either outcome is accepted, no file or a file without the key, because merely syncing an
        // INI store may create one.
        QVERIFY(!QFileInfo::exists(path) || !contents(path).contains("a="));
    }

    void failedWriteLeavesTheStoreAsItWas_data()
    {
        // The word only selects the branches in the test below: "full" and "directory" are set up
        // before the store is opened, "read-only" after the first value is in.
        QTest::addColumn<QString>("obstacle");
        QTest::addRow("read-only directory") << QStringLiteral("read-only");
        QTest::addRow("full disk") << QStringLiteral("full");
        QTest::addRow("directory where the file should be") << QStringLiteral("directory");
    }

    void failedWriteLeavesTheStoreAsItWas()
    {
        QFETCH(QString, obstacle);
        QTemporaryDir dir;
        const QString profile = dir.filePath(QStringLiteral("profile"));
        QVERIFY(QDir().mkpath(profile));
        // Optional, so that the obstacle exists only in its own row. It has to be in place before
        // the first update, since the store must lie on the small file system that is filled
        // later.
        std::optional<FullDirectory> full;
        if (obstacle == QLatin1String("full")) {
            full.emplace(profile);
            if (!full->active())
                QSKIP("mounting a small file system needs root");
        }
        const QString path = profile + QStringLiteral("/store.ini");
        // A directory takes the store's own name, so there is no earlier value to write in this
        // row and the first update is skipped.
        if (obstacle == QLatin1String("directory"))
            QVERIFY(QDir().mkpath(path));

        QSettings store(path, QSettings::IniFormat);
        if (obstacle != QLatin1String("directory"))
            QVERIFY(!SettingsUpdate::apply(store, QStringLiteral("kept"), storing(QStringLiteral("old"))));
        const QByteArray before = contents(path);

        // Made read-only only now, because the update that stores "old" still needs to write here.
        std::optional<ReadOnlyDirectory> readOnly;
        if (obstacle == QLatin1String("read-only")) {
            readOnly.emplace(profile);
            if (!readOnly->active())
                QSKIP("no way to make a directory read-only here");
        }
        // Filled after "old" is stored and just before the update that has to fail.
        if (full)
            full->fill();

        const auto failure =
            SettingsUpdate::apply(store, QStringLiteral("kept"), storing(QStringLiteral("new")));
        // The message must open with the fixed Russian phrase for a change that was not saved and
        // name the store in native path form, so the user can find the file.
        QVERIFY(failure);
        QVERIFY2(failure->startsWith(QStringLiteral("Изменение не сохранено: ")), qPrintable(*failure));
        QVERIFY2(failure->contains(QDir::toNativeSeparators(path)), qPrintable(*failure));
        QCOMPARE(contents(path), before);
        // Nothing claims the value that was not stored, and it is not written later behind the user's back.
        QCOMPARE(store.value(QStringLiteral("kept")).toString(),
                 obstacle == QLatin1String("directory") ? QString() : QStringLiteral("old"));

        // Lifts the obstacle: resetting the optional ends the read-only state, and deleting the
        // filler gives the full file system its space back.
        readOnly.reset();
        if (full) {
            QFile::remove(profile + QStringLiteral("/.filler"));
        }
        // The directory still occupies the store's path, so no later update could succeed in this
        // row.
        if (obstacle == QLatin1String("directory"))
            return;
        // An update of a different key now goes through and syncs the store. Had the refused "new"
        // stayed pending in the QSettings object, this sync would write it too; "kept" must still
        // read "old".
        QVERIFY(!SettingsUpdate::apply(store, QStringLiteral("other"), storing(1)));
        QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("kept")).toString(),
                 QStringLiteral("old"));
    }

    // Someone else put the file there: a link to a file of the user's elsewhere, or a file of another
    // user's. Neither is written, nor made private, and the user learns why.
    void plantedFileIsNotWritten_data()
    {
        QTest::addColumn<QString>("planted");
        // A fragment of the expected message, so each row proves that the refusal was for its own
        // cause and not some other failure.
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
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.ini"));
        QSettings store(path, QSettings::IniFormat);
        // The store begins as an ordinary file that accepts updates, so the later refusal is due
        // to what is planted.
        QVERIFY(!SettingsUpdate::apply(store, QStringLiteral("kept"), storing(QStringLiteral("old"))));

        std::optional<PlantedLink> link;
        if (planted == QLatin1String("foreign")) {
            if (!giveToAnotherUser(path))
                QSKIP("giving a file to another user needs root");
        } else {
            // The second argument asks for a link whose target doesn't exist. Such a link needs
            // its own row, as a plain existence check follows the link and reports no file.
            link.emplace(path, planted == QLatin1String("dangling"));
            QVERIFY(link->active());
        }
        const QByteArray before = contents(path);
        const QFileInfo ownerBefore(path);

        const auto failure =
            SettingsUpdate::apply(store, QStringLiteral("kept"), storing(QStringLiteral("new")));
        QVERIFY(failure);
        QVERIFY2(failure->startsWith(QStringLiteral("Изменение не сохранено: ")), qPrintable(*failure));
        QVERIFY2(failure->contains(reason) && failure->contains(QDir::toNativeSeparators(path)),
                 qPrintable(*failure));
        // The path must still be a link, as writing a new file and renaming it over the path would
        // silently replace it. An empty change() means that nothing happened to what the link
        // points at.
        if (link) {
            QVERIFY(QFileInfo(path).isSymLink());
            QVERIFY2(link->change().isEmpty(), qPrintable(link->change()));
        } else {
            QCOMPARE(contents(path), before);
            QCOMPARE(QFileInfo(path).ownerId(), ownerBefore.ownerId());
            QCOMPARE(QFile::permissions(path), ownerBefore.permissions());
        }
    }

    // A writer killed at the wrong moment leaves an empty lock file: ours, or the one QSettings takes
    // inside it. Once it has stayed empty for a moment it is taken for abandoned, not only after Qt's
    // 30 s; one that is being filled right now is not.
    void abandonedEmptyLockIsTakenOver_data()
    {
        QTest::addColumn<QString>("lockSuffix");
        // The age given to the lock file, and the least time the update has to take. With 10 s the
        // lock may be taken over at once, so the lower bound is 0; with 0 s the update must hold
        // back for at least 1500 ms.
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<int>("minimumWaitMs");
        QTest::addRow("update lock, abandoned") << QStringLiteral(".update.lock") << 10 << 0;
        QTest::addRow("QSettings' lock, abandoned") << QStringLiteral(".lock") << 10 << 0;
        // Its taker may be about to write into it: the update waits until it is plainly abandoned.
        QTest::addRow("update lock, just made") << QStringLiteral(".update.lock") << 0 << 1500;
        QTest::addRow("QSettings' lock, just made") << QStringLiteral(".lock") << 0 << 1500;
    }

    void abandonedEmptyLockIsTakenOver()
    {
        QFETCH(QString, lockSuffix);
        QFETCH(int, ageSeconds);
        QFETCH(int, minimumWaitMs);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.ini"));
        QSettings store(path, QSettings::IniFormat);
        QVERIFY(!SettingsUpdate::apply(store, QStringLiteral("count"), storing(1)));
        // The suffix is appended to the full name, giving store.ini.update.lock or store.ini.lock.
        const QString lock = path + lockSuffix;
        {
            // The block closes the file before its age is set, leaving it with no content and no
            // open handle.
            QFile empty(lock);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        QVERIFY(age(lock, ageSeconds));

        QElapsedTimer clock;
        clock.start();
        const auto failure = SettingsUpdate::apply(store, QStringLiteral("count"), storing(2));
        const qint64 waited = clock.elapsed();
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        // The ceiling lies far below Qt's 30 s, so waiting for that limit would fail. For a lock
        // just made, the accepted span is 1500 to 3999 ms.
        QVERIFY2(waited < 4000, qPrintable(QString::number(waited)));
        QVERIFY2(waited >= minimumWaitMs, qPrintable(QString::number(waited)));
        QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("count")).toInt(), 2);
    }

    // QSaveFile's temporary copy of the store survives a writer killed before its rename, holding the
    // whole store. The next update removes such copies of its own file that nobody is writing, and
    // nothing else.
    void updateRemovesCopiesAKilledWriterLeft()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.ini"));
        QSettings store(path, QSettings::IniFormat);
        QVERIFY(!SettingsUpdate::apply(store, QStringLiteral("count"), storing(1)));

        // Plants a file with the store's content and owner-only permissions, then dates it back.
        // Closing comes first, since a late flush would set the modification time to now again.
        const auto plant = [&dir](const QString& name, int secondsAgo) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write("[General]\ncart=secret\n") <= 0 ||
                !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                return false;
            file.close();
            return age(file.fileName(), secondsAgo);
        };
        // The one file that has to go: the store's name, six letters, and a minute old. The others
        // each differ in one point, such as being fresh, having a digit among the six characters,
        // a further extension or another store's name.
        QVERIFY(plant(QStringLiteral("store.ini.VoIZPU"), 60));
        QVERIFY(plant(QStringLiteral("store.ini.QwErTy"), 0)); // being written now
        QVERIFY(plant(QStringLiteral("store.ini.bak"), 60));
        QVERIFY(plant(QStringLiteral("store.ini.Ab3dEf"), 60));
        QVERIFY(plant(QStringLiteral("store.ini.VoIZPU.json"), 60));
        QVERIFY(plant(QStringLiteral("other.ini.ZxCvBn"), 60));
        // Its name fits the pattern, but it is a link, so neither it nor its target may be
        // touched.
        const PlantedLink link(dir.filePath(QStringLiteral("store.ini.LiNkEd")));
        QVERIFY(link.active());
        QStringList kept{"other.ini.ZxCvBn", "store.ini",     "store.ini.Ab3dEf",     "store.ini.LiNkEd",
                         "store.ini.QwErTy", "store.ini.bak", "store.ini.VoIZPU.json"};
        // Needs the right to give files away. Without it the file would be an ordinary leftover of
        // our own, so it is deleted here and left out of the expected list.
        if (plant(QStringLiteral("store.ini.PoIuYt"), 60) &&
            giveToAnotherUser(dir.filePath("store.ini.PoIuYt")))
            kept.append(QStringLiteral("store.ini.PoIuYt"));
        else
            QFile::remove(dir.filePath(QStringLiteral("store.ini.PoIuYt")));
        kept.sort();

        QVERIFY(!SettingsUpdate::apply(store, QStringLiteral("count"), storing(2)));
        // QDir::System is needed for links with a missing target, which QDir::Files alone leaves
        // out. Both lists are sorted the same way and joined, so that a mismatch prints the two
        // listings whole.
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        left.sort();
        QCOMPARE(left.join(u' '), kept.join(u' '));
        QVERIFY2(link.change().isEmpty(), qPrintable(link.change()));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file and moc's
// code needs to see that definition.
KORVALA_TEST(SettingsUpdateTest)
#include "SettingsUpdateTest.moc"

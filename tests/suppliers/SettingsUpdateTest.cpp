/*
 * Exercises SettingsUpdate::apply on INI files in temporary directories: a change must work on
 * what the file holds now, a change that returns nothing must not write, and a failed write must
 * leave both the file and the QSettings object as they were. apply returns the text of a failure,
 * or an empty optional on success, which is why the successful calls are checked with a negation.
 * The failure test first stores a value, then puts an obstacle in the way, and lifts it again to
 * see what a later write brings along.
 */
#include "suppliers/SettingsUpdate.h"

#include "support/TestRegistry.h"
#include "support/UnwritableDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// A path that cannot be opened gives the same empty result as an empty file, so a directory at the
// path compares equal before and after.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives a change that ignores the stored value and always writes the given one.
SettingsUpdate::Change storing(QVariant value)
{
    return [value](const QVariant&) -> std::optional<QVariant> { return value; };
}

} // namespace

class SettingsUpdateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void changeSeesWhatAnotherWriterStored()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.ini"));
        QSettings store(path, QSettings::IniFormat);
        QVERIFY(!SettingsUpdate::apply(store, QStringLiteral("count"), storing(1)));

        // Another process rewrites the file behind this one's back.
        QThread::msleep(20);
        QFile other(path);
        QVERIFY(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
        other.write("[General]\ncount=5\n");
        other.close();

        QVariant seen;
        // The store object last saw 1, the file now says 5. The change must be handed 5 and so
        // write 6; working from the remembered value would give 2.
        const auto failure =
            SettingsUpdate::apply(store, QStringLiteral("count"), [&seen](const QVariant& stored) {
                seen = stored;
                return std::optional<QVariant>(stored.toInt() + 1);
            });
        QVERIFY(!failure);
        QCOMPARE(seen.toInt(), 5);
        QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("count")).toInt(), 6);
        // The lock must be gone once apply has returned.
        QVERIFY(QFileInfo::exists(SettingsUpdate::lockFilePath(store)) == false);
    }

    void nothingReturnedWritesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store.ini"));
        QSettings store(path, QSettings::IniFormat);
        QVERIFY(!SettingsUpdate::apply(store, QStringLiteral("a"),
                                       [](const QVariant&) { return std::optional<QVariant>(); }));
        QVERIFY(!QFileInfo::exists(path) || !contents(path).contains("a="));
    }

    void failedWriteLeavesTheStoreAsItWas_data()
    {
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
        // Set up before the store file is created, since a file system mounted over the directory
        // would hide a file already in it.
        std::optional<FullDirectory> full;
        if (obstacle == QLatin1String("full")) {
            full.emplace(profile);
            if (!full->active())
                QSKIP("mounting a small file system needs root");
        }
        const QString path = profile + QStringLiteral("/store.ini");
        if (obstacle == QLatin1String("directory"))
            QVERIFY(QDir().mkpath(path));

        QSettings store(path, QSettings::IniFormat);
        // The old value has to be written while the directory still accepts it. In the directory
        // row the path is taken from the start, so there is no old value.
        if (obstacle != QLatin1String("directory"))
            QVERIFY(!SettingsUpdate::apply(store, QStringLiteral("kept"), storing(QStringLiteral("old"))));
        const QByteArray before = contents(path);

        std::optional<ReadOnlyDirectory> readOnly;
        if (obstacle == QLatin1String("read-only")) {
            readOnly.emplace(profile);
            if (!readOnly->active())
                QSKIP("no way to make a directory read-only here");
        }
        if (full)
            full->fill();

        const auto failure =
            SettingsUpdate::apply(store, QStringLiteral("kept"), storing(QStringLiteral("new")));
        QVERIFY(failure);
        QVERIFY2(failure->startsWith(QStringLiteral("Изменение не сохранено: ")), qPrintable(*failure));
        QVERIFY2(failure->contains(QDir::toNativeSeparators(path)), qPrintable(*failure));
        // The bytes are compared, so a truncated or half-written file fails here even if it still
        // parses.
        QCOMPARE(contents(path), before);
        // Nothing claims the value that was not stored, and it is not written later behind the user's back.
        QCOMPARE(store.value(QStringLiteral("kept")).toString(),
                 obstacle == QLatin1String("directory") ? QString() : QStringLiteral("old"));

        // With the obstacle gone, storing a different key must succeed and must not carry the
        // refused "new" along from the object's memory.
        readOnly.reset();
        if (full) {
            QFile::remove(profile + QStringLiteral("/.filler"));
        }
        // This obstacle stays in place, so no later write could succeed.
        if (obstacle == QLatin1String("directory"))
            return;
        QVERIFY(!SettingsUpdate::apply(store, QStringLiteral("other"), storing(1)));
        QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("kept")).toString(),
                 QStringLiteral("old"));
    }
};

KORVALA_TEST(SettingsUpdateTest)
#include "SettingsUpdateTest.moc"

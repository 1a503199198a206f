/*
 * Checks that SupplierPreferences and its INI file agree in both directions. Values are read with
 * isEnabled and changed with setEnabled or setEnabledById; a change must reach the file at once
 * and be announced by enabledChanged, while a failed one gives back a message and leaves the
 * switch as stored. The temporary directory lives as long as the test object, so files outlast a
 * single test, and tests that must not meet another's values use their own file or folder.
 */
#include "suppliers/SupplierPreferences.h"

#include "support/TestRegistry.h"
#include "support/UnwritableDirectory.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

// How many of the spied enabledChanged signals were about this supplier.
int changes(const QSignalSpy& spy, SupplierKind kind)
{
    // Each entry of the spy is the argument list of one emission, with the supplier first.
    // Counting by supplier keeps signals about the others out of the result, and the cast lets
    // QCOMPARE compare it with a plain int.
    return int(std::count_if(spy.cbegin(), spy.cend(), [kind](const QList<QVariant>& arguments) {
        return arguments.at(0).value<SupplierKind>() == kind;
    }));
}

} // namespace

class SupplierPreferencesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Shared by two tests. The first leaves autopiter false in it and the second switches it on,
    // so that is a real change whether or not the first has run.
    [[nodiscard]] QString storePath() const { return m_dir.filePath(QStringLiteral("settings.ini")); }

private Q_SLOTS:
    void readsFalseFromAnEmptyStore()
    {
        // No file stands behind this name, so all three switches must fall back to off.
        QSettings store(m_dir.filePath(QStringLiteral("empty.ini")), QSettings::IniFormat);
        const SupplierPreferences preferences(store);
        QVERIFY(!preferences.isEnabled(SupplierKind::autoEuro));
        QVERIFY(!preferences.isEnabled(SupplierKind::autopiter));
        QVERIFY(!preferences.isEnabled(SupplierKind::autoliga));
    }

    void readsStoredValuesUnderTheirKeys()
    {
        QSettings store(storePath(), QSettings::IniFormat);
        // Written past SupplierPreferences, which pins the key names. QSettings splits groups at
        // slashes, not dots, so each key stays one flat name under [General].
        store.setValue(QStringLiteral("supplier.autoeuro.enabled"), true);
        store.setValue(QStringLiteral("supplier.autopiter.enabled"), false);
        store.setValue(QStringLiteral("supplier.autoliga.enabled"), true);
        const SupplierPreferences preferences(store);
        QVERIFY(preferences.isEnabled(SupplierKind::autoEuro));
        QVERIFY(!preferences.isEnabled(SupplierKind::autopiter));
        QVERIFY(preferences.isEnabled(SupplierKind::autoliga));
    }

    void writesGoStraightToTheStoreAndNotify()
    {
        {
            // The block destroys the store and the preferences, so the check after it starts from
            // new objects.
            QSettings store(storePath(), QSettings::IniFormat);
            SupplierPreferences preferences(store);
            QSignalSpy changed(&preferences, &SupplierPreferences::enabledChanged);
            preferences.setEnabledById(QStringLiteral("autopiter"), true);
            QCOMPARE(changes(changed, SupplierKind::autopiter), 1);
            // Another reader of the file sees the value at once, without waiting for the store to sync.
            const QSettings other(storePath(), QSettings::IniFormat);
            QCOMPARE(other.value(QStringLiteral("supplier.autopiter.enabled")).toBool(), true);
        }
        QSettings reopened(storePath(), QSettings::IniFormat);
        QVERIFY(SupplierPreferences(reopened).isEnabled(SupplierKind::autopiter));
    }

    void aSwitchThatCannotBeStoredStaysAsStored()
    {
        const QString folder = m_dir.filePath(QStringLiteral("read-only"));
        QVERIFY(QDir().mkpath(folder));
        QSettings store(folder + QStringLiteral("/settings.ini"), QSettings::IniFormat);
        SupplierPreferences preferences(store);
        // Switched on while the folder is still writable. Off is the default, so a later "still
        // on" can only come from the stored value.
        QVERIFY(!preferences.setEnabled(SupplierKind::autoEuro, true));
        const ReadOnlyDirectory readOnly(folder);
        if (!readOnly.active())
            QSKIP("no way to make a directory read-only here");

        // Created after the first switch, whose signal must not be counted.
        QSignalSpy changed(&preferences, &SupplierPreferences::enabledChanged);
        const std::optional<QString> failure = preferences.setEnabled(SupplierKind::autoEuro, false);
        QVERIFY(failure);
        QVERIFY2(failure->startsWith(QStringLiteral("Изменение не сохранено")), qPrintable(*failure));
        // The returned message is also kept in writeError, for readers that did not make the call.
        QCOMPARE(preferences.writeError(), *failure);
        QVERIFY(preferences.isEnabled(SupplierKind::autoEuro));
        QVERIFY(changes(changed, SupplierKind::autoEuro) >=
                1); // a flipped switch is told to show the stored state again
        QVERIFY(QSettings(store.fileName(), QSettings::IniFormat)
                    .value(QStringLiteral("supplier.autoeuro.enabled"))
                    .toBool());
    }

    void reloadPicksUpAnotherProcessesSwitches()
    {
        const QString path = m_dir.filePath(QStringLiteral("shared.ini"));
        QSettings store(path, QSettings::IniFormat);
        SupplierPreferences preferences(store);
        QVERIFY(!preferences.setEnabled(SupplierKind::autoEuro, true));

        // Written by another process: the file changes behind this one's cache.
        QTest::qWait(20);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Keeps autoeuro on and adds autoliga, of which this process knows nothing yet.
        file.write("[General]\nsupplier.autoeuro.enabled=true\nsupplier.autoliga.enabled=true\n");
        file.close();

        QSignalSpy changed(&preferences, &SupplierPreferences::enabledChanged);
        // Another switch written by this process keeps what the other one wrote.
        QVERIFY(!preferences.setEnabled(SupplierKind::autopiter, true));
        // Nothing asked for a reload: writing autopiter alone has to bring in autoliga and
        // announce it exactly once.
        QVERIFY(preferences.isEnabled(SupplierKind::autoliga));
        QCOMPARE(changes(changed, SupplierKind::autoliga), 1);
        const QSettings reader(path, QSettings::IniFormat);
        // Both keys must be in the file. Writing back a remembered state would have dropped
        // autoliga.
        QVERIFY(reader.value(QStringLiteral("supplier.autoliga.enabled")).toBool());
        QVERIFY(reader.value(QStringLiteral("supplier.autopiter.enabled")).toBool());
    }
};

KORVALA_TEST(SupplierPreferencesTest)
#include "SupplierPreferencesTest.moc"

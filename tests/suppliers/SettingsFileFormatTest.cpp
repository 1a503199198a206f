/*
 * Checks the settings file code against QSettings, which serves as the reference for encoding and
 * decoding, and then against files damaged by hand. The value tests compare single lines through
 * IniSyntax, while the file tests open whole files through SettingsFileFormat::format() and ask
 * lastReading what was found. The tests share one temporary folder, and QSettings may answer from
 * memory for a path it has already used, so file names and the order of writing, closing and
 * reading matter. Comparisons of raw bytes show what a save or a reading did to the file itself.
 */
#include "suppliers/IniSyntax.h"
#include "suppliers/SettingsFileFormat.h"
#include "support/TestRegistry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// The settings file written as Qt writes it and read line by line: every value Qt writes reads back the
// same, and damage stays on its own line, is copied aside and survives saves of other keys untouched.
class SettingsFileFormatTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;

    [[nodiscard]] QString path(const QString& name) const { return m_folder.filePath(name); }

    // A file that cannot be opened gives empty bytes, so a missing copy shows up as a mismatch
    // with the expected content.
    static QByteArray fileBytes(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // By default a failed check here returns from this helper only; the calling test goes on,
    // already marked as failed.
    static void writeBytes(const QString& file, const QByteArray& bytes)
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(bytes), bytes.size());
    }

    // The text after "k=" of the one line Qt writes for the value.
    QByteArray qtWritten(const QVariant& value)
    {
        const QString file = path(QStringLiteral("qt.ini"));
        QFile::remove(file);
        {
            // QSettings writes pending changes when it is destroyed, so the file is complete only
            // after this scope ends.
            QSettings qt(file, QSettings::IniFormat);
            qt.setValue(QStringLiteral("k"), value);
        }
        const QByteArray bytes = fileBytes(file);
        // The 3 skips the newline, the k and the equals sign. In "[General]\nk=true\n" the match
        // is at 9, the value starts at 12 and ends before the newline at 16. This works because Qt
        // escapes newlines inside a value.
        const qsizetype start = bytes.indexOf("\nk=") + 3;
        return bytes.mid(start, bytes.indexOf('\n', start) - start);
    }

    // The encoder must give Qt's exact bytes, and the decoder must give what Qt reads from those
    // bytes, which need not be the value passed in: a stored switch comes back as the text "true".
    void checkAgreesWithQt(const QVariant& value)
    {
        const QByteArray written = qtWritten(value);
        QCOMPARE(IniSyntax::encodedValue(value), written);
        // Read from a copy: Qt answers for a file it wrote from its own memory, not from the text.
        static int copies = 0;
        // Each call needs a new name, because QFile::copy does not overwrite an existing file.
        const QString copy = path(QStringLiteral("qt-read-%1.ini").arg(++copies));
        QVERIFY(QFile::copy(path(QStringLiteral("qt.ini")), copy));
        const QVariant qtRead = QSettings(copy, QSettings::IniFormat).value("k");
        const std::optional<QVariant> ours = IniSyntax::decodedValue(written);
        QVERIFY2(ours.has_value(), written.constData());
        QCOMPARE(*ours, qtRead);
    }

private Q_SLOTS:
    void writesAndReadsWhatQtWritesAndReads_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addRow("switch") << QVariant(true);
        // Below the 32-bit range, so narrowing to int would change it.
        QTest::addRow("number") << QVariant(qint64(-5000000000));
        QTest::addRow("fraction") << QVariant(2.5);
        QTest::addRow("cyrillic with comma") << QVariant(QStringLiteral("Фильтр, масляный"));
        QTest::addRow("spaces at the ends") << QVariant(QStringLiteral(" OC90 "));
        QTest::addRow("quote, backslash, semicolon")
            << QVariant(QStringLiteral("a\"b\\c;d=e"));
        // The literal is split because a C++ hex escape takes in all hex digits that follow:
        // unsplit, \x01 and 1 would become the single character U+0011. An escape in the file
        // raises the same question of where it ends.
        QTest::addRow("control characters and hex digits after them")
            << QVariant(QStringLiteral("\x01" "1\t\n\r\x1f" "f"));
        // Looks like Qt's own marker for a byte array, but must come back as this text and not as
        // the byte x.
        QTest::addRow("leading at") << QVariant(QStringLiteral("@ByteArray(x)"));
        QTest::addRow("null character") << QVariant(QString(QChar(0)) + u'7');
        QTest::addRow("outside the BMP") << QVariant(QStringLiteral("😀 tag \U000E0001"));
        QByteArray everyByte;
        for (int b = 0; b < 256; ++b)
            everyByte += char(b);
        QTest::addRow("every byte") << QVariant(everyByte);
        QTest::addRow("cart json") << QVariant(QByteArray(
            "{\"offers\":[{\"name\":\"Фильтр\",\"price\":\"1,5\"}],\"quantities\":{\"a|1\":2}}"));
        QTest::addRow("list") << QVariant(QStringList{QStringLiteral("OC90"), QStringLiteral("a,b"),
                                                      QStringLiteral("@x"), QStringLiteral(" s ")});
        // Nothing in the written line marks a list of one, so Qt reads it back as a plain text,
        // and the decoder must agree with that.
        QTest::addRow("one-element list") << QVariant(QStringList{QStringLiteral("OC90")});
        QTest::addRow("empty list") << QVariant(QStringList{});
        QTest::addRow("map") << QVariant(QVariantMap{{QStringLiteral("portal-selection:1"),
                                                     QStringList{QStringLiteral("OC90"), QStringLiteral("KNECHT")}}});
        QTest::addRow("date and time") << QVariant(QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC));
    }

    void writesAndReadsWhatQtWritesAndReads()
    {
        QFETCH(QVariant, value);
        checkAgreesWithQt(value);
    }

    void agreesWithQtOnRandomTexts()
    {
        // The fixed seed makes each run try the same values, so a failure can be repeated.
        QRandomGenerator random(27);
        // Mixes characters that have a meaning in the file, such as separators, quotes, the
        // backslash and @, with hex digits that could be taken into an escape before them.
        const QString alphabet = QStringLiteral("aZ09 ,;=\"\\@\t\n\x01фё—");
        for (int round = 0; round < 300; ++round) {
            QString text;
            // Gives 0 to 11, so empty texts and empty byte arrays are tried too.
            const int length = int(random.bounded(12));
            for (int i = 0; i < length; ++i)
                text += alphabet.at(random.bounded(alphabet.size()));
            QByteArray bytes;
            for (int i = 0; i < length; ++i)
                bytes += char(random.bounded(256));
            checkAgreesWithQt(text);
            checkAgreesWithQt(bytes);
            checkAgreesWithQt(QStringList{text, text.left(3)});
            // A failed check leaves only checkAgreesWithQt, so the loop has to ask in order to
            // stop at the first bad value.
            if (QTest::currentTestFailed())
                return;
        }
    }

    void aFileOfQtReadsTheSame()
    {
        const QString file = path(QStringLiteral("Korvala.conf"));
        {
            QSettings qt(file, QSettings::IniFormat);
            qt.setValue(QStringLiteral("supplier.autoeuro.enabled"), true);
            qt.setValue(QStringLiteral("search/recentArticles"), QStringList{"OC90", "W712/75"});
            // A group named General would clash with the [General] section, where Qt keeps keys
            // that have no group, so Qt writes it under a different section name. The key must
            // still read as General/x.
            qt.setValue(QStringLiteral("General/x"), 1);
            qt.setValue(QStringLiteral("a/b/c"), QStringLiteral("d"));
        }
        const QByteArray before = fileBytes(file);
        {
            QSettings ours(file, SettingsFileFormat::format());
            QCOMPARE(ours.value("supplier.autoeuro.enabled").toBool(), true);
            QCOMPARE(ours.value("search/recentArticles").toStringList(), (QStringList{"OC90", "W712/75"}));
            QCOMPARE(ours.value("General/x").toInt(), 1);
            QCOMPARE(ours.value("a/b/c").toString(), QStringLiteral("d"));
            QCOMPARE(SettingsFileFormat::lastReading(ours).state, SettingsFileReading::State::clean);
            // Changing the value and changing it back gives the save something to write while the
            // expected bytes stay those Qt wrote. The save happens at the end of this scope,
            // before the comparison.
            ours.setValue(QStringLiteral("supplier.autoeuro.enabled"), false);
            ours.setValue(QStringLiteral("supplier.autoeuro.enabled"), true);
        }
        QCOMPARE(fileBytes(file), before);
    }

    void damageStaysOnItsLine_data()
    {
        QTest::addColumn<QByteArray>("cartLine");
        QTest::addColumn<bool>("cutShort");
        // The file holds the two UTF-8 bytes of Ф as the escapes \xd0 and \xa4, spelled out as
        // text, so the decoder has to resolve them.
        const QByteArray cart = "\"@ByteArray({\\\"offers\\\":[{\\\"name\\\":\\\"\\xd0\\xa4\\\"}],\\\"quantities\\\":{}})\"";
        QTest::addRow("opening quote gone") << cart.mid(1) << false;
        QTest::addRow("closing quote gone") << cart.chopped(1) << false;
        // Replacing \xd0 removes the first byte of Ф and leaves \xa4 alone, so the name cannot be
        // recovered; the salvage check below lets this row pass for that reason.
        QTest::addRow("broken escape") << QByteArray(cart).replace("\\xd0", "\\q") << false;
        // The first 30 bytes end inside the word name, after "na", with the quote still open.
        QTest::addRow("cut mid-way") << cart.left(30) << true;
    }

    void damageStaysOnItsLine()
    {
        QFETCH(QByteArray, cartLine);
        QFETCH(bool, cutShort);
        const QString file = path(QStringLiteral("damaged-%1.conf").arg(QTest::currentDataTag()));
        const QByteArray head = "[General]\nKorvalaIOS.savedCart.v1=" + cartLine;
        const QByteArray tail = "\nsupplier.autoeuro.enabled=true\n\n[search]\nrecentArticles=OC90, W712/75\n";
        // A cut file ends at the damaged line, with no newline and none of the later keys.
        const QByteArray bytes = cutShort ? head : head + tail;
        writeBytes(file, bytes);

        QSettings ours(file, SettingsFileFormat::format());
        // Reading a damaged key still gives a value, from which damaged() returns the raw text
        // after the equals sign, so damage can be told from a missing key.
        const QVariant cartValue = ours.value(QStringLiteral("KorvalaIOS.savedCart.v1"));
        const DamagedSetting* damaged = SettingsFileFormat::damaged(cartValue);
        QVERIFY(damaged);
        QCOMPARE(damaged->text, cartLine);
        const SettingsFileReading reading = SettingsFileFormat::lastReading(ours);
        QCOMPARE(reading.state, SettingsFileReading::State::partlyDamaged);
        QCOMPARE(reading.damagedKeys, QStringList{QStringLiteral("KorvalaIOS.savedCart.v1")});
        QCOMPARE(reading.cutShort, cutShort);
        QVERIFY(!reading.copyPath.isEmpty());
        QCOMPARE(fileBytes(reading.copyPath), bytes);
        if (!cutShort) {
            // The line carries no type, so the value is compared as text.
            QCOMPARE(ours.value(QStringLiteral("supplier.autoeuro.enabled")).toString(), QStringLiteral("true"));
            QCOMPARE(ours.value(QStringLiteral("search/recentArticles")).toStringList(),
                     (QStringList{"OC90", "W712/75"}));
            // What was salvaged is the UTF-8 that was stored, not its bytes read as Latin-1.
            QVERIFY(IniSyntax::salvaged(damaged->text).bytes.contains("\"name\":\"Ф\"") ||
                    QTest::currentDataTag() == QByteArrayLiteral("broken escape"));
        }

        // A save of another key writes the damaged line back as it was, not Qt's reading of it.
        ours.setValue(QStringLiteral("supplier.autopiter.enabled"), true);
        // Writes while the settings object is still open, so the status and the bytes on disk can
        // be checked here.
        ours.sync();
        QCOMPARE(ours.status(), QSettings::NoError);
        // The cut line had no newline of its own; the one expected here shows that the save ends
        // it before anything that follows.
        QVERIFY2(fileBytes(file).contains("\nKorvalaIOS.savedCart.v1=" + cartLine + '\n'), fileBytes(file).constData());
        // The copy must keep the file as first read, although the file itself has now gained a
        // key.
        QCOMPARE(fileBytes(reading.copyPath), bytes);
    }

    void salvagesTextsElementByElement()
    {
        // A list whose quote does not close keeps every element, split at its commas; bytes that are not
        // UTF-8 lose their element only.
        const IniSyntax::Salvage open = IniSyntax::salvaged("OC90, \"W712/75, LX1566");
        QCOMPARE(open.texts, (QStringList{"OC90", "W712/75", "LX1566"}));
        // Two \xd0 bytes in a row are not valid UTF-8, so the second element is dropped and
        // counted. The unknown escape \q keeps its element as an empty text, which leaves three
        // texts out of four elements.
        const IniSyntax::Salvage broken = IniSyntax::salvaged("OC90, \xd0\xd0, LX1566, \\q");
        QCOMPARE(broken.texts, (QStringList{"OC90", "LX1566", ""}));
        QCOMPARE(broken.unreadableTexts, 1);
    }

    void unreadableFilesReadAsNothingAndAreNotWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("random bytes") << QStringLiteral("random");
        QTest::addRow("directory") << QStringLiteral("directory");
    }

    void unreadableFilesReadAsNothingAndAreNotWritten()
    {
        QFETCH(QString, kind);
        const QString file = path(QStringLiteral("unreadable-%1.conf").arg(kind));
        QByteArray bytes;
        if (kind == QLatin1String("directory")) {
            // Puts a directory at the settings path itself, so something exists there that cannot
            // be read as a file.
            QVERIFY(QDir().mkpath(file));
        } else {
            QRandomGenerator random(5);
            for (int i = 0; i < 1 << 20; ++i)
                bytes += char(random.bounded(256));
            writeBytes(file, bytes);
        }
        QSettings ours(file, SettingsFileFormat::format());
        QVERIFY(ours.allKeys().isEmpty());
        const SettingsFileReading reading = SettingsFileFormat::lastReading(ours);
        QCOMPARE(reading.state, SettingsFileReading::State::unreadable);
        QVERIFY(!reading.reason.isEmpty());
        // For the directory, bytes stays empty and there is nothing to compare. The random file
        // must be unchanged after being opened and read.
        if (!bytes.isEmpty())
            QCOMPARE(fileBytes(file), bytes);
    }
};

KORVALA_TEST(SettingsFileFormatTest)
#include "SettingsFileFormatTest.moc"

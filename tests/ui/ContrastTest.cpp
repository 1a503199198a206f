#include "model/SupplierTable.h"
#include "support/TestRegistry.h"
#include "ui/Palette.h"
#include "ui/RowStyle.h"

#include <QTest>
#include <array>
#include <cmath>

// Every text colour of the screens against each background it is drawn on, in both appearances, at the
// contrast ratio WCAG asks of normal text (AA, 4.5:1). The colours are the palette's and RowStyle's own,
// the very ones Theme and the models hand to the screens.
class ContrastTest : public QObject {
    Q_OBJECT

    struct Rgba {
        double red = 0;
        double green = 0;
        double blue = 0;
        double alpha = 1;
    };

    // "#rrggbb" or "#aarrggbb", the forms QML reads.
    static Rgba parse(const QString& text)
    {
        bool ok = false;
        const uint value = text.mid(1).toUInt(&ok, 16);
        if (!ok || !text.startsWith(u'#') || (text.size() != 7 && text.size() != 9))
            qFatal("not a colour: %s", qPrintable(text));
        const auto channel = [value](int shift) { return double((value >> shift) & 0xff) / 255; };
        return {channel(16), channel(8), channel(0), text.size() == 9 ? channel(24) : 1.0};
    }

    static Rgba over(const Rgba& top, const Rgba& bottom)
    {
        const auto mix = [&top](double upper, double lower) {
            return upper * top.alpha + lower * (1 - top.alpha);
        };
        return {mix(top.red, bottom.red), mix(top.green, bottom.green), mix(top.blue, bottom.blue), 1};
    }

    static double luminance(const Rgba& colour)
    {
        const auto linear = [](double value) {
            return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
    }

    // The ratio of text over a background that lies over a base (the same as the background when opaque).
    static double contrast(const QString& text, const QString& background, const QString& base)
    {
        const Rgba ground = over(parse(background), parse(base));
        const double lighter = luminance(over(parse(text), ground));
        const double darker = luminance(ground);
        return (std::max(lighter, darker) + 0.05) / (std::min(lighter, darker) + 0.05);
    }

    static void addPair(const QString& name, const QString& text, const QString& background,
                        const QString& base = {})
    {
        QTest::addRow("%s", qPrintable(name)) << text << background << (base.isEmpty() ? background : base);
    }

private Q_SLOTS:
    void textReadsOnItsBackground_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("base");
        using Group = PartOffer::ColorGroup;
        const std::array groups{Group::none, Group::yellow, Group::green, Group::cyan};
        for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
            const QString look =
                appearance == Appearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
            const auto named = [appearance](const char* name) { return Palette::colour(name, appearance); };

            for (const Palette::TextOnBackground& pair : Palette::textPairs()) {
                const QString base = pair.base ? named(pair.base) : QString();
                addPair(look + u' ' + QLatin1String(pair.text) + QStringLiteral(" on ") +
                            QLatin1String(pair.background),
                        named(pair.text), named(pair.background), base);
            }

            // Rows: their text and every supplier name on every row colour; the names also stand on the
            // screen's backgrounds (outcomes line, cart) and the filter popover's gradient.
            QList<QString> nameGrounds{named("background"), named("groupedBackground"),
                                       named("supplierMenuTop"), named("supplierMenuBottom")};
            for (const Group group : groups) {
                for (const qsizetype position : {0, 1}) {
                    const QString row = RowStyle::rowBackground(group, position, appearance);
                    addPair(look + QStringLiteral(" row text on ") + row,
                            RowStyle::rowTextColor(group, appearance), row);
                    nameGrounds.append(row);
                }
            }
            for (const QString& name : RowStyle::supplierColors(appearance)) {
                for (const QString& ground : nameGrounds)
                    addPair(look + u' ' + name + QStringLiteral(" on ") + ground, name, ground);
            }

            // A settings section's header over the grouped background, its save button's title on the card.
            for (const SupplierTableEntry& supplier : SupplierTable::all()) {
                const QString accent =
                    appearance == Appearance::dark ? supplier.darkAccentColor : supplier.accentColor;
                addPair(look + u' ' + supplier.id + QStringLiteral(" header"), accent,
                        named("groupedBackground"));
                addPair(look + u' ' + supplier.id + QStringLiteral(" save title"), accent,
                        named("saveButtonFill"), named("background"));
            }
        }
    }

    void textReadsOnItsBackground()
    {
        QFETCH(QString, text);
        QFETCH(QString, background);
        QFETCH(QString, base);
        QVERIFY(!text.isEmpty() && !background.isEmpty());
        const double ratio = contrast(text, background, base);
        if (ratio < 4.5)
            QFAIL(qPrintable(QStringLiteral("%1 on %2: %3:1").arg(text, background).arg(ratio, 0, 'f', 2)));
    }

    // The ratio itself, on pairs whose value is known.
    void contrastOfKnownPairs()
    {
        QCOMPARE(
            qRound(contrast(QStringLiteral("#000000"), QStringLiteral("#ffffff"), QStringLiteral("#ffffff"))),
            21);
        QCOMPARE(contrast(QStringLiteral("#777777"), QStringLiteral("#ffffff"), QStringLiteral("#ffffff")) <
                     4.5,
                 true);
        // Fully transparent text is the background itself.
        QCOMPARE(contrast(QStringLiteral("#00000000"), QStringLiteral("#f2f2f7"), QStringLiteral("#f2f2f7")),
                 1.0);
    }
};

KORVALA_TEST(ContrastTest)
#include "ContrastTest.moc"

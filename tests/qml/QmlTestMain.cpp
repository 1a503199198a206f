// Qt Quick Test of the main screen's QML: the real module over a real screen state with fixed rows.

#include "ScreenSetup.h"
#include "suppliers/SupplierPreferences.h"
#include "ui/ContentView.h"
#include "ui/RowFixtures.h"

#include <QQmlEngine>
#include <QSettings>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest>
#include <memory>

Q_IMPORT_QML_PLUGIN(KorvalaPlugin)

// What a test case sees as KorvalaTest.Fixture: a fresh screen for each test function.
class Fixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(ContentView* view READ view NOTIFY viewChanged)

public:
    Fixture()
        : m_settings(m_profile.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat)
        , m_preferences(m_settings)
    {
        reset();
    }

    [[nodiscard]] ContentView* view() const { return m_view.get(); }

    // A screen whose searches reach no supplier, showing three AutoEuro rows of different parts.
    Q_INVOKABLE void reset()
    {
        m_view = std::make_unique<ContentView>(m_preferences, SupplierSearchCalls{});
        m_view->setAllRealOffers({makeRow(QStringLiteral("a"), QStringLiteral("AutoEuro"),
                                          QStringLiteral("MANN"), QStringLiteral("W712"), 300, 2),
                                  makeRow(QStringLiteral("b"), QStringLiteral("AutoEuro"),
                                          QStringLiteral("BOSCH"), QStringLiteral("F026"), 100, 5),
                                  makeRow(QStringLiteral("c"), QStringLiteral("AutoEuro"),
                                          QStringLiteral("KNECHT"), QStringLiteral("OC90"), 200, 1)});
        Q_EMIT viewChanged();
    }

Q_SIGNALS:
    void viewChanged();

private:
    QTemporaryDir m_profile;
    QSettings m_settings;
    SupplierPreferences m_preferences;
    std::unique_ptr<ContentView> m_view;
};

class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        ScreenSetup::loadBundledFonts();
        ScreenSetup::useControlsStyle();
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        qmlRegisterSingletonInstance("KorvalaTest", 1, 0, "Fixture", &m_fixture);
    }

private:
    Fixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(korvala_qml, Setup)

#include "QmlTestMain.moc"

/*
 * Collects the test classes of one executable and runs them. Static initialisers call add() before
 * main starts, which fills a shared list of names and factories; runAll() then redirects the home
 * directories, creates the application object and runs the selected classes one after another.
 */
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<const char*, TestRegistry::Factory>>& registry()
{
    // Built on first use, so a registration works whichever file's static initialisers run first.
    static std::vector<std::pair<const char*, TestRegistry::Factory>> tests;
    return tests;
}

} // namespace

namespace TestRegistry {

bool add(const char* name, Factory factory)
{
    registry().emplace_back(name, std::move(factory));
    return true;
}

int runAll(int argc, char** argv)
{
    // Never touch a real user's settings, credentials files, cart or log.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QLatin1String("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QLatin1String("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QLatin1String("/cache")).toUtf8());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("KorvalaTests"));
    QCoreApplication::setApplicationName(QStringLiteral("KorvalaTests"));

    // A test function named on the command line runs only in the classes that have it.
    QList<QByteArray> functions;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // A data row may follow the function name: "sortedByRules:first rule first" selects by
        // "sortedByRules".
        if (!argument.startsWith('-'))
            functions.append(argument.split(':').constFirst());
    }

    int failures = 0;
    for (const auto& [name, factory] : registry()) {
        std::unique_ptr<QObject> test(factory());
        const QMetaObject* meta = test->metaObject();
        const bool selected =
            functions.isEmpty() ||
            std::any_of(functions.cbegin(), functions.cend(), [meta](const QByteArray& function) {
                // The meta-object looks methods up by full signature, hence the added parentheses.
                return meta->indexOfMethod(function + "()") >= 0;
            });
        if (!selected)
            continue;
        failures += QTest::qExec(test.get(), argc, argv);
    }
    // A raw count could wrap in the exit status: 256 failures would read as 0.
    return failures == 0 ? 0 : 1;
}

} // namespace TestRegistry

#include "cli/SearchCommand.h"

#include "cli/CliCommand.h"
#include "model/TextNormalization.h"
#include "search/SearchViewModel.h"
#include "search/SupplierWiring.h"
#include "suppliers/SupplierPreferences.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct SearchOptions {
    QString article;
    bool json = false;
};

SearchOptions parseOptions(const QStringList& arguments)
{
    SearchOptions options;
    bool haveArticle = false;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--json")) {
            options.json = true;
        } else if (argument.startsWith(QLatin1String("--"))) {
            throw UsageError(QStringLiteral("unknown option for search: ") + argument);
        } else if (!haveArticle) {
            options.article = argument;
            haveArticle = true;
        } else {
            throw UsageError(QStringLiteral("search takes one article, got another: ") + argument);
        }
    }
    if (!haveArticle)
        throw UsageError(QStringLiteral("usage: korvala-cli search ARTICLE [--json]"));
    return options;
}

QJsonValue optionalText(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

void printJson(const SearchViewModel& search)
{
    QJsonArray offers;
    for (const SupplierOffer& offer : search.offers())
        offers.append(offer.toJson());
    const QJsonObject result{
        {QStringLiteral("article"), search.article()},
        {QStringLiteral("statusMessage"), optionalText(search.statusMessage())},
        {QStringLiteral("errorMessage"), optionalText(search.errorMessage())},
        {QStringLiteral("searchDurationDisplay"), optionalText(search.searchDurationDisplay())},
        {QStringLiteral("offers"), offers},
    };
    standardOutput() << QJsonDocument(result).toJson(QJsonDocument::Indented);
}

void printSummary(const SearchViewModel& search)
{
    QTextStream& out = standardOutput();
    if (search.statusMessage())
        out << *search.statusMessage() << '\n';
    if (search.errorMessage())
        out << *search.errorMessage() << '\n';
    if (search.searchDurationDisplay())
        out << *search.searchDurationDisplay() << '\n';
    for (const SupplierOffer& offer : search.offers()) {
        out << offer.supplierName << " | " << offer.brand << " | " << offer.article << " | " << offer.name << " | "
            << offer.price.toString() << ' ' << offer.currency << " | "
            << offer.deliveryDescription.value_or(QStringLiteral("—")) << '\n';
    }
}

} // namespace

int runSearchCommand(const QStringList& arguments)
{
    const SearchOptions options = parseOptions(arguments);
    SearchViewModel search(SupplierPreferences::shared(), SupplierWiring::realSuppliers());
    QObject::connect(&search, &SearchViewModel::searchFinished, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    search.setArticle(options.article);
    search.search();
    // An article that normalizes to nothing starts no search: there is nothing to wait for.
    if (!TextNormalization::trimmedUpper(options.article).isEmpty())
        QCoreApplication::exec();
    if (options.json)
        printJson(search);
    else
        printSummary(search);
    standardOutput().flush();
    return CliExit::ran;
}

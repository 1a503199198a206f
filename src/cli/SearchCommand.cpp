/*
 * Runs one article search from the command line, prints the outcome as text or JSON, and can put
 * found offers into the stored cart. The arguments become a SearchOptions, the article is checked,
 * and only then is a ContentView built and given the filters and sorting. The search runs in the
 * application's event loop until its finished signal ends the loop; the additions to the cart
 * follow, and printing comes last, reading offers, outcomes and rows from the same view. Once the
 * search has finished, a failed addition changes the exit status but does not hold back the
 * results.
 */
#include "cli/SearchCommand.h"

#include "assembly/SupplierWiring.h"
#include "cart/CartStore.h"
#include "cli/CartCommand.h"
#include "cli/CliCommand.h"
#include "cli/SettingsFileReport.h"
#include "model/TextNormalization.h"
#include "search/SearchViewModel.h"
#include "suppliers/SupplierPreferences.h"
#include "ui/ContentView.h"
#include "ui/OfferResults.h"
#include "ui/ResultFilters.h"
#include "ui/ResultsTable.h"
#include "ui/SearchField.h"
#include "ui/SupplierOutcomes.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const char* const searchUsage =
    "usage: korvala-cli search ARTICLE [--json] [--supplier NAME] [--all] [--max-risk N] "
    "[--no-risk-filter] [--sort COLUMN[:asc|:desc][,...]] [--add ID]...";

// The initial values are what a search without options uses: every kind of output option off, the
// risk filter on with a limit of 1 percent, and no sort rules, which leaves the view's sorting
// untouched.
struct SearchOptions {
    QString article;
    bool json = false;
    QString supplier = allSuppliersChoice;
    bool showAllOffers = false;
    double maxRisk = 1.0;
    bool hideHighRisk = true;
    QList<KVSortRule> sortRules;
    QStringList additions;
};

// Turns "price:desc,article" into two rules, price descending and article ascending, in the order
// typed. A direction that is left out means ascending.
QList<KVSortRule> parseSortRules(const QString& text)
{
    QList<KVSortRule> rules;
    for (const QString& item : text.split(u',')) {
        const QStringList parts = item.split(u':');
        // Splitting yields at least one part even for an empty item, so first() is valid here.
        // More than one colon, as in "price:asc:desc", is refused together with unknown columns.
        const auto column = sortColumnForIdentifier(parts.first());
        if (!column || parts.size() > 2)
            throw UsageError(QStringLiteral("unknown sort column: ") + item +
                             QStringLiteral(" (manufacturer, article, price, delivery, risk)"));
        bool ascending = true;
        if (parts.size() == 2) {
            if (parts[1] == QLatin1String("desc"))
                ascending = false;
            else if (parts[1] != QLatin1String("asc"))
                throw UsageError(QStringLiteral("unknown sort direction: ") + item +
                                 QStringLiteral(" (asc, desc)"));
        }
        // A repeated column cannot be let through, because runSearchCommand applies the rules by
        // toggling: "price,price" would toggle price twice, which is the way it asks for a
        // descending order.
        if (std::any_of(rules.cbegin(), rules.cend(),
                        [&](const KVSortRule& rule) { return rule.column == *column; }))
            throw UsageError(QStringLiteral("sort column given twice: ") + parts.first());
        rules.append(KVSortRule{*column, ascending});
    }
    return rules;
}

// Reads the arguments from left to right. When --supplier, --max-risk or --sort is repeated the
// last value replaces the earlier one, while each --add extends the list. The first word that is
// not an option is the article, and a second one is an error.
SearchOptions parseOptions(const QStringList& arguments)
{
    SearchOptions options;
    bool haveArticle = false;
    // The index is taken by reference and moved on to the value, so the loop does not meet that
    // value again as an option or as the article. The bounds test comes first because the option
    // may be the last word.
    const auto valueOf = [&arguments](qsizetype& i) {
        if (i + 1 >= arguments.size())
            throw UsageError(arguments[i] + QStringLiteral(" needs a value"));
        return arguments[++i];
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--json")) {
            options.json = true;
        } else if (argument == QLatin1String("--all")) {
            options.showAllOffers = true;
        } else if (argument == QLatin1String("--no-risk-filter")) {
            options.hideHighRisk = false;
        } else if (argument == QLatin1String("--supplier")) {
            options.supplier = valueOf(i);
            if (!ResultFilters::supplierChoices().contains(options.supplier))
                throw UsageError(QStringLiteral("unknown supplier filter: ") + options.supplier +
                                 QStringLiteral(" (") +
                                 ResultFilters::supplierChoices().join(QStringLiteral(", ")) + u')');
        } else if (argument == QLatin1String("--max-risk")) {
            const QString value = valueOf(i);
            const auto percent = TextNormalization::parseCDouble(value);
            if (!percent || *percent < 0)
                throw UsageError(QStringLiteral("--max-risk takes a percentage of 0 or more, got: ") + value);
            options.maxRisk = *percent;
        } else if (argument == QLatin1String("--add")) {
            options.additions.append(valueOf(i));
        } else if (argument == QLatin1String("--sort")) {
            options.sortRules = parseSortRules(valueOf(i));
        } else if (argument.startsWith(QLatin1String("--"))) {
            // This branch must stay behind the known options and ahead of the article: a mistyped
            // option is then reported instead of being searched for.
            throw UsageError(QStringLiteral("unknown option for search: ") + argument);
        } else if (!haveArticle) {
            options.article = argument;
            haveArticle = true;
        } else {
            throw UsageError(QStringLiteral("search takes one article, got another: ") + argument);
        }
    }
    // A separate flag tells a missing article from an empty one. An empty argument passes here and
    // is refused in runSearchCommand with a message of its own.
    if (!haveArticle)
        throw UsageError(QString::fromLatin1(searchUsage));
    return options;
}

QJsonValue optionalText(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// The "offers" array holds the search's offers in full, whatever the filters hide, and "snapshot"
// lists just the ids of the displayed rows in their order. A reader combines the two by id to
// rebuild the table. Missing messages appear as null, so the set of keys stays the same.
void printJson(const SearchViewModel& search, const ContentView& view)
{
    QJsonArray offers;
    for (const SupplierOffer& offer : search.offers())
        offers.append(offer.toJson());
    const OfferDisplaySnapshot& snapshot = view.results()->snapshot();
    QJsonArray displayed;
    for (const PartOffer& row : snapshot.displayed)
        displayed.append(row.id);
    // Each switched-on supplier's outcome as the screen lists it; its text is the full one, with the
    // failing layer's own words on a line under the Russian text.
    QJsonArray suppliers;
    const SupplierOutcomes& outcomes = *view.field()->outcomes();
    for (int row = 0; row < outcomes.rowCount(); ++row) {
        const QModelIndex outcome = outcomes.index(row);
        suppliers.append(QJsonObject{
            {QStringLiteral("supplier"), outcome.data(SupplierOutcomes::NameRole).toString()},
            {QStringLiteral("offerCount"), outcome.data(SupplierOutcomes::OfferCountRole).toInt()},
            {QStringLiteral("failed"), outcome.data(SupplierOutcomes::FailedRole).toBool()},
            {QStringLiteral("text"), outcome.data(SupplierOutcomes::TextRole).toString()},
        });
    }
    // What the screen showed before the final table, each time a supplier answered while others were
    // still asked.
    QJsonArray progress;
    for (const SearchViewModel::ProgressRecord& record : search.progressRecords())
        progress.append(QJsonObject{
            {QStringLiteral("seconds"), record.seconds},
            {QStringLiteral("offerCount"), qint64(record.offerCount)},
            {QStringLiteral("answered"), QJsonArray::fromStringList(record.answered)},
        });
    const QJsonObject result{
        {QStringLiteral("article"), search.article()},
        {QStringLiteral("statusMessage"), optionalText(search.statusMessage())},
        {QStringLiteral("errorMessage"), optionalText(search.errorMessage())},
        {QStringLiteral("searchDurationDisplay"), optionalText(search.searchDurationDisplay())},
        {QStringLiteral("suppliers"), suppliers},
        {QStringLiteral("offers"), offers},
        {QStringLiteral("progress"), progress},
        {QStringLiteral("snapshot"),
         QJsonObject{
             {QStringLiteral("total"), snapshot.total},
             {QStringLiteral("usefulHidden"), snapshot.usefulHidden},
             {QStringLiteral("riskHidden"), snapshot.riskHidden},
             {QStringLiteral("displayed"), displayed},
         }},
    };
    standardOutput() << QJsonDocument(result).toJson(QJsonDocument::Indented);
}

// The wide results table as text: left-aligned columns two spaces apart.
void printTable(const ContentView& view)
{
    QList<QStringList> lines;
    QStringList header;
    for (const QString& title : ResultsTable::wideTitles())
        header.append(view.filters()->sortHeaderTitle(title));
    lines.append(header);
    for (const PartOffer& row : view.results()->snapshot().displayed)
        lines.append(ResultsTable::wideCells(row));

    // There is one width per header title and the loops index it by cell number, so a row must not
    // have more cells than the header.
    QList<qsizetype> widths(header.size(), 0);
    // The const view keeps the range loop from detaching the shared Qt list, which would copy it
    // just to read it.
    for (const QStringList& cells : std::as_const(lines)) {
        for (qsizetype c = 0; c < cells.size(); ++c)
            widths[c] = std::max(widths[c], cells[c].size());
    }
    QTextStream& out = standardOutput();
    for (const QStringList& cells : std::as_const(lines)) {
        QString line;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (c > 0)
                line += QStringLiteral("  ");
            // Each cell is padded to the longest text of its column, header included: with a width
            // of 5, "ab" gets three spaces, and the two separating spaces come before the next
            // cell.
            line += cells[c].leftJustified(widths[c]);
        }
        out << line.trimmed() << '\n';
    }
}

// The messages are printed only when present. Counters can appear without a table: that happens
// when offers were found but the filters hide every row.
void printSummary(const SearchViewModel& search, const ContentView& view)
{
    QTextStream& out = standardOutput();
    if (search.statusMessage())
        out << *search.statusMessage() << '\n';
    if (search.errorMessage())
        out << *search.errorMessage() << '\n';
    if (search.searchDurationDisplay())
        out << *search.searchDurationDisplay() << '\n';
    // As on the main screen: counters once there are rows, the table while any row passes the filters.
    if (view.results()->offerCount() > 0)
        out << view.results()->countersText() << '\n';
    if (view.results()->hasFilteredRows())
        printTable(view);
}

} // namespace

int runSearchCommand(const QStringList& arguments)
{
    const SearchOptions options = parseOptions(arguments);
    // The normalized text serves the two checks below; the search itself is given the article as
    // it was typed.
    const QString normalized = TextNormalization::trimmedUpper(options.article);
    if (normalized.isEmpty())
        throw UsageError(QStringLiteral("the article is empty: there is nothing to search"));
    // Refused before anything is set up or logged, with the text the app shows.
    if (const std::optional<QString> refusal = TextNormalization::articleRefusal(normalized))
        throw UsageError(*refusal);

    ContentView view(SupplierPreferences::shared(), SupplierWiring::realSuppliers());
    if (reportUnreadableSettings(SupplierPreferences::shared()))
        return CliExit::failed;
    SearchViewModel& search = *view.search();
    view.filters()->setSelectedSupplier(options.supplier);
    view.filters()->setShowAllOffers(options.showAllOffers);
    view.filters()->setMaxRisk(options.maxRisk);
    view.filters()->setHideHighRisk(options.hideHighRisk);
    // This relies on a first toggle sorting a column ascending and a second one turning it to
    // descending, so "article" is toggled once and "price:desc" twice. The rules go in as typed,
    // which keeps their order.
    for (const KVSortRule& rule : options.sortRules) {
        view.filters()->toggleSortRule(rule.column);
        if (!rule.ascending)
            view.filters()->toggleSortRule(rule.column);
    }
    // The screen resets to the useful rows on every result; here the command line decides. Connected
    // after the screen's own reaction, so it comes last.
    QObject::connect(&search, &SearchViewModel::offersChanged, &view,
                     [&view, &options] { view.filters()->setShowAllOffers(options.showAllOffers); });
    // The queued connection matters when the search finishes before exec() has started the loop. A
    // direct quit would have no effect then and the loop would run on; a queued one waits and is
    // delivered once the loop runs.
    QObject::connect(&search, &SearchViewModel::searchFinished, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    search.setArticle(options.article);
    // Without a started search there would be no finished signal to end the loop below, so the
    // command must leave here.
    if (!search.search()) {
        std::fprintf(stderr, "korvala-cli: the search did not start\n");
        return CliExit::failed;
    }
    QCoreApplication::exec();
    // A search still loading means that something other than its finished signal ended the loop.
    // The results may be partial, so they are neither printed nor added to the cart.
    if (search.isLoading()) {
        std::fprintf(stderr, "korvala-cli: the search was interrupted\n");
        return CliExit::failed;
    }
    // As the table's cart button, after the results are in; an id already in the cart stays there. The
    // offers found go into the stored cart as one change, so that a long list is written once, not once
    // per id.
    int status = CliExit::ran;
    // The cart is loaded only when there is something to add, so a plain search neither reads it
    // nor warns about its state.
    if (!options.additions.isEmpty()) {
        view.ensureCartLoaded();
        CartStore& cart = *view.cart();
        reportStorageWarning(cart);
        QHash<QString, SupplierOffer> firstOffers;
        for (const SupplierOffer& offer : search.offers()) {
            if (!firstOffers.contains(offer.id())) // the first offer with an id, as the table's button
                firstOffers.insert(offer.id(), offer);
        }
        QList<SupplierOffer> found;
        QStringList unknown;
        // An id already in the cart is skipped before the offers are consulted, so it counts as
        // success even if this search did not find it. The others are sorted into offers to store
        // and ids to complain about.
        for (const QString& id : options.additions) {
            if (cart.contains(id))
                continue;
            const auto offer = firstOffers.constFind(id);
            if (offer == firstOffers.cend())
                unknown.append(id);
            else
                found.append(*offer);
        }
        // The unknown ids are judged after this call and not in the loop above, because the cart
        // may by then hold items it did not have before.
        const bool stored = cart.addOffers(found);
        for (const QString& id : std::as_const(unknown)) {
            if (cart.contains(id))
                continue; // another process put it into the stored cart meanwhile
            std::fprintf(stderr, "korvala-cli: not among this search's offers: %s\n", qPrintable(id));
            // The loop goes on after a failure, so every id that is still missing gets its own
            // line on standard error.
            status = CliExit::failed;
        }
        if (!stored)
            status = reportSaveError(cart);
    }
    // Complaints about the additions went to standard error, so the JSON document on standard
    // output stays parseable even when the status is a failure.
    if (options.json)
        printJson(search, view);
    else
        printSummary(search, view);
    standardOutput().flush();
    return status;
}

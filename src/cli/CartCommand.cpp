/*
 * Prints the stored cart, changes or removes one of its items, or checks its freshness, one action
 * per call. runCartCommand builds a ContentView, loads the cart through it, reports a damaged
 * store, and only then looks at the words, so a wrong command line is refused after the loading.
 * The format flags are taken out first; what remains picks the action by its first word and the
 * exact number of words. A change that could not be stored ends in reportSaveError, a misuse
 * leaves as a UsageError.
 */
#include "cli/CartCommand.h"

#include "assembly/SupplierWiring.h"
#include "cart/CartFreshnessCheck.h"
#include "cart/CartOrder.h"
#include "cart/FreshnessBadge.h"
#include "cli/CliCommand.h"
#include "cli/CliRun.h"
#include "cli/SettingsFileReport.h"
#include "model/PartOffer.h"
#include "suppliers/SupplierPreferences.h"
#include "ui/ContentView.h"
#include "ui/ResultsTable.h"
#include "ui/cart/CartItemsModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The flag withStatus affects the plain lines only: with it an item that has a freshness status
// gets the full status above its badge, without it just the badge. In JSON both keys are present
// for every item, null when the cart has no status for it.
void printItems(const CartStore& cart, bool json, bool withStatus)
{
    const QList<SupplierOffer> items = cart.cartItems();
    if (json) {
        QJsonArray array;
        for (const SupplierOffer& offer : items) {
            const PartOffer row = PartOffer::fromSupplierOffer(offer);
            const std::optional<QString> status = cart.freshness(offer.id());
            array.append(QJsonObject{
                {QStringLiteral("id"), offer.id()},
                {QStringLiteral("manufacturer"), row.manufacturer},
                {QStringLiteral("article"), row.article},
                {QStringLiteral("price"), offer.price.toDouble()},
                {QStringLiteral("currency"), offer.currency},
                {QStringLiteral("quantity"), cart.quantity(offer.id())},
                {QStringLiteral("status"), status ? QJsonValue(*status) : QJsonValue(QJsonValue::Null)},
                {QStringLiteral("badge"),
                 status ? QJsonValue(freshnessBadge(*status).text) : QJsonValue(QJsonValue::Null)},
            });
        }
        // An empty cart still gives a document here, with an empty "items" array, so a program
        // reading the output need not handle the sentence that the plain form prints.
        standardOutput()
            << QJsonDocument(QJsonObject{{QStringLiteral("items"), array}}).toJson(QJsonDocument::Indented);
        return;
    }
    QTextStream& out = standardOutput();
    if (items.isEmpty()) {
        out << "Корзина пока пуста.\n";
        return;
    }
    for (const SupplierOffer& offer : items) {
        const PartOffer row = PartOffer::fromSupplierOffer(offer);
        const int quantity = cart.quantity(offer.id());
        out << offer.id() << '\n';
        out << "  " << row.manufacturer << " · " << row.article << '\n';
        out << "  " << ResultsTable::formatPrice(row.price) << " · " << row.supplier << '\n';
        out << "  Количество: " << quantity << '\n';
        out << "  " << CartItemsModel::sumText(offer, quantity) << '\n';
        if (const std::optional<QString> status = cart.freshness(offer.id())) {
            if (withStatus)
                out << "  " << *status << '\n';
            out << "  " << freshnessBadge(*status).text << '\n';
        }
    }
}

const char* const cartUsage = "usage: korvala-cli cart [--json | --text] | cart quantity ID N | cart remove ID | "
                          "cart check [--json | --text]";

// The form lines is what applies when neither flag is given, and the one form that quantity and
// remove accept.
enum class Form { lines, json, text };

void printCart(const CartStore& cart, Form form, bool withStatus)
{
    if (form == Form::text) {
        // The very text the cart panel shares.
        standardOutput() << CartOrder::of(cart).text();
        return;
    }
    printItems(cart, form == Form::json, withStatus);
}

// The view is held by pointer across the suspension, so it must outlive the task. It does:
// runCartCommand owns it and stays inside runToCompletion until the task has ended.
QCoro::Task<int> check(ContentView* view, Form form)
{
    CartStore& cart = *view->cart();
    if (cart.isEmpty()) {
        printCart(cart, form, true);
        co_return CliExit::ran;
    }
    // No task comes back when no check was started; the cart is then printed with the statuses it
    // already has. The statuses found do not influence the exit status.
    std::optional<QCoro::Task<>> running =
        CartFreshnessCheck::startCartCheck(cart, SupplierWiring::realFreshnessCalls());
    if (running)
        co_await *running;
    printCart(cart, form, true);
    co_return CliExit::ran;
}

} // namespace

std::optional<int> clampedQuantityArgument(const QString& text)
{
    // Any whole number, however large or however written (5000000000, 1e3), is a quantity: it is
    // clamped to 1…999 as the stepper clamps it.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Infinity needs the isfinite test: it equals its own truncation, so it would pass as a whole
    // number and be clamped to the maximum. 2.5 truncates to 2, differs, and gives nothing.
    if (!ok || !std::isfinite(value) || std::trunc(value) != value)
        return std::nullopt;
    // The clamp comes before the conversion because 5000000000 does not fit an int and converting
    // it would be undefined. It becomes 999, while 0 and -3 become 1.
    return int(std::clamp(value, double(CartStore::minimumQuantity), double(CartStore::maximumQuantity)));
}

void reportStorageWarning(const CartStore& cart)
{
    if (!cart.storageWarning().isEmpty())
        std::fprintf(stderr, "korvala-cli: %s\n", cart.storageWarning().toLocal8Bit().constData());
}

// Call it straight after the change that was refused. It returns the failed status so that a
// caller can report and leave in one statement.
int reportSaveError(const CartStore& cart)
{
    std::fprintf(stderr, "korvala-cli: %s\n", cart.saveError().toLocal8Bit().constData());
    return CliExit::failed;
}

int runCartCommand(const QStringList& arguments)
{
    ContentView view(SupplierPreferences::shared(), SupplierWiring::realSuppliers());
    if (reportUnreadableSettings(SupplierPreferences::shared()))
        return CliExit::failed;
    view.ensureCartLoaded();
    CartStore& cart = *view.cart();
    reportStorageWarning(cart);
    const bool json = arguments.contains(QStringLiteral("--json"));
    const bool text = arguments.contains(QStringLiteral("--text"));
    if (json && text)
        throw UsageError(QString::fromLatin1(cartUsage));
    const Form form = json ? Form::json : text ? Form::text : Form::lines;
    QStringList words = arguments;
    // With the flags removed wherever they stood, "--json check" and "check --json" leave the same
    // single word, and a repeated flag does no harm.
    words.removeAll(QStringLiteral("--json"));
    words.removeAll(QStringLiteral("--text"));

    if (words.isEmpty()) {
        printCart(cart, form, false);
        standardOutput().flush();
        return CliExit::ran;
    }
    const QString& action = words[0];
    // This has to precede the test of the form below, since check accepts the flags and the two
    // actions after it do not.
    if (action == QLatin1String("check") && words.size() == 1)
        return runToCompletion(check(&view, form));
    if (form != Form::lines)
        throw UsageError(QString::fromLatin1(cartUsage));
    if (action == QLatin1String("quantity") && words.size() == 3) {
        // The number is examined before the id, so a malformed quantity is a usage error even for
        // an item that is not in the cart.
        const std::optional<int> quantity = clampedQuantityArgument(words[2]);
        if (!quantity)
            throw UsageError(QStringLiteral("not a quantity: ") + words[2]);
        if (!cart.contains(words[1])) {
            standardOutput() << "Нет в корзине: " << words[1] << '\n';
            standardOutput().flush();
            return CliExit::failed;
        }
        if (!cart.setCartQuantity(words[1], *quantity))
            return reportSaveError(cart);
        // The quantity is read back from the cart instead of echoing the argument, so someone who
        // typed 5000 sees the 999 that was kept.
        standardOutput() << "Количество: " << cart.quantity(words[1]) << '\n';
        standardOutput().flush();
        return CliExit::ran;
    }
    if (action == QLatin1String("remove") && words.size() == 2) {
        if (!cart.contains(words[1])) {
            standardOutput() << "Нет в корзине: " << words[1] << '\n';
            standardOutput().flush();
            return CliExit::failed;
        }
        // The contains test above is what makes a toggle usable for removal: at this point the id
        // is known to be in the cart.
        if (!view.toggleCart(words[1]))
            return reportSaveError(cart);
        standardOutput() << "Убрано из корзины: " << words[1] << '\n';
        standardOutput().flush();
        return CliExit::ran;
    }
    // Reached by an unknown action and also by a known one with the wrong number of words, such as
    // "quantity ID" without N.
    throw UsageError(QString::fromLatin1(cartUsage));
}

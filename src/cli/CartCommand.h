#pragma once

#include <QStringList>
#include <optional>

// korvala-cli cart [--json | --text] | cart quantity ID N | cart remove ID | cart check [--json | --text]:
// the saved cart as the cart panel shows it after the app starts (or as the order list it shares), its
// buttons, and the freshness check.
int runCartCommand(const QStringList& arguments);

class CartStore;

// A quantity typed on the command line, clamped to 1…999; nothing when it is not a whole number.
[[nodiscard]] std::optional<int> clampedQuantityArgument(const QString& text);
// Says on standard error that the stored cart was partly unreadable and where its copy is, if it was.
void reportStorageWarning(const CartStore& cart);
// Says on standard error why the cart's last change was not stored; the exit status for that.
int reportSaveError(const CartStore& cart);

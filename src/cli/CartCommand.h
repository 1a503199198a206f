#pragma once

#include <QStringList>

// korvala-cli cart [--json] | cart quantity ID N | cart remove ID | cart check [--json]: the saved cart
// as the cart panel shows it after the app starts, its buttons, and the freshness check.
int runCartCommand(const QStringList& arguments);

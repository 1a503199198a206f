#pragma once

#include <QStringList>

// korvala-cli credentials set ACCOUNT | status: writes one credential (value read from standard input,
// never from the command line, where the process list and shell history would show it) and reports which
// accounts hold a value, never the values themselves.
int runCredentialsCommand(const QStringList& arguments);

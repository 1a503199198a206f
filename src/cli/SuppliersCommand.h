#pragma once

#include <QStringList>

// korvala-cli suppliers [--enable NAME] [--disable NAME]...: shows and writes the supplier switches.
int runSuppliersCommand(const QStringList& arguments);

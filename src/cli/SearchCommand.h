#pragma once

#include <QStringList>

// korvala-cli search ARTICLE [--json]: runs one search as the app does and prints what it published.
int runSearchCommand(const QStringList& arguments);

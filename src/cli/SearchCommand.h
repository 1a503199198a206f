#pragma once

#include <QStringList>

// korvala-cli search ARTICLE [options]: runs one search as the app does and prints what it published and
// what the main screen would show of it.
int runSearchCommand(const QStringList& arguments);

#include "suppliers/autoliga/AutoligaLogging.h"

// Info and above: the diagnostic lines are written at info level and must reach the log by default.
Q_LOGGING_CATEGORY(lcAutoliga, "korvala.autoliga", QtInfoMsg)

#pragma once

#include <QLoggingCategory>

// The system-log category of the Autoliga portal's diagnostic lines (KV_PORTAL_…).
Q_DECLARE_LOGGING_CATEGORY(lcAutoliga)

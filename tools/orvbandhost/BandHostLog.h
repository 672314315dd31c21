#pragma once

#include <QLoggingCategory>

// What the browser reports about its bands and pages.
Q_DECLARE_LOGGING_CATEGORY(lcBandHost)

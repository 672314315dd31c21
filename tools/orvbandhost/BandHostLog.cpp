/*
 * Defines the band host's logging category, named orv.bandhost.
 */
#include "BandHostLog.h"

Q_LOGGING_CATEGORY(lcBandHost, "orv.bandhost")

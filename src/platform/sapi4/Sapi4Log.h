/*
 * Declares the lcSapi4 Qt logging category for the orv::sapi4 code.
 */
#pragma once

#include <QLoggingCategory>

namespace orv::sapi4 {

Q_DECLARE_LOGGING_CATEGORY(lcSapi4)

} // namespace orv::sapi4

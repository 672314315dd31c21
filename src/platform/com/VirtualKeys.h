#pragma once

#include "ComTypes.h"

// The keys a browser and its bands name in keyboard messages, against Qt's keys: one table
// read both ways, so a key handed to a band and the key it dispatches back stay the same.
namespace orv::com {

// The virtual-key code of a Qt key (Qt::Key); 0 for a key without one.
[[nodiscard]] WPARAM VirtualKeyFromQtKey(int qtKey);
// The Qt key (Qt::Key) of a virtual-key code; 0 (Qt::Key_unknown is not used) for none.
[[nodiscard]] int QtKeyFromVirtualKey(WPARAM virtualKey);

} // namespace orv::com

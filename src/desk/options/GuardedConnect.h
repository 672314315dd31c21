#pragma once

#include "VxLog.h"

#include <QObject>

// Connects Signal of Sender to the handler Handler of Receiver, a handler taking no arguments.
// An exception the handler raises is logged and goes no further, so none crosses the event loop.
template<typename S, typename Signal, typename R>
void GuardedConnect(S *Sender, Signal Sig, R *Receiver, void (R::*Handler)())
{
    QObject::connect(Sender, Sig, Receiver, [Receiver, Handler] {
        try {
            (Receiver->*Handler)();
        } catch (...) {
            LogCurrentException(Receiver);
        }
    });
}

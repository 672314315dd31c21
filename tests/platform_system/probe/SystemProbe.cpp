#include "LinuxSystem.h"

#include <QtGlobal>

// A library of its own, loaded by the test, asks which module it is.
extern "C" Q_DECL_EXPORT void orvProbeModulePath(QString *path)
{
    *path = orv::system::LinuxSystem().modulePath();
}

#pragma once

#include "ComTypes.h"

#include <QList>
#include <QString>

// A toolbar band as the registry lists it: its class and the library that serves it.
struct TRegisteredBand
{
    orv::com::CLSID clsid;
    QString library;
};

// Every band entered in the browser's list of toolbars whose class names a library. Entries
// that are not class identifiers, or whose class has no library, are logged and left out.
[[nodiscard]] QList<TRegisteredBand> ReadRegisteredBands();

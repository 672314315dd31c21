/*
 * Fixed answers: XP or later is true, Vista or later false.
 */
#include "VxSystem.h"

bool IsWinXPOrLater()
{
    return true;
}

bool IsVistaOrLater()
{
    return false;
}

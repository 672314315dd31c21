/*
 * Holds one process-wide dialog hook; setEngineDialogHook replaces it and engineDialogHook returns
 * that same object.
 */
#include "Sapi4DialogHook.h"

namespace orv::sapi4 {

namespace {
EngineDialogHook &hookSlot()
{
    static EngineDialogHook hook;
    return hook;
}
} // namespace

void setEngineDialogHook(EngineDialogHook hook)
{
    hookSlot() = std::move(hook);
}

const EngineDialogHook &engineDialogHook()
{
    return hookSlot();
}

} // namespace orv::sapi4

/*
 * Backend with no grabs: every registration fails with the stored reason written to error, which
 * must not be null, and unregistering has nothing to undo.
 */
#include "UnavailableGlobalHotkeys.h"

namespace orv::hotkeys {

UnavailableGlobalHotkeys::UnavailableGlobalHotkeys(const QString &reason, QObject *parent)
    : GlobalHotkeys(parent)
    , m_reason(reason)
{ }

bool UnavailableGlobalHotkeys::registerHotkey(int, QKeyCombination, QString *error)
{
    *error = m_reason;
    return false;
}

void UnavailableGlobalHotkeys::unregisterHotkey(int) { }

} // namespace orv::hotkeys

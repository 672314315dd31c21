#include "EngineSandbox.h"

#include "BandHostLog.h"
#include "ProcessUser.h"

#include <QtGlobal>

// Sets the variable only for root and only when it is unset, so a value the user already gave is
// kept.
void TurnEngineSandboxOffForRoot()
{
    if (!orv::system::RunsAsRoot() || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qCInfo(lcBandHost) << "running as root: the web engine's sandbox is switched off";
}

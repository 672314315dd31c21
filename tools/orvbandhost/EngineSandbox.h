#pragma once

// The web engine refuses to start as root while its sandbox is on. Call before the first
// page is made (before the application object in a program): as root it turns the sandbox
// off and logs it; for anyone else it leaves it on.
void TurnEngineSandboxOffForRoot();

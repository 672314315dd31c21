#pragma once

namespace orv::system {

// Whether the process runs with the super-user's rights, where some programs (the web
// engine's sandbox) refuse to start as they are.
[[nodiscard]] bool RunsAsRoot();

} // namespace orv::system

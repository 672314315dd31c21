#pragma once

#include "ComTypes.h"

#include <QString>
#include <QVariant>

class QWebEnginePage;

// The page's scripts run in another process and answer later; the band asks and expects the
// answer at once. So the asker waits for it with a local event loop, bounded, because a page
// busy in an endless script never answers.
inline constexpr int PageScriptTimeoutMs = 5000;

// Runs `script` in the page's own world and gives its value: S_OK. E_FAIL, with a log line, when
// the page is gone or has not answered within `timeoutMs`; E_ABORT when the program ends the
// wait because it is closing.
[[nodiscard]] orv::com::HRESULT RunPageScript(QWebEnginePage *page, const QString &script,
                                              QVariant *result,
                                              int timeoutMs = PageScriptTimeoutMs);

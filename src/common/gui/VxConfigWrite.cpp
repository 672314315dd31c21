/*
 * Retries the write for as long as the user picks Retry.
 */
#include "VxConfigWrite.h"

#include "VxApp.h"
#include "VxMsgBox.h"

#include <QCoreApplication>

bool WriteAppConfig()
{
    // A null AppConfig ends the loop at once, which gives true.
    while (AppConfig && !AppConfig->UpdateFile()) {
        const QString text
            = QCoreApplication::translate(
                  "VxConfigWrite",
                  "Your settings could not be saved.\n\n%1\n\nRetry to try again, or Cancel to "
                  "leave this session's changes unsaved.")
                  .arg(AppConfig->WriteError());
        // Closing the box counts as Cancel, since only IDRETRY loops.
        if (MsgBox(text, MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY)
            return false;
    }
    return true;
}

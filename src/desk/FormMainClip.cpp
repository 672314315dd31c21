#include "ClipboardWatcher.h"
#include "FormMain.h"
#include "VxConfig.h"
#include "VxImageList.h"
#include "VxLog.h"
#include "VxTray.h"

#include <QAction>

using namespace Qt::StringLiterals;

void TfrmMain::cmMainClipboardChange()
{
    if (m_destroyed || !m_clipWatcher)
        return;
    try {
        m_clipWatcher->ClipboardChange();
    } catch (...) {
        LogCurrentException(this);
    }
}

void TfrmMain::actToolWatchClipboardExecute()
{
    const bool watching = actToolWatchClipboard->isChecked();
    SetOptChk(u"chkWatchClipboard"_s, watching);
    // Images 4 and 5 of the tab images' list: the tray's picture without and with watching.
    const int image = watching ? 5 : 4;
    if (AppTray && imgsMisc->Count() > image)
        AppTray->SetIcon(imgsMisc->Icon(image));
}

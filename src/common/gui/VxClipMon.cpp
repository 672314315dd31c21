#include "VxClipMon.h"

#include <QClipboard>
#include <QGuiApplication>

TClipboardMonitor::TClipboardMonitor(QObject *AOwner)
    : QObject(AOwner)
{ }

TClipboardMonitor::~TClipboardMonitor()
{
    SetActive(false);
}

void TClipboardMonitor::SetActive(bool Value)
{
    if (Value == m_active)
        return;
    m_active = Value;
    if (Value)
        m_connection = connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
                               &TClipboardMonitor::ClipboardChanged);
    else
        disconnect(m_connection);
}

void TClipboardMonitor::ClipboardChanged()
{
    // Decided when the change happens, so a change seen while switched off is never raised
    // later; the handler itself runs from the event loop.
    if (m_active && m_enabled)
        QMetaObject::invokeMethod(this, &TClipboardMonitor::RaiseChange, Qt::QueuedConnection);
}

void TClipboardMonitor::RaiseChange()
{
    if (m_active && m_enabled)
        Q_EMIT OnClipboardChange();
}

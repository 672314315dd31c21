/*
 * Runs ConvertDocument on a worker QThread that shares the cancel flag and the result field with
 * this object. The thread's finished signal brings control back to threadFinished in this object's
 * thread, which joins the thread, clears it so Start works again, and emits the result.
 */
#include "DocumentConversion.h"

#include "VxLog.h"

#include <QThread>

using namespace Qt::StringLiterals;

TDocumentConversion::TDocumentConversion(QObject *parent)
    : QObject(parent)
{ }

TDocumentConversion::~TDocumentConversion()
{
    if (m_thread) {
        Cancel();
        m_thread->wait();
    }
}

bool TDocumentConversion::Start(const QString &SourceFile, const QString &TxtFile)
{
    if (m_thread)
        return false;
    m_cancel = false;
    m_result = {};
    // The thread writes m_result only; it is read after the thread ended.
    m_thread.reset(QThread::create([this, SourceFile, TxtFile] {
        try {
            m_result = ConvertDocument(SourceFile, TxtFile, &m_cancel);
        } catch (...) {
            LogCurrentException(nullptr);
            m_result = { u"Can not convert "_s + SourceFile };
        }
    }));
    connect(m_thread.get(), &QThread::finished, this, &TDocumentConversion::threadFinished);
    m_thread->start();
    return true;
}

void TDocumentConversion::Cancel()
{
    m_cancel = true;
}

void TDocumentConversion::threadFinished()
{
    m_thread->wait();
    m_thread.reset();
    // The result is copied before the signal, so a slot that starts the next conversion and clears
    // m_result does not change the result it was handed.
    const TConvertResult result = m_result;
    Q_EMIT finished(result);
}

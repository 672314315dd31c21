/*
 * Implements the two "SAPI 4" notification sinks by relaying the engine's callbacks to the owning
 * TVxSpeechSapi4. Each relayed callback drops the timestamp and phoneme arguments and checks the
 * owner pointer first, so a detached sink does nothing. Every callback returns S_OK, whether or
 * not it was relayed.
 */
#include "TTSSinks.h"

#include "VxSpeechSapi4.h"

using namespace orv::sapi4;

TTSNotifySink::TTSNotifySink(TVxSpeechSapi4 *AOwner)
    : FOwner(AOwner)
{ }

HRESULT TTSNotifySink::AttribChanged(quint32 dwAttribute)
{
    if (FOwner)
        FOwner->AttribChanged(dwAttribute);
    return S_OK;
}

HRESULT TTSNotifySink::AudioStart(QWORD)
{
    if (FOwner)
        FOwner->AudioStart();
    return S_OK;
}

HRESULT TTSNotifySink::AudioStop(QWORD)
{
    if (FOwner)
        FOwner->AudioStop();
    return S_OK;
}

HRESULT TTSNotifySink::Visual(QWORD, char16_t, char, quint32 dwHints, const TTSMOUTH *pTTSMouth)
{
    if (FOwner)
        FOwner->Visual(dwHints, pTTSMouth);
    return S_OK;
}

HRESULT TTSNotifySink::Error(const std::shared_ptr<ITTSErrorW> &error)
{
    if (FOwner)
        FOwner->Error(error, false);
    return S_OK;
}

// Warnings reach the same owner method as errors, told apart by the true flag.
HRESULT TTSNotifySink::Warning(const std::shared_ptr<ITTSErrorW> &warning)
{
    if (FOwner)
        FOwner->Error(warning, true);
    return S_OK;
}

// Future mouth shapes are acknowledged and dropped; only Visual reaches the owner.
HRESULT TTSNotifySink::VisualFuture(quint32, QWORD, char16_t, char, quint32, const TTSMOUTH *)
{
    return S_OK;
}

TTSBufNotifySink::TTSBufNotifySink(TVxSpeechSapi4 *AOwner)
    : FOwner(AOwner)
{ }

// Text start, text end and bookmark notifications are acknowledged without effect; of this sink's
// callbacks only WordPosition reaches the owner.
HRESULT TTSBufNotifySink::TextDataDone(QWORD, quint32)
{
    return S_OK;
}

HRESULT TTSBufNotifySink::TextDataStarted(QWORD)
{
    return S_OK;
}

HRESULT TTSBufNotifySink::BookMark(QWORD, quint32)
{
    return S_OK;
}

HRESULT TTSBufNotifySink::WordPosition(QWORD, quint32 dwByteOffset)
{
    if (FOwner)
        FOwner->WordPosition(dwByteOffset);
    return S_OK;
}

/*
 * Shared base of both engine families: a failed request reports its stop, then its error, and
 * speaking run by run fails unless a family overrides it.
 */
#include "VxSpeechFamily.h"

#include "SpeechTexts.h"

TVxSpeechFamily::TVxSpeechFamily(TVxSpeechObserver &Observer, const TSpeechSettings &Settings)
    : m_observer(Observer)
    , m_settings(Settings)
{ }

void TVxSpeechFamily::FailRequest(qint32 Code, const QString &Message)
{
    m_observer.DoStop();
    m_observer.DoError(Code, Message);
}

void TVxSpeechFamily::SpeakRuns(std::shared_ptr<orv::system::SpokenRuns>)
{
    FailRequest(E_FAIL_CODE, SynthesizeErrorText());
}

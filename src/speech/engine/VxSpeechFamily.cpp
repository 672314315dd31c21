#include "VxSpeechFamily.h"

TVxSpeechFamily::TVxSpeechFamily(TVxSpeechObserver &Observer, const TSpeechSettings &Settings)
    : m_observer(Observer)
    , m_settings(Settings)
{ }

void TVxSpeechFamily::FailRequest(qint32 Code, const QString &Message)
{
    m_observer.DoStop();
    m_observer.DoError(Code, Message);
}

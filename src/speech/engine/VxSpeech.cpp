#include "VxSpeech.h"

#include "AudioDevice.h"
#include "NotifyGuard.h"
#include "SpFileStream.h"
#include "SpVoice.h"
#include "SpeechRegistry.h"
#include "SpeechTexts.h"
#include "VxLog.h"
#include "VxSpeechSapi4.h"

using namespace Qt::StringLiterals;
using namespace orv::sapi5;

TVxSpeech *msMain = nullptr;

namespace {

// Result code of a failed request without a code of the engine's own.
constexpr qint32 E_FAIL_CODE = qint32(0x80004005u);

} // namespace

TVxSpeech::TVxSpeech(QObject *AOwner, TSoundCardFactory SoundCard)
    : QObject(AOwner)
    , m_sapi4(std::make_unique<TVxSpeechSapi4>(*this, SoundCard))
{
    // The voice object writes the tokens of the installed voices, so the repair sees this
    // run's tokens.
    m_voice5 = std::make_unique<SpVoice>(nullptr, SoundCard ? SoundCard() : nullptr);
    FixRegistry5();

    if (!m_sapi4->EnumSAPI4Engines(m_engines))
        WriteLog(u"Init or enumerate SAPI4 speech engines failed!"_s);
    m_engineCount4 = int(m_engines.size());

    if (m_voice5->isAvailable()) {
        EnumSAPI5Engines();
        connect(m_voice5.get(), &SpVoice::StartStream, this, &TVxSpeech::DoSAPI5StartStream);
        connect(m_voice5.get(), &SpVoice::EndStream, this, &TVxSpeech::DoSAPI5EndStream);
        connect(m_voice5.get(), &SpVoice::Word, this, &TVxSpeech::DoSAPI5Word);
        connect(m_voice5.get(), &SpVoice::StreamError, this, &TVxSpeech::DoSAPI5StreamError);
    } else {
        WriteLogFmt(u"SAPI5 voices unavailable: %s"_s, m_voice5->errorString());
    }
    LogEngines();
}

TVxSpeech::~TVxSpeech()
{
    // Both layers stop and join their workers here, before any field they report into goes.
    m_voice5.reset();
    m_sapi4.reset();
}

void TVxSpeech::prepareEngines()
{
    SpVoice::prepare();
}

void TVxSpeech::EnumSAPI5Engines()
{
    const SpObjectTokens tokens = m_voice5->GetVoices(QString(), QString());
    WriteLog(u"SAPI5 Speech Engines:"_s);
    WriteLog(u"====================="_s);
    for (const SpObjectToken &token : tokens) {
        TEngineInfo info;
        info.ID = MakeUniqueEngineID(m_engines, token.GetStringValue(u"CLSID"_s));
        info.Name = token.GetDescription(0);
        if (info.Name.trimmed().isEmpty())
            info.Name = token.GetAttribute(u"Name"_s);
        info.Vendor = token.GetAttribute(u"Vendor"_s);
        info.Gender = token.GetAttribute(u"Gender"_s);
        m_engines.append(info);
        m_tokens5.push_back(token);
        WriteLogFmt(u"ID=%s, Name=%s, Vendor=%s, Gender=%s"_s, info.ID, info.Name, info.Vendor,
                    info.Gender);
    }
    WriteLog(QString());
}

void TVxSpeech::LogEngines() const
{
    WriteLog(u"All Speech Engines:"_s);
    WriteLog(u"==================="_s);
    for (const TEngineInfo &info : m_engines)
        WriteLogFmt(u"ID=%s, Name=%s, Vendor=%s, Gender=%s"_s, info.ID, info.Name, info.Vendor,
                    info.Gender);
    WriteLog(QString());
}

TSAPIVersion TVxSpeech::GetSAPIVersion(int EngineIndex) const
{
    if (EngineIndex < 0 || EngineIndex > EngineCount() - 1)
        return sapiError;
    return EngineIndex < m_engineCount4 ? sapi4 : sapi5;
}

bool TVxSpeech::SelectEngine(int EngineIndex)
{
    const TSAPIVersion version = GetSAPIVersion(EngineIndex);
    if (version == sapiError)
        return false;
    m_vocIdx = EngineIndex;
    QString error;
    const bool selected = version == sapi4 ? m_sapi4->Select(EngineIndex, m_output, &error)
                                           : SelectSAPI5(EngineIndex - m_engineCount4);
    if (selected)
        return true;
    m_vocIdx = -1;
    if (error.isEmpty())
        error = m_voice5->errorString();
    RaiseError(E_FAIL_CODE,
               u"Can not select the voice \"%1\". %2"_s.arg(m_engines[EngineIndex].Name, error));
    return false;
}

bool TVxSpeech::SelectSAPI5(int TokenIndex)
{
    if (TokenIndex < 0 || TokenIndex >= int(m_tokens5.size())
        || !m_voice5->setVoice(m_tokens5[size_t(TokenIndex)]))
        return false;
    SetSAPI5Limits();
    return true;
}

void TVxSpeech::SetSAPI5Limits()
{
    m_maxPitch = m_minPitch = m_defPitch = 0;
    m_maxRealTime = m_minRealTime = 0;
    m_minSpeed = -10;
    m_maxSpeed = 10;
    m_defSpeed = 0;
    m_minVolume = 0;
    m_maxVolume = 100;
}

void TVxSpeech::SetText(const QStringList &Lines)
{
    m_text = Lines;
    if (m_text.isEmpty())
        m_text = QStringList { u" "_s };
    for (QString &line : m_text)
        line = line.toLower();
}

void TVxSpeech::Speak()
{
    QString text;
    for (const QString &line : std::as_const(m_text))
        text += line + u"\r\n"_s;
    Speak(text);
}

void TVxSpeech::Speak(const QString &strText)
{
    m_paused = false;
    // A new speech has reached no word yet; the last one's position is not its own.
    m_pos = 0;
    switch (CurEngineVer()) {
    case sapi4:
        // A request replaces whatever speaks, also when that is the other family's voice.
        AbandonSAPI5();
        m_sapi4->Speak(strText);
        break;
    case sapi5:
        m_sapi4->Abandon();
        if (m_output == soFile)
            SpeakSAPI5File(strText);
        else
            SpeakSAPI5(strText);
        break;
    case sapiError:
        break;
    }
}

void TVxSpeech::AbandonSAPI5()
{
    if (m_stream5 == 0)
        return;
    m_stream5 = 0;
    (void)m_voice5->Speak(QString(), SVSFPurgeBeforeSpeak);
}

int TVxSpeech::SpeakSAPI5Stream(const QString &strText)
{
    const int flags
        = (m_sapi5TagsEnabled ? SVSFIsXML : SVSFIsNotXML) + SVSFlagsAsync + SVSFPurgeBeforeSpeak;
    const int stream = m_voice5->Speak(strText, flags);
    if (stream > 0 || flags == SVSFIsNotXML + SVSFlagsAsync + SVSFPurgeBeforeSpeak)
        return stream;
    // Text the XML reader refused is spoken as it stands.
    return m_voice5->Speak(strText, SVSFIsNotXML + SVSFlagsAsync + SVSFPurgeBeforeSpeak);
}

void TVxSpeech::SpeakSAPI5(const QString &strText)
{
    // A purged stream's end is not this request's: only the newest stream's events count.
    m_stream5 = 0;
    const int stream = SpeakSAPI5Stream(strText);
    if (stream <= 0) {
        FailRequest(E_FAIL_CODE, SynthesizeErrorText() + u"\n"_s + m_voice5->errorString());
        return;
    }
    m_stream5 = stream;
}

void TVxSpeech::SpeakSAPI5File(const QString &strText)
{
    // A running sound-card speech ends with this request, as its purge flag says.
    AbandonSAPI5();
    SpFileStream stream;
    stream.setFormatType(m_outputFormat);
    if (!stream.Open(m_fileName, SSFMCreateForWrite, false)) {
        WriteLogFmt(u"Can not write file %s to disk"_s, m_fileName);
        FailRequest(E_FAIL_CODE, FileWriteErrorText(m_fileName) + u"\n"_s + stream.errorString());
        return;
    }
    m_voice5->setAudioOutputStream(&stream);
    RaiseStart();
    const bool spoken = SpeakSAPI5Stream(strText) > 0 && m_voice5->WaitUntilDone(-1);
    // The file's own stream events are posted, not delivered: they find m_stream5 at 0.
    m_voice5->setAudioOutputStream(nullptr);
    QString error = spoken ? QString() : m_voice5->errorString();
    const bool closed = stream.Close();
    if (error.isEmpty() && !closed)
        error = stream.errorString();
    if (spoken && closed) {
        RaiseStop();
        return;
    }
    WriteLogFmt(u"Can not write file %s to disk"_s, m_fileName);
    FailRequest(E_FAIL_CODE, SynthesizeErrorText() + u"\n"_s + error);
}

void TVxSpeech::Stop()
{
    const TSAPIVersion version = CurEngineVer();
    if (version == sapiError)
        return;
    // The other family may still speak a request made before the voice changed.
    if (version == sapi4 || m_sapi4->IsSpeaking()) {
        if (!m_sapi4->Stop())
            RaiseError(E_FAIL_CODE, u"The voice could not be stopped."_s);
    }
    if (version == sapi5 || m_stream5 != 0)
        (void)m_voice5->Speak(QString(), SVSFPurgeBeforeSpeak);
    m_paused = false;
}

void TVxSpeech::Pause()
{
    HoldAudio(true);
}

void TVxSpeech::Resume()
{
    HoldAudio(false);
}

void TVxSpeech::HoldAudio(bool Hold)
{
    switch (CurEngineVer()) {
    case sapi4:
        if (!(Hold ? m_sapi4->Pause() : m_sapi4->Resume())) {
            RaiseError(E_FAIL_CODE,
                       Hold ? u"The voice could not be paused."_s
                            : u"The voice could not be resumed."_s);
            return;
        }
        break;
    case sapi5:
        if (Hold)
            m_voice5->Pause();
        else
            m_voice5->Resume();
        break;
    case sapiError:
        return;
    }
    m_paused = Hold;
}

void TVxSpeech::Forward(int SentenceCount)
{
    if (CurEngineVer() == sapi5)
        (void)m_voice5->Skip(u"Sentence"_s, SentenceCount);
}

void TVxSpeech::Backward(int SentenceCount)
{
    if (CurEngineVer() == sapi5)
        (void)m_voice5->Skip(u"Sentence"_s, -SentenceCount);
}

bool TVxSpeech::ShowDialog(TSpeechDialog DialogType, quintptr ParentWnd, const QString &Title)
{
    return m_sapi4->ShowDialog(DialogType, ParentWnd, Title);
}

quint32 TVxSpeech::Speed() const
{
    switch (CurEngineVer()) {
    case sapi4:
        return m_sapi4->Speed();
    case sapi5:
        return quint32(m_voice5->Rate());
    case sapiError:
        break;
    }
    return 0;
}

void TVxSpeech::SetSpeed(quint32 Value)
{
    if (CurEngineVer() == sapi4)
        m_sapi4->SetSpeed(Value);
    else if (CurEngineVer() == sapi5)
        m_voice5->setRate(qint32(Value));
}

quint16 TVxSpeech::Pitch() const
{
    return CurEngineVer() == sapi4 ? m_sapi4->Pitch() : 0;
}

void TVxSpeech::SetPitch(quint16 Value)
{
    if (CurEngineVer() == sapi4)
        m_sapi4->SetPitch(Value);
}

quint32 TVxSpeech::Volume() const
{
    switch (CurEngineVer()) {
    case sapi4:
        return m_sapi4->Volume();
    case sapi5:
        return quint32(m_voice5->Volume());
    case sapiError:
        break;
    }
    return 0;
}

void TVxSpeech::SetVolume(quint32 Value)
{
    if (CurEngineVer() == sapi4)
        m_sapi4->SetVolume(Value);
    else if (CurEngineVer() == sapi5)
        m_voice5->setVolume(qint32(Value));
}

quint32 TVxSpeech::RealTime() const
{
    return CurEngineVer() == sapi4 ? m_sapi4->RealTime() : 0;
}

void TVxSpeech::SetRealTime(quint32 Value)
{
    if (CurEngineVer() == sapi4)
        m_sapi4->SetRealTime(Value);
}

void TVxSpeech::DoSAPI5StartStream(int StreamNumber, qint64)
{
    if (StreamNumber != 0 && StreamNumber == m_stream5)
        RaiseStart();
}

void TVxSpeech::DoSAPI5EndStream(int StreamNumber, qint64)
{
    if (StreamNumber == 0 || StreamNumber != m_stream5)
        return;
    m_stream5 = 0;
    RaiseStop();
}

void TVxSpeech::DoSAPI5Word(int StreamNumber, qint64, int CharacterPosition, int)
{
    if (StreamNumber != 0 && StreamNumber == m_stream5)
        RaiseWord(quint32(CharacterPosition));
}

void TVxSpeech::DoSAPI5StreamError(int StreamNumber, const QString &Message)
{
    if (StreamNumber != 0 && StreamNumber == m_stream5)
        RaiseError(E_FAIL_CODE, Message);
}

void TVxSpeech::RaiseStart()
{
    m_stopped = false;
    RunContained([this] { Q_EMIT OnStart(this); });
}

void TVxSpeech::RaiseWord(quint32 Position)
{
    m_pos = Position;
    RunContained([&] { Q_EMIT OnWord(this, Position); });
}

void TVxSpeech::RaiseStop()
{
    m_stopped = true;
    RunContained([this] { Q_EMIT OnStop(this); });
}

void TVxSpeech::RaiseError(qint32 Code, const QString &Message)
{
    RunContained([&] { Q_EMIT OnError(this, Code, Message); });
}

void TVxSpeech::FailRequest(qint32 Code, const QString &Message)
{
    RaiseStop();
    RaiseError(Code, Message);
}

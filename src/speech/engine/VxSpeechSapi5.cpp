/*
 * Speaks through a SAPI 5 style voice object whose worker reports stream events back as Qt
 * signals. Each request gets a stream number from the voice, and m_stream keeps the newest one.
 * Start, word, error and end events of other streams are dropped, so a purged request's end never
 * reaches the observer. A file request also owns m_file until its own stream ends. FinishFile then
 * closes the file and, if the request was still current, reports its stop or the write error.
 */
#include "VxSpeechSapi5.h"

#include "AudioDevice.h"
#include "SpFileStream.h"
#include "SpVoice.h"
#include "SpeechRegistry.h"
#include "SpeechTexts.h"
#include "VxLog.h"

using namespace Qt::StringLiterals;
using namespace orv::sapi5;

namespace {

// Rate -10..10 around 0 and volume 0..100; the voices have no pitch or real-time factor.
constexpr TSpeechLimits Sapi5Limits { .MaxSpeed = 10, .MinSpeed = -10, .MaxVolume = 100 };

} // namespace

TVxSpeechSapi5::TVxSpeechSapi5(TVxSpeechObserver &Observer, const TSpeechSettings &Settings,
                               std::unique_ptr<orv::audio::AudioDevice> SoundCard)
    : TVxSpeechFamily(Observer, Settings)
    , m_voice(std::make_unique<SpVoice>(nullptr, std::move(SoundCard)))
{
    // The voice object writes the tokens of the installed voices, so the repair sees this
    // run's tokens.
    FixRegistry5();
    // Without a voice backend no signals are connected, and Enumerate only logs why.
    if (!m_voice->isAvailable())
        return;
    SpVoice *voice = m_voice.get();
    // voice is the context object, so the connections end with m_voice. The lambdas drop the
    // arguments the handlers do not use.
    QObject::connect(voice, &SpVoice::StartStream, voice,
                     [this](int StreamNumber, qint64) { DoSAPI5StartStream(StreamNumber); });
    QObject::connect(voice, &SpVoice::EndStream, voice,
                     [this](int StreamNumber, qint64) { DoSAPI5EndStream(StreamNumber); });
    QObject::connect(voice, &SpVoice::Word, voice,
                     [this](int StreamNumber, qint64, int CharacterPosition, int) {
                         DoSAPI5Word(StreamNumber, CharacterPosition);
                     });
    QObject::connect(voice, &SpVoice::StreamError, voice,
                     [this](int StreamNumber, const QString &Message) {
                         DoSAPI5StreamError(StreamNumber, Message);
                     });
}

TVxSpeechSapi5::~TVxSpeechSapi5()
{
    // The worker ends before the file it writes into is completed.
    m_voice.reset();
    if (m_file)
        FinishFile(false);
}

void TVxSpeechSapi5::Enumerate(TEngineInfoList &List)
{
    if (!m_voice->isAvailable()) {
        WriteLogFmt(u"SAPI5 voices unavailable: %s"_s, m_voice->errorString());
        return;
    }
    const SpObjectTokens tokens = m_voice->GetVoices(QString(), QString());
    WriteLog(u"SAPI5 Speech Engines:"_s);
    WriteLog(u"====================="_s);
    for (const SpObjectToken &token : tokens) {
        TEngineInfo info;
        // The token's CLSID is the base of the ID.
        info.ID = MakeUniqueEngineID(List, token.GetStringValue(u"CLSID"_s));
        info.Name = token.GetDescription(0);
        // A blank description falls back to the Name attribute.
        if (info.Name.trimmed().isEmpty())
            info.Name = token.GetAttribute(u"Name"_s);
        info.Vendor = token.GetAttribute(u"Vendor"_s);
        info.Gender = token.GetAttribute(u"Gender"_s);
        List.append(info);
        // m_tokens grows in the same order as this family's entries, so Select's Index maps
        // straight to it.
        m_tokens.push_back(token);
        WriteLogFmt(u"ID=%s, Name=%s, Vendor=%s, Gender=%s"_s, info.ID, info.Name, info.Vendor,
                    info.Gender);
    }
    WriteLog(QString());
}

bool TVxSpeechSapi5::Select(int Index, QString *Error)
{
    // Bounds are checked before the token is handed to the voice.
    if (Index < 0 || Index >= int(m_tokens.size()) || !m_voice->setVoice(m_tokens[size_t(Index)])) {
        *Error = m_voice->errorString();
        return false;
    }
    // The limits are fixed, because the voices offer nothing to probe.
    m_limits = Sapi5Limits;
    return true;
}

quint32 TVxSpeechSapi5::Speed() const
{
    // A negative rate comes back through the unsigned interface as its two's complement: -3 reads
    // 4294967293, and SetSpeed turns it back into -3.
    return quint32(m_voice->Rate());
}

void TVxSpeechSapi5::SetSpeed(quint32 Value)
{
    m_voice->setRate(qint32(Value));
}

quint32 TVxSpeechSapi5::Volume() const
{
    return quint32(m_voice->Volume());
}

void TVxSpeechSapi5::SetVolume(quint32 Value)
{
    m_voice->setVolume(qint32(Value));
}

void TVxSpeechSapi5::Speak(const QString &strText)
{
    // The lambda is called before SpeakQueued returns, while strText is still alive.
    SpeakQueued([&] { return SpeakSAPI5Stream(strText); });
}

void TVxSpeechSapi5::SpeakRuns(std::shared_ptr<orv::system::SpokenRuns> Runs)
{
    SpeakQueued([&] {
        // Runs are spoken as plain text, whatever the tag setting says.
        return m_voice->Speak(std::move(Runs), SVSFIsNotXML + SVSFlagsAsync + SVSFPurgeBeforeSpeak);
    });
}

void TVxSpeechSapi5::SpeakQueued(const std::function<int()> &Queue)
{
    if (m_settings.Output == soFile)
        SpeakSAPI5File(Queue);
    else
        SpeakSAPI5(Queue);
}

void TVxSpeechSapi5::Abandon()
{
    // Clearing m_stream first makes the purged stream's events match nothing. The purge empties
    // the voice's queue without a new stream becoming current.
    if (m_stream == 0)
        return;
    m_stream = 0;
    (void)m_voice->Speak(QString(), SVSFPurgeBeforeSpeak);
}

int TVxSpeechSapi5::SpeakSAPI5Stream(const QString &strText)
{
    const int flags = (m_settings.SAPI5TagsEnabled ? SVSFIsXML : SVSFIsNotXML) + SVSFlagsAsync
        + SVSFPurgeBeforeSpeak;
    const int stream = m_voice->Speak(strText, flags);
    // A retry happens only when tags were on; with tags off, the first attempt already used plain
    // text.
    if (stream > 0 || flags == SVSFIsNotXML + SVSFlagsAsync + SVSFPurgeBeforeSpeak)
        return stream;
    // Text the XML reader refused is spoken as it stands.
    return m_voice->Speak(strText, SVSFIsNotXML + SVSFlagsAsync + SVSFPurgeBeforeSpeak);
}

void TVxSpeechSapi5::SpeakSAPI5(const std::function<int()> &Queue)
{
    // A purged stream's end is not this request's: only the newest stream's events count.
    m_stream = 0;
    const int stream = Queue();
    // A stream of 0 or less means the voice refused the text, and the request fails at once with
    // its stop and error.
    if (stream <= 0) {
        FailRequest(E_FAIL_CODE, SynthesizeErrorText() + u"\n"_s + m_voice->errorString());
        return;
    }
    m_stream = stream;
}

void TVxSpeechSapi5::SpeakSAPI5File(const std::function<int()> &Queue)
{
    // A running speech ends with this request, as its purge flag says. A file still being
    // written is completed first: this request may write under its name.
    Abandon();
    // Waiting lets the old stream finish before its file is closed. FinishFile clears
    // m_fileStream, so that stream's end, if it still arrives, matches nothing.
    if (m_file) {
        (void)m_voice->Speak(QString(), SVSFPurgeBeforeSpeak);
        (void)m_voice->WaitUntilDone(-1);
        FinishFile(false);
    }
    const QString fileName = m_settings.FileName;
    auto file = std::make_unique<SpFileStream>();
    // The format type is applied before the file is opened.
    file->setFormatType(m_settings.OutputFormat);
    if (!file->Open(fileName, SSFMCreateForWrite, false)) {
        WriteLogFmt(u"Can not write file %s to disk"_s, fileName);
        FailRequest(E_FAIL_CODE, FileWriteErrorText(fileName) + u"\n"_s + file->errorString());
        return;
    }
    m_file = std::move(file);
    // The voice's output is switched to the file only for the duration of Queue's call.
    m_voice->setAudioOutputStream(m_file.get());
    const int stream = Queue();
    // The request took the file with it; the next request speaks to the sound card.
    m_voice->setAudioOutputStream(nullptr);
    // When the voice refuses, its message is stored on the new file, and FinishFile reports the
    // outcome as the request's end.
    if (stream <= 0) {
        m_file->setError(m_voice->errorString());
        FinishFile(true);
        return;
    }
    m_stream = stream;
    m_fileStream = stream;
}

void TVxSpeechSapi5::FinishFile(bool Report)
{
    // m_file is moved out first, so it is already empty when the observer is called.
    const std::unique_ptr<SpFileStream> file = std::move(m_file);
    m_fileStream = 0;
    const bool closed = file->Close();
    // Without Report, the file is closed silently; this happens when the request was replaced or
    // the family is going.
    if (!Report)
        return;
    if (closed) {
        m_observer.DoStop();
        return;
    }
    WriteLogFmt(u"Can not write file %s to disk"_s, file->fileName());
    FailRequest(E_FAIL_CODE, SynthesizeErrorText() + u"\n"_s + file->errorString());
}

bool TVxSpeechSapi5::Stop()
{
    (void)m_voice->Speak(QString(), SVSFPurgeBeforeSpeak);
    return true;
}

bool TVxSpeechSapi5::Hold(bool Held)
{
    if (Held)
        m_voice->Pause();
    else
        m_voice->Resume();
    return true;
}

void TVxSpeechSapi5::Skip(int SentenceCount)
{
    (void)m_voice->Skip(u"Sentence"_s, SentenceCount);
}

void TVxSpeechSapi5::DoSAPI5StartStream(int StreamNumber)
{
    // Stream 0 never counts, because m_stream 0 means no current request.
    if (StreamNumber != 0 && StreamNumber == m_stream)
        m_observer.DoStart();
}

void TVxSpeechSapi5::DoSAPI5EndStream(int StreamNumber)
{
    if (StreamNumber == 0)
        return;
    // m_stream is cleared before reporting, so IsSpeaking is false by the time the observer hears
    // the stop.
    const bool current = StreamNumber == m_stream;
    if (current)
        m_stream = 0;
    // A file stream's end closes its file even after the request was replaced. Only a current
    // request reports, through FinishFile rather than a plain stop.
    if (StreamNumber == m_fileStream)
        FinishFile(current);
    else if (current)
        m_observer.DoStop();
}

void TVxSpeechSapi5::DoSAPI5Word(int StreamNumber, int CharacterPosition)
{
    if (StreamNumber != 0 && StreamNumber == m_stream)
        m_observer.DoWord(quint32(CharacterPosition));
}

void TVxSpeechSapi5::DoSAPI5StreamError(int StreamNumber, const QString &Message)
{
    // A file's error is told with its end, once the file is closed: its stop, then the error.
    if (StreamNumber != 0 && StreamNumber == m_fileStream)
        m_file->setError(Message);
    else if (StreamNumber != 0 && StreamNumber == m_stream)
        m_observer.DoError(E_FAIL_CODE, Message);
}

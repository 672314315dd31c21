#include "ReadingSession.h"

#include "DeskDocuments.h"
#include "Mp3Step.h"
#include "SpeechRequest.h"
#include "VoiceSettings.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxLog.h"
#include "VxNumbers.h"
#include "VxText.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// How long a stopped speech may take to report its end before the session stops waiting.
constexpr int StopAnswerMs = 5000;

// A free name beside Target for the engine's WAVE file; the file is created, so no other
// request can take the name, and nothing that exists is ever written over.
QString TempWaveFile(const QString &Target)
{
    const QFileInfo info(Target);
    QTemporaryFile file(info.absolutePath() + u"/"_s + info.completeBaseName() + u".XXXXXX.tmp"_s);
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

int JumpCount()
{
    return AppConfig->GetInt(u"spnJump.Value"_s, 0, u"frmOptions"_s);
}

} // namespace

TReadingSession::TReadingSession(TDeskDocuments &Docs, TReadingHost &Host,
                                 TVxSpeech::TSoundCardFactory SoundCard, QObject *parent)
    : QObject(parent)
    , m_docs(Docs)
    , m_host(Host)
    , m_speech(std::make_unique<TVxSpeech>(nullptr, std::move(SoundCard)))
    , m_voices(std::make_unique<TVoiceSettings>(*m_speech, *AppConfig))
    , m_mp3(std::make_unique<TMp3Step>())
{
    connect(m_mp3.get(), &TMp3Step::finished, this, &TReadingSession::Mp3Done);
    connect(m_speech.get(), &TVxSpeech::OnStart, this, &TReadingSession::msMainStart);
    connect(m_speech.get(), &TVxSpeech::OnStop, this, &TReadingSession::msMainStop);
    connect(m_speech.get(), &TVxSpeech::OnError, this, &TReadingSession::msMainError);
    connect(m_speech.get(), &TVxSpeech::OnWord, this, [this] {
        m_wordHeard = true;
        Q_EMIT wordHeard();
    });
    connect(&m_docs, &TDeskDocuments::docRemoved, this, &TReadingSession::DocRemoved);
    connect(&m_docs, &TDeskDocuments::docMoved, this, &TReadingSession::DocMoved);
    // A rate voice takes a new speed at once; others with the next request.
    connect(m_voices.get(), &TVoiceSettings::speedChanged, this, [this](int Speed) {
        if (m_voices->appliesSpeedAtOnce() && mReadType != rtNone)
            m_speech->SetSpeed(static_cast<quint32>(Speed));
    });
}

TReadingSession::~TReadingSession()
{
    m_destroyed = true;
    if (m_correction)
        m_correction->Cancel();
    // A speech stopped by its destruction reports to nobody: the session is going.
    m_speech->disconnect(this);
    // An MP3 being made is not finished: its audio stays as a WAVE file.
    if (m_mp3->isRunning())
        WriteLogFmt(u"MP3 conversion ended with the program: %s"_s, m_mp3->cancel().error);
    // An MP3 being written is never made, and the engine's WAVE file goes with it.
    const QString engineFile = m_bRequestOpen && mnReadMode == 2 ? m_speech->FileName() : QString();
    m_voices.reset();
    m_speech.reset();
    if (!engineFile.isEmpty())
        QFile::remove(engineFile);
}

int TReadingSession::FileMode()
{
    // Option item 0 is "WAV", item 1 "MP3".
    return GetOptIdx(u"cboOutFmt"_s, 0) == 1 ? 2 : 1;
}

bool TReadingSession::HasUsableVoice(bool bTell)
{
    if (m_speech->CurEngineVer() != sapiError)
        return true;
    // A selection that failed earlier may work now (a sound server that came back).
    const int voice = m_voices->voiceIndex();
    if (voice >= 0 && m_speech->SelectEngine(voice))
        return true;
    if (voice < 0) {
        WriteLog(u"Nothing can be spoken: no voice is installed or enabled"_s);
        if (bTell)
            m_host.ShowError(
                u"No voice is installed or enabled, so nothing can be spoken.\n\n"
                u"Install an espeak-ng or flite voice, or enable a voice in the options."_s);
    }
    return false;
}

bool TReadingSession::ChooseOutputFile(TReadType ReadType, int &nReadMode, QString &FileName)
{
    const QString folder = AudioOutputFolder();
    QString base = u"Clipboard"_s;
    if (IsDocRead(ReadType) && IsValidIndex(m_docs.DocIdx(), m_docs.DocCnt())) {
        base = ExtractFileNameOnly(m_docs.FileName(m_docs.DocIdx()));
        if (ReadType == rtPart)
            base = u"PartOf"_s + base;
    }
    QString name = folder + base + (nReadMode == 1 ? u".wav"_s : u".mp3"_s);
    if (GetOptChk(u"chkAutoName"_s, false)) {
        FileName = UniqueFileName(name);
        return true;
    }
    if (!m_host.AskAudioFileName(name, nReadMode))
        return false;
    nReadMode = QFileInfo(name).suffix().toLower() == u"wav"_s ? 1 : 2;
    if (QString error; !SettleChosenOutputFile(name, &error)) {
        m_host.ShowError(error);
        return false;
    }
    FileName = name;
    return true;
}

void TReadingSession::TextToX(const QString &sText, TReadType ReadType, int nReadMode,
                              bool bForceNoPron)
{
    if (sText.isEmpty() || !HasUsableVoice(ReadType != rtMisc))
        return;
    const bool toFile = nReadMode == 1 || nReadMode == 2;
    QString target;
    if (toFile && !ChooseOutputFile(ReadType, nReadMode, target))
        return;
    QString engineFile = target;
    if (nReadMode == 2) {
        engineFile = TempWaveFile(target);
        if (engineFile.isEmpty()) {
            m_host.ShowError(u"Can not write file %1 to disk"_s.arg(target));
            return;
        }
    }
    // The running request ends before this one starts, so every stop belongs to one request.
    // A continuation's previous request has ended and said so already.
    const bool continuing
        = mReadType == rtDoc && !m_bRequestOpen && !Converting() && ReadType == rtDoc;
    if (!continuing)
        EndRunningRequest();
    mbUserStop = false;
    // The request is under way from here: while the text is prepared, Stop ends it.
    const int nRequest = ++m_nRequest;
    mReadType = ReadType;
    if (IsDocRead(ReadType)) {
        mnSpkIdx = m_docs.DocIdx();
        if (!continuing)
            m_nChainFirst = mnSpkIdx;
    }

    QString text = SpeechTextWithoutCorrections(sText);
    // A voice that reads runs takes the corrections as it reads; the others get them whole.
    const bool correct = CorrectionsApply(bForceNoPron);
    std::shared_ptr<TPronunciationRuns> runs;
    if (correct) {
        runs = std::make_shared<TPronunciationRuns>(text, *mssPron);
        if (!ReadsRuns(*runs))
            runs.reset();
    }
    if (correct && !runs) {
        const QPointer<TReadingSession> self(this);
        std::optional<TPronunciationResult> corrected = CorrectText(text);
        // Stopped, replaced by another request, or the session went meanwhile.
        if (!self || nRequest != m_nRequest || !corrected) {
            if (nReadMode == 2)
                QFile::remove(engineFile);
            if (self && nRequest == m_nRequest)
                EndRunningRequest();
            return;
        }
        text.clear();
        m_spoken = TSpeechTextMap(corrected->text, std::move(corrected->map));
    } else {
        m_spoken = TSpeechTextMap(text);
    }
    if (nReadMode != mnReadMode) {
        mnReadMode = nReadMode;
        m_speech->SetOutput(nReadMode == 0 ? soGeneral : soFile);
        if (!m_speech->SelectEngine(m_voices->voiceIndex()))
            WriteLogFmt(u"The voice %s could not be selected for the new output"_s,
                        m_voices->voiceName());
    }
    // A voice that could not be selected for this output would neither speak nor end: the
    // request ends here (the selection's error has told the user why).
    if (m_speech->CurEngineVer() == sapiError) {
        if (nReadMode == 2)
            QFile::remove(engineFile);
        EndRunningRequest();
        return;
    }
    m_sOutFile = target;
    if (toFile) {
        m_speech->SetFileName(engineFile);
        m_speech->SetRealTime(
            static_cast<quint32>(PowerOfTwo(GetOptIdx(u"cboRealtime"_s, 0)) << 8));
        m_speech->SetOutputFormat(GetOptIdx(u"cboWavFmt5"_s, 0) + 4);
    }
    m_voices->applyToSpeech();
    m_bRequestOpen = true;
    m_wordHeard = false;
    if (runs) {
        m_speech->Speak(std::move(runs));
    } else {
        m_speech->Text() = QStringList { m_spoken.Spoken() };
        m_speech->Speak();
    }

    // The stop may already have run inside Speak (a failure, or a file written at once): then
    // the request is over, makes its MP3, or a continuation has taken its place.
    if (nRequest != m_nRequest || (!m_bRequestOpen && !Converting()))
        return;
    Q_EMIT readStarted();
    Q_EMIT playbackChanged();
}

// The request is marked by TextToX itself; the start tells nothing more.
void TReadingSession::msMainStart(QObject *) { }

void TReadingSession::msMainStop(QObject *)
{
    if (m_destroyed)
        return;
    try {
        if (m_speech->Paused()) {
            Q_EMIT playbackChanged();
            return;
        }
        // A stop that belongs to no request of this session changes nothing.
        if (!m_bRequestOpen)
            return;
        m_bRequestOpen = false;
        if (mnReadMode == 2 && QFileInfo(m_speech->FileName()).size() == 0) {
            // Nothing was written (the request failed): there is no audio to convert. A
            // stopped request's audio becomes the MP3 of what was written.
            QFile::remove(m_speech->FileName());
            FinishRequest(false);
        } else if (mnReadMode == 2 && m_mp3->start(m_speech->FileName(), m_sOutFile)) {
            Q_EMIT converting(true);
        } else {
            FinishRequest(mnReadMode != 1 || QFileInfo(m_sOutFile).size() > 0);
        }
    } catch (...) {
        LogCurrentException(this);
    }
}

void TReadingSession::Mp3Done(const TMp3Result &Result)
{
    try {
        Q_EMIT converting(false);
        if (!Result.ok) {
            WriteLogFmt(u"MP3 conversion failed: %s"_s, Result.error);
            m_host.ShowError(Result.error);
        }
        FinishRequest(Result.ok);
    } catch (...) {
        LogCurrentException(this);
    }
}

void TReadingSession::FinishRequest(bool OutputOk)
{
    ReleaseText();
    const int doc = mnSpkIdx;
    mnSpkIdx = -1;
    int next = -1;
    if (OutputOk && !mbUserStop && mReadType == rtDoc && NextEnabled()
        && GetOptChk(u"chkAutoNext"_s, false)) {
        const int i = m_docs.DocIdx();
        next = i < m_docs.DocCnt() - 1 ? i + 1 : 0;
        // Speaking may go round and round; files would only be written again.
        if (mnReadMode != 0 && next == m_nChainFirst)
            next = -1;
    }
    if (next < 0)
        mReadType = rtNone;
    Q_EMIT readEnded(doc);
    if (next >= 0) {
        m_docs.SetDocIdx(next);
        // Continued from the event loop: no request is started inside a stop handler.
        const int nRequest = m_nRequest;
        QTimer::singleShot(0, this, [this, nRequest] { ContinueReading(nRequest); });
        return;
    }
    Q_EMIT playbackChanged();
    if (mnReadMode != 0 && OutputOk && GetOptChk(u"chkAutoOpenOut"_s, false))
        Q_EMIT outputReady(QFileInfo(m_sOutFile).absolutePath());
}

void TReadingSession::ContinueReading(int nRequest)
{
    if (nRequest != m_nRequest || mReadType != rtDoc || m_bRequestOpen)
        return;
    if (!mbUserStop && m_docs.DocIdx() >= 0)
        TextToX(m_host.DocumentText(m_docs.DocIdx()), rtDoc, mnReadMode, false);
    // Nothing was started (stopped meanwhile, an empty document, a cancelled file name).
    if (nRequest == m_nRequest)
        EndRunningRequest();
}

bool TReadingSession::ReadsRuns(const TPronunciationRuns &Runs) const
{
    // The runs are read as plain text: where the corrected text could hold markup, a voice
    // reading XML is given the whole of it.
    return m_speech->GetSAPIVersion(m_voices->voiceIndex()) == sapi5
        && (!m_speech->SAPI5TagsEnabled() || !Runs.MayHoldMarkup());
}

std::optional<TPronunciationResult> TReadingSession::CorrectText(const QString &Text)
{
    TCorrectionPass correction;
    TCorrectionPass *const outer = m_correction;
    m_correction = &correction;
    const QPointer<TReadingSession> self(this);
    std::optional<TPronunciationResult> result = correction.Run(Text, *mssPron);
    if (!self)
        return std::nullopt;
    m_correction = outer;
    return result;
}

void TReadingSession::msMainError(QObject *, qint32, const QString &Message)
{
    WriteLogFmt(u"Speech error: %s"_s, Message);
    if (m_destroyed)
        return;
    // A failing voice would fail again for every further document: no continuation.
    mbUserStop = true;
    m_host.ShowError(Message);
}

bool TReadingSession::Converting() const
{
    return m_mp3->isRunning();
}

void TReadingSession::EndRunningRequest()
{
    if (m_correction)
        m_correction->Cancel();
    if (mReadType == rtNone && !m_bRequestOpen)
        return;
    if (Converting()) {
        // Ended by the user or by a request that takes the request's place: the audio stays
        // as a WAVE file, and nobody is asked about it.
        mbUserStop = true;
        const TMp3Result result = m_mp3->cancel();
        WriteLogFmt(u"MP3 conversion ended before it was done: %s"_s, result.error);
        Q_EMIT converting(false);
    }
    if (m_bRequestOpen) {
        mbUserStop = true;
        if (m_speech->Paused())
            m_speech->Resume();
        m_speech->Stop();
        if (!WaitForReadState([this] { return !m_bRequestOpen; }))
            WriteLog(u"The voice did not report the end of a stopped speech"_s);
    }
    // A request whose end never came, or a continuation that started nothing, ends here.
    const int doc = mnSpkIdx;
    m_bRequestOpen = false;
    ReleaseText();
    mReadType = rtNone;
    mnSpkIdx = -1;
    Q_EMIT readEnded(doc);
    Q_EMIT playbackChanged();
}

void TReadingSession::ReleaseText()
{
    m_spoken = TSpeechTextMap();
    m_speech->Text().clear();
}

bool TReadingSession::WaitForReadState(const std::function<bool()> &Done)
{
    if (Done())
        return true;
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    // The bound is for a voice that never answers; an MP3 being made ends for sure.
    connect(&bound, &QTimer::timeout, &loop, [this, &loop, &bound] {
        if (Converting())
            bound.start();
        else
            loop.quit();
    });
    connect(m_speech.get(), &TVxSpeech::OnStop, &loop, [&loop, &Done] {
        if (Done())
            loop.quit();
    });
    // A stop handled elsewhere, such as from an inner wait, is seen on the next pass.
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&loop, &Done] {
        if (Done())
            loop.quit();
    });
    bound.start(StopAnswerMs);
    poll.start(50);
    loop.exec();
    return Done();
}

void TReadingSession::PauseResume()
{
    // The speech has ended (the MP3 step knows no pause), or nothing speaks yet while the text
    // is being prepared.
    if (Converting() || m_correction)
        return;
    if (m_speech->Paused())
        m_speech->Resume();
    else
        m_speech->Pause();
    Q_EMIT playbackChanged();
}

void TReadingSession::Stop()
{
    mbUserStop = true;
    if (m_speech->Paused()) {
        m_speech->Resume();
        Q_EMIT playbackChanged();
    }
    if (m_bRequestOpen)
        m_speech->Stop();
    else
        // Nothing is speaking any more (an MP3 being made, a continuation not started yet): end
        // the reading here.
        EndRunningRequest();
}

void TReadingSession::Backward()
{
    m_speech->Backward(JumpCount());
}

void TReadingSession::Forward()
{
    m_speech->Forward(JumpCount());
}

bool TReadingSession::PrevEnabled() const
{
    return m_docs.DocCnt() > 0 && (GetOptChk(u"chkIsRepeat"_s, false) || m_docs.DocIdx() > 0);
}

bool TReadingSession::NextEnabled() const
{
    return m_docs.DocCnt() > 0
        && (GetOptChk(u"chkIsRepeat"_s, false) || m_docs.DocIdx() < m_docs.DocCnt() - 1);
}

void TReadingSession::MoveDocument(int Step)
{
    const TReadType r = mReadType;
    const int mode = mnReadMode;
    if (r == rtDoc) {
        Stop();
        if (!WaitForReadState([this] { return mReadType != rtDoc; }))
            EndRunningRequest();
    }
    const int i = m_docs.DocIdx();
    const bool repeat = GetOptChk(u"chkIsRepeat"_s, false);
    int target = i;
    if (Step < 0 && i > 0)
        target = i - 1;
    else if (Step < 0 && repeat)
        target = m_docs.DocCnt() - 1;
    else if (Step > 0 && i < m_docs.DocCnt() - 1)
        target = i + 1;
    else if (Step > 0 && repeat)
        target = 0;
    m_docs.SetDocIdx(target);
    if (r == rtDoc && m_docs.DocIdx() >= 0)
        TextToX(m_host.DocumentText(m_docs.DocIdx()), rtDoc, mode, false);
}

TWordPosition TReadingSession::WordPosition(int EditorLength) const
{
    TWordPosition word;
    word.spokenLength = m_spoken.SpokenLength();
    const qint64 position = m_speech->Position();
    word.progress = static_cast<int>(std::min<qint64>(position, std::max(1, word.spokenLength)));
    word.percent = word.progress * 100 / std::max(1, word.spokenLength);
    // Until the first word is heard, no word is: the voice may still be silent.
    if (!m_wordHeard || !IsDocRead(mReadType) || m_docs.DocIdx() != mnSpkIdx
        || m_docs.DocCnt() == 0)
        return word;
    const int inText = m_spoken.TextPosition(position);
    const int start = mReadType == rtPart ? mnPartStartPos : 0;
    word.caret = std::min(start + inText, EditorLength);
    // A part counts within the part.
    word.shown = mReadType == rtPart ? inText : word.caret;
    return word;
}

void TReadingSession::DocRemoved(int i)
{
    // The document being read keeps its index when a tab before it goes.
    if (mnSpkIdx > i)
        --mnSpkIdx;
    else if (mnSpkIdx == i)
        mnSpkIdx = -1;
}

void TReadingSession::DocMoved(int From, int To)
{
    mnSpkIdx = TDeskDocuments::IndexAfterMove(mnSpkIdx, From, To);
}

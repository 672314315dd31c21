/*
 * Implements the speech component by routing requests to two families, "SAPI 4" then "SAPI 5",
 * whose voices fill consecutive runs of one engine list. Selecting an engine makes its family
 * current. A speak request goes to the current family after every other family abandons its
 * speech, while stop and hold also reach any family still speaking. Engine notifications come back
 * through the observer methods, which update position and state before emitting a signal inside
 * RunContained.
 */
#include "VxSpeech.h"

#include "AudioDevice.h"
#include "NotifyGuard.h"
#include "SpVoice.h"
#include "VxLog.h"
#include "VxSpeechSapi4.h"
#include "VxSpeechSapi5.h"

using namespace Qt::StringLiterals;

TVxSpeech::TVxSpeech(QObject *AOwner, TSoundCardFactory SoundCard)
    : QObject(AOwner)
{
    TVxSpeechObserver &observer = *this;
    m_families.push_back({ std::make_unique<TVxSpeechSapi4>(observer, m_settings, SoundCard) });
    // The "SAPI 4" side keeps the factory itself; the "SAPI 5" side gets one device made now, or
    // nullptr when the factory is empty.
    m_families.push_back({ std::make_unique<TVxSpeechSapi5>(observer, m_settings,
                                                            SoundCard ? SoundCard() : nullptr) });
    for (TFamilySlot &slot : m_families) {
        // Enumeration in slot order gives each family a run: with 3 modes and 2 voices, the slots
        // cover 0 to 2 and 3 to 4.
        slot.First = EngineCount();
        slot.Family->Enumerate(m_engines);
        slot.Count = EngineCount() - slot.First;
    }
    LogEngines();
}

TVxSpeech::~TVxSpeech()
{
    // Each family stops and joins its workers here, before any field it reports into goes;
    // the last made goes first.
    for (auto slot = m_families.rbegin(); slot != m_families.rend(); ++slot)
        slot->Family.reset();
}

void TVxSpeech::prepareEngines()
{
    orv::sapi5::SpVoice::prepare();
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

TVxSpeechFamily *TVxSpeech::FamilyOf(int EngineIndex, int *Index) const
{
    // An index of -1 or past the list matches no slot, so the result is nullptr and Index is left
    // untouched.
    for (const TFamilySlot &slot : m_families) {
        if (EngineIndex >= slot.First && EngineIndex < slot.First + slot.Count) {
            if (Index)
                *Index = EngineIndex - slot.First;
            return slot.Family.get();
        }
    }
    return nullptr;
}

std::vector<TVxSpeechFamily *> TVxSpeech::ActiveFamilies() const
{
    std::vector<TVxSpeechFamily *> active;
    for (const TFamilySlot &slot : m_families) {
        // The current family counts even when silent, so stop and hold reach it whenever a voice
        // is selected.
        if (slot.Family.get() == m_current || slot.Family->IsSpeaking())
            active.push_back(slot.Family.get());
    }
    return active;
}

TSAPIVersion TVxSpeech::GetSAPIVersion(int EngineIndex) const
{
    const TVxSpeechFamily *family = FamilyOf(EngineIndex);
    return family ? family->Version() : sapiError;
}

bool TVxSpeech::SelectEngine(int EngineIndex)
{
    int index = 0;
    TVxSpeechFamily *family = FamilyOf(EngineIndex, &index);
    if (!family)
        return false;
    // Set before Select and reset if it fails, which leaves no voice selected rather than the
    // previous one.
    m_vocIdx = EngineIndex;
    m_current = family;
    QString error;
    if (family->Select(index, &error)) {
        m_limits = family->Limits();
        return true;
    }
    m_vocIdx = -1;
    m_current = nullptr;
    DoError(E_FAIL_CODE,
            u"Can not select the voice \"%1\". %2"_s.arg(m_engines[EngineIndex].Name, error));
    return false;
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
    // A long text is one line of the list: the engine reads it where it lies, whatever its
    // breaks, and finds its sentences as it goes.
    QString text;
    // A single empty line takes the other branch and becomes "\r\n".
    if (m_text.size() == 1 && !m_text.first().isEmpty()) {
        text = m_text.first();
    } else {
        // Lines "a" and "b" reserve 6 characters and become "a\r\nb\r\n".
        qsizetype size = 0;
        for (const QString &line : std::as_const(m_text))
            size += line.size() + 2;
        text.reserve(size);
        for (const QString &line : std::as_const(m_text))
            text += line + u"\r\n"_s;
    }
    m_breaks = TSpeechLineBreaks(text);
    SpeakText(text);
}

void TVxSpeech::Speak(const QString &strText)
{
    // Cleared, so that DoWord reports the engine's offsets unchanged.
    m_breaks = TSpeechLineBreaks();
    SpeakText(strText);
}

void TVxSpeech::Speak(std::shared_ptr<orv::system::SpokenRuns> Runs)
{
    m_text = QStringList { Runs->source() };
    m_breaks = TSpeechLineBreaks(Runs->source());
    // Start runs inside StartRequest before it returns, so the by-reference capture of Runs is
    // still alive when it is moved.
    StartRequest([&](TVxSpeechFamily &Family) { Family.SpeakRuns(std::move(Runs)); });
}

void TVxSpeech::SpeakText(const QString &strText)
{
    StartRequest([&](TVxSpeechFamily &Family) { Family.Speak(strText); });
}

void TVxSpeech::StartRequest(const std::function<void(TVxSpeechFamily &)> &Start)
{
    m_paused = false;
    // A new speech has reached no word yet; the last one's position is not its own.
    m_pos = 0;
    // Without a selected voice nothing speaks and no error is raised, though the pause flag and
    // position were already reset.
    if (!m_current)
        return;
    // A request replaces whatever speaks, also when that is the other family's voice.
    for (const TFamilySlot &slot : m_families) {
        if (slot.Family.get() != m_current)
            slot.Family->Abandon();
    }
    Start(*m_current);
}

void TVxSpeech::Stop()
{
    for (TVxSpeechFamily *family : ActiveFamilies()) {
        // Each family that fails reports its own error, and the loop goes on to the others.
        if (!family->Stop())
            DoError(E_FAIL_CODE, u"The voice could not be stopped."_s);
    }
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
    const std::vector<TVxSpeechFamily *> active = ActiveFamilies();
    // With nothing selected or speaking, the paused flag keeps its value.
    if (active.empty())
        return;
    for (TVxSpeechFamily *family : active) {
        // The first refusal ends the loop: families already held stay held, and m_paused keeps its
        // old value.
        if (!family->Hold(Hold)) {
            DoError(E_FAIL_CODE,
                    Hold ? u"The voice could not be paused."_s
                         : u"The voice could not be resumed."_s);
            return;
        }
    }
    m_paused = Hold;
}

void TVxSpeech::Forward(int SentenceCount)
{
    if (m_current)
        m_current->Skip(SentenceCount);
}

void TVxSpeech::Backward(int SentenceCount)
{
    // Backward is a negative skip: Backward(2) asks the current family for Skip(-2).
    if (m_current)
        m_current->Skip(-SentenceCount);
}

bool TVxSpeech::ShowDialog(TSpeechDialog DialogType, quintptr ParentWnd, const QString &Title)
{
    // The dialogs stay with the family's latest selection, whatever voice is current.
    for (const TFamilySlot &slot : m_families) {
        // The first family that opens a dialog wins, and the "SAPI 4" side is asked first.
        if (slot.Family->ShowDialog(DialogType, ParentWnd, Title))
            return true;
    }
    return false;
}

quint32 TVxSpeech::Speed() const
{
    // With no voice selected, each getter returns 0 and each setter is ignored.
    return m_current ? m_current->Speed() : 0;
}

void TVxSpeech::SetSpeed(quint32 Value)
{
    if (m_current)
        m_current->SetSpeed(Value);
}

quint16 TVxSpeech::Pitch() const
{
    return m_current ? m_current->Pitch() : 0;
}

void TVxSpeech::SetPitch(quint16 Value)
{
    if (m_current)
        m_current->SetPitch(Value);
}

quint32 TVxSpeech::Volume() const
{
    return m_current ? m_current->Volume() : 0;
}

void TVxSpeech::SetVolume(quint32 Value)
{
    if (m_current)
        m_current->SetVolume(Value);
}

quint32 TVxSpeech::RealTime() const
{
    return m_current ? m_current->RealTime() : 0;
}

void TVxSpeech::SetRealTime(quint32 Value)
{
    if (m_current)
        m_current->SetRealTime(Value);
}

void TVxSpeech::DoStart()
{
    // Cleared before the signal, so a receiver sees the speech as running.
    m_stopped = false;
    RunContained([this] { Q_EMIT OnStart(this); });
}

void TVxSpeech::DoWord(quint32 Position)
{
    // With a text kept, an offset is moved into the CR LF form: in "a\nb", the b at 2 is reported
    // as 3.
    m_pos = m_breaks.text().isEmpty() ? Position : quint32(m_breaks.toCrLf(Position));
    RunContained([this] { Q_EMIT OnWord(this, m_pos); });
}

void TVxSpeech::DoStop()
{
    // Set before the signal, so a receiver sees the speech as ended.
    m_stopped = true;
    // The text goes with its speech; a paused one still reports words.
    if (!m_paused)
        m_breaks = TSpeechLineBreaks();
    RunContained([this] { Q_EMIT OnStop(this); });
}

void TVxSpeech::DoError(qint32 Code, const QString &Message)
{
    // The by-reference capture holds, because RunContained calls the lambda before this returns.
    RunContained([&] { Q_EMIT OnError(this, Code, Message); });
}

void TVxSpeech::DoWarning(qint32 Code, const QString &Message)
{
    RunContained([&] { Q_EMIT OnWarning(this, Code, Message); });
}

void TVxSpeech::DoAttribChanged(quint32 Attribute)
{
    RunContained([&] { Q_EMIT OnAttribChanged(this, Attribute); });
}

void TVxSpeech::DoVisual(quint32 Hints, const orv::sapi4::TTSMOUTH *Mouth)
{
    RunContained([&] { Q_EMIT OnVisual(this, Hints, Mouth); });
}

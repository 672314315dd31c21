/*
 * Drives a SAPI 4 style text-to-speech engine. It lists the enumerator's modes as engine entries,
 * then selects one into a fresh audio destination and fresh notification sinks, and speaks text
 * through the engine's central interface. Select must come before Speak: it binds the engine to
 * the file or sound-card destination that the settings name at that moment, and Speak refuses a
 * request for the other output. The sinks call back AudioStart, AudioStop, WordPosition and the
 * rest. m_pending and m_live decide which of those calls reach the observer: only the newest
 * request's events count, and its stop is raised by AudioStop, or by EndSpeech when the engine
 * goes first.
 */
#include "VxSpeechSapi4.h"

#include "Sapi4Engine.h"
#include "SpFileStream.h"
#include "SpeechTexts.h"
#include "TTSSinks.h"
#include "VxLog.h"

#include <utility>

using namespace Qt::StringLiterals;
using namespace orv::sapi4;

namespace {

// The name fields of a mode are fixed 262-character buffers in the interface's record.
constexpr qsizetype ModeTextLength = 262;

// Braced, upper-case form of the GUID. It is written to the log and is also the base of the engine
// ID.
QString RegistryGuid(const QUuid &id)
{
    return id.toString(QUuid::WithBraces).toUpper();
}

// Appends the result code in upper-case hexadecimal: What "X" with hr 0xAB gives "X (0xAB)".
QString FailureText(const QString &What, HRESULT hr)
{
    return What + u" (0x"_s + QString::number(quint32(hr), 16).toUpper() + u")"_s;
}

} // namespace

// SoundCard is kept and used only when a sound-card destination is made; an empty function makes
// the default device instead.
TVxSpeechSapi4::TVxSpeechSapi4(TVxSpeechObserver &Observer, const TSpeechSettings &Settings,
                               std::function<std::unique_ptr<orv::audio::AudioDevice>()> SoundCard)
    : TVxSpeechFamily(Observer, Settings)
    , m_soundCard(std::move(SoundCard))
{ }

TVxSpeechSapi4::~TVxSpeechSapi4()
{
    // A reset is needed only while requests are outstanding, and it happens before the engine is
    // released.
    if (FITTSCentral && m_pending > 0)
        (void)FITTSCentral->AudioReset();
    ReleaseEngine();
    // The sinks were made with this object, so they are detached before the object goes.
    if (FTTSNotifySink)
        FTTSNotifySink->Detach();
    if (FTTSBufNotifySink)
        FTTSBufNotifySink->Detach();
}

void TVxSpeechSapi4::Enumerate(TEngineInfoList &List)
{
    if (!EnumSAPI4Engines(List))
        WriteLog(u"Init or enumerate SAPI4 speech engines failed!"_s);
}

bool TVxSpeechSapi4::EnumSAPI4Engines(TEngineInfoList &List)
{
    TTSMODEINFOW mode;
    quint32 fetched = 0;
    // The first mode is fetched before the loop. An enumerator with no modes leaves fetched at 0,
    // so the function returns true with nothing appended. FITTSEnum is kept afterwards for Select.
    if (FAILED(CreateTTSEnum(&FITTSEnum)) || !FITTSEnum || FAILED(FITTSEnum->Reset())
        || FAILED(FITTSEnum->Next(1, &mode, &fetched)))
        return false;
    WriteLog(u"SAPI4 Speech Engines:"_s);
    WriteLog(u"====================="_s);
    // Each pass logs and appends the mode just fetched, then fetches the next; fetched 0 ends the
    // loop.
    while (fetched > 0) {
        WriteLogFmt(u"gEngineID=%s, szMfgName=%s, szProductName=%s, gModeID=%s, szModeName=%s, "
                    u"Language.LanguageID=%d, Language.szDialect=%s, szSpeaker=%s, szStyle=%s, "
                    u"wGender=%d, wAge=%d, dwFeatures=%d, dwInterfaces=%d, dwEngineFeatures=%d"_s,
                    RegistryGuid(mode.gEngineID), mode.szMfgName, mode.szProductName,
                    RegistryGuid(mode.gModeID), mode.szModeName, int(mode.Language.LanguageID),
                    mode.Language.szDialect, mode.szSpeaker, mode.szStyle, int(mode.wGender),
                    int(mode.wAge), qint32(mode.dwFeatures), qint32(mode.dwInterfaces),
                    qint32(mode.dwEngineFeatures));
        TEngineInfo info;
        // The mode GUID is the ID, passed through MakeUniqueEngineID together with the list so
        // far.
        info.ID = MakeUniqueEngineID(List, RegistryGuid(mode.gModeID));
        info.Name = MakeSAPI4EngineName(mode.szModeName.left(ModeTextLength),
                                        mode.szSpeaker.left(ModeTextLength));
        info.Vendor = mode.szMfgName.left(ModeTextLength);
        info.Gender = GenderName(mode.wGender);
        List.append(info);
        if (FAILED(FITTSEnum->Next(1, &mode, &fetched)))
            return false;
    }
    // A blank log line closes the listing.
    WriteLog(QString());
    return true;
}

bool TVxSpeechSapi4::Select(int Index, QString *Error)
{
    // Output is read once, so the destination created, the one the mode is selected into, and
    // m_boundOutput all name the same output.
    const TSpeechOutput Output = m_settings.Output;
    // The running speech ends with its stop while the old engine and sinks still exist, before
    // CreateSAPI4AudioAndSinks replaces the sinks.
    EndSpeech();
    CreateSAPI4AudioAndSinks(Output);
    // The destination is null when creating it failed, and then nothing further is tried.
    if (!GetSAPI4AudioDest(Output)) {
        *Error = u"The audio destination could not be created."_s;
        return false;
    }
    TTSMODEINFOW mode;
    quint32 fetched = 0;
    // The enumerator is rewound and Index modes are skipped, so Index counts in the order
    // Enumerate listed them. For example, Index 2 skips two modes and fetches the third.
    HRESULT hr = FITTSEnum ? FITTSEnum->Reset() : E_POINTER;
    if (SUCCEEDED(hr))
        hr = FITTSEnum->Skip(quint32(Index));
    if (SUCCEEDED(hr))
        hr = FITTSEnum->Next(1, &mode, &fetched);
    // A successful fetch with fetched 0 means Index lies past the last mode; the error then
    // carries E_FAIL.
    if (FAILED(hr) || fetched == 0) {
        *Error = FailureText(u"The voice is no longer installed."_s, FAILED(hr) ? hr : E_FAIL);
        return false;
    }
    PModeInfo = mode;
    // The old engine is released before the new mode is selected into the fresh destination.
    ReleaseEngine();
    hr = FITTSEnum->Select(mode.gModeID, &FITTSCentral, GetSAPI4AudioDest(Output));
    if (FAILED(hr) || !FITTSCentral) {
        FITTSCentral.reset();
        *Error = FailureText(u"The voice could not be started."_s, FAILED(hr) ? hr : E_FAIL);
        return false;
    }
    // From here on, Speak checks each request against this output.
    m_boundOutput = Output;
    InitSAPI4Interfaces();
    // An attributes interface, a dialogs interface and a registered sink are all required. Without
    // them the new engine stays in FITTSCentral, but Select reports failure.
    if (!FITTSAttributes || !FITTSDialogs || FKey == 0) {
        *Error = u"The voice does not offer what speaking needs."_s;
        return false;
    }
    // Limits are read last, once the attributes interface is known.
    ReadSAPI4Limits();
    return true;
}

void TVxSpeechSapi4::CreateSAPI4AudioAndSinks(TSpeechOutput Output)
{
    // Only the destination for Output is recreated; the other one keeps its earlier object.
    if (Output == soFile) {
        if (FAILED(CreateAudioFile(&FIAF)))
            FIAF.reset();
    } else {
        const HRESULT hr = m_soundCard ? CreateAudioMultiMediaDevice(&FIAMD, m_soundCard)
                                       : CreateAudioMultiMediaDevice(&FIAMD);
        if (FAILED(hr))
            FIAMD.reset();
    }
    // The old sink's registration is dropped from the engine still held, because a new sink
    // replaces it.
    if (FKey != 0 && FITTSCentral)
        (void)FITTSCentral->UnRegister(FKey);
    FKey = 0;
    if (FTTSNotifySink)
        FTTSNotifySink->Detach();
    if (FTTSBufNotifySink)
        FTTSBufNotifySink->Detach();
    // Both sinks are new and bound to this object. InitSAPI4Interfaces registers the notify sink
    // after selection, and Speak hands the buffer sink over with each text.
    FTTSBufNotifySink = std::make_shared<TTSBufNotifySink>(this);
    FTTSNotifySink = std::make_shared<TTSNotifySink>(this);
}

std::shared_ptr<IAudio> TVxSpeechSapi4::GetSAPI4AudioDest(TSpeechOutput Output) const
{
    // The result is null when creating this output's destination failed.
    if (Output == soFile)
        return FIAF;
    return FIAMD;
}

void TVxSpeechSapi4::InitSAPI4Interfaces()
{
    // Precondition: FITTSCentral is non-null, which Select checks before calling.
    const std::shared_ptr<IUnknown> engine = FITTSCentral;
    if (FAILED(QueryInterface(engine, &FITTSAttributes)))
        FITTSAttributes.reset();
    if (FAILED(QueryInterface(engine, &FITTSDialogs)))
        FITTSDialogs.reset();
    // The newer notify interface is tried first, and only S_OK is accepted for it; otherwise the
    // older interface is tried. If both fail, FKey is left at 0, which Select treats as unusable.
    if (FITTSCentral->Register(FTTSNotifySink, IID_ITTSNotifySink2W, &FKey) != S_OK
        && FAILED(FITTSCentral->Register(FTTSNotifySink, IID_ITTSNotifySinkW, &FKey)))
        FKey = 0;
}

// Unregisters the sink and drops every interface taken from the engine, so none of them outlives
// FITTSCentral. The paused state goes with the engine.
void TVxSpeechSapi4::ReleaseEngine()
{
    if (!FITTSCentral)
        return;
    if (FKey != 0)
        (void)FITTSCentral->UnRegister(FKey);
    FKey = 0;
    FITTSAttributes.reset();
    FITTSDialogs.reset();
    FITTSCentral.reset();
    m_enginePaused = false;
}

void TVxSpeechSapi4::EndSpeech()
{
    if (!FITTSCentral || m_pending == 0)
        return;
    // The sink goes with the engine, so the reset's stop would never arrive: raise it here.
    (void)FITTSCentral->AudioReset();
    // All pending requests count as ended, so a late AudioStop is ignored by its m_pending check.
    m_pending = 0;
    m_enginePaused = false;
    // A stop is raised only if the newest request was still the component's; an abandoned request
    // gets none.
    if (std::exchange(m_live, false))
        m_observer.DoStop();
}

bool TVxSpeechSapi4::IsSpeaking() const
{
    return m_live;
}

// Unlike EndSpeech, Abandon keeps m_pending. The reset's AudioStops still count it down, but with
// m_live false they stay silent.
void TVxSpeechSapi4::Abandon()
{
    if (!m_live)
        return;
    m_live = false;
    if (FITTSCentral)
        (void)FITTSCentral->AudioReset();
    m_enginePaused = false;
}

void TVxSpeechSapi4::ReadSAPI4Limits()
{
    if (!FITTSAttributes)
        return;
    // Each range is probed by setting an extreme value, reading back what the engine kept, and
    // restoring the starting value. For example, a pitch at 170 set to 0xFFFF might read back 250,
    // giving MaxPitch 250, after which 170 is set again. Results of the calls are ignored.
    ITTSAttributesW &a = *FITTSAttributes;
    quint16 pitch = 0;
    (void)a.PitchGet(&pitch);
    m_limits.DefPitch = pitch;
    (void)a.PitchSet(0xFFFF);
    (void)a.PitchGet(&pitch);
    m_limits.MaxPitch = pitch;
    (void)a.PitchSet(0);
    (void)a.PitchGet(&pitch);
    m_limits.MinPitch = pitch;
    (void)a.PitchSet(quint16(m_limits.DefPitch));

    // realTime holds the starting value so it can be restored; for this attribute only the maximum
    // and minimum are recorded.
    quint32 realTime = 0;
    quint32 value = 0;
    (void)a.RealTimeGet(&realTime);
    (void)a.RealTimeSet(0xFFFFFFFF);
    (void)a.RealTimeGet(&value);
    m_limits.MaxRealTime = qint32(value);
    (void)a.RealTimeSet(0);
    (void)a.RealTimeGet(&value);
    m_limits.MinRealTime = qint32(value);
    (void)a.RealTimeSet(realTime);

    // Speed records its starting value as DefSpeed, then probes its range the same way.
    quint32 speed = 0;
    (void)a.SpeedGet(&speed);
    m_limits.DefSpeed = qint32(speed);
    (void)a.SpeedSet(0xFFFFFFFF);
    (void)a.SpeedGet(&value);
    m_limits.MaxSpeed = qint32(value);
    (void)a.SpeedSet(0);
    (void)a.SpeedGet(&value);
    m_limits.MinSpeed = qint32(value);
    (void)a.SpeedSet(speed);

    // Volume is not probed; the family reports it in percent, as Volume and SetVolume convert it.
    m_limits.MinVolume = 0;
    m_limits.MaxVolume = 100;
}

bool TVxSpeechSapi4::PrepareFile(QString *Error)
{
    // Precondition: FIAF is non-null, which Speak checks before calling.
    QString reason;
    const std::optional<orv::audio::WaveFormat> format
        = orv::sapi5::waveFormatOfType(m_settings.OutputFormat, &reason);
    // An unknown format type fails with the helper's reason.
    if (!format) {
        *Error = reason;
        return false;
    }
    if (FAILED(FIAF->WaveFormatSet(*format))) {
        *Error = FIAF->errorString();
        return false;
    }
    // The file is opened under the settings' name only after its format has been set.
    if (SUCCEEDED(FIAF->Set(m_settings.FileName, 1)))
        return true;
    WriteLogFmt(u"Can not write file %s to disk"_s, m_settings.FileName);
    *Error = FileWriteErrorText(m_settings.FileName) + u"\n"_s + FIAF->errorString();
    return false;
}

void TVxSpeechSapi4::Speak(const QString &strText)
{
    // Without an engine, the request fails at once with its stop and an error.
    if (!FITTSCentral) {
        FailRequest(E_POINTER, SynthesizeErrorText());
        return;
    }
    // A reset also lifts a pause, which would hold the new request silent.
    if ((m_pending > 0 || m_enginePaused) && FAILED(FITTSCentral->AudioReset())) {
        FailRequest(E_FAIL, SynthesizeErrorText());
        return;
    }
    m_enginePaused = false;
    // The engine speaks into the destination bound at selection; a request for the other
    // output must not end up there.
    if (m_settings.Output != m_boundOutput || (m_boundOutput == soFile && !FIAF)) {
        FailRequest(AUDERR_INVALIDPARAM, SynthesizeErrorText());
        return;
    }
    // Every file request sets the format and opens the file again from the current settings, so a
    // changed name or format applies from the next request.
    if (m_boundOutput == soFile) {
        QString error;
        if (!PrepareFile(&error)) {
            FailRequest(AUDERR_NODRIVER, error);
            return;
        }
    }
    // Tags in the text are interpreted only when the settings enable them.
    const HRESULT hr
        = FITTSCentral->TextData(CHARSET_TEXT, m_settings.SAPI4TagsEnabled ? TTSDATAFLAG_TAGGED : 0,
                                 strText, FTTSBufNotifySink, IID_ITTSBufNotifySink);
    if (FAILED(hr)) {
        FailRequest(hr, SynthesizeErrorText());
        return;
    }
    // The count grows only once the engine has accepted the text, and older requests that were
    // reset stay counted until their AudioStop arrives. For example, with one request pending,
    // Speak resets it and m_pending becomes 2. The old AudioStop brings it to 1 without reporting,
    // and the new request's start, words and stop then count.
    ++m_pending;
    m_live = true;
}

bool TVxSpeechSapi4::Stop()
{
    // No stop is raised here; it comes through AudioStop when the pending count reaches zero.
    if (!FITTSCentral || FAILED(FITTSCentral->AudioReset()))
        return false;
    m_enginePaused = false;
    return true;
}

bool TVxSpeechSapi4::Hold(bool Held)
{
    if (!FITTSCentral || FAILED(Held ? FITTSCentral->AudioPause() : FITTSCentral->AudioResume()))
        return false;
    // m_enginePaused follows only a successful call, so Speak knows when to reset a held engine.
    m_enginePaused = Held;
    return true;
}

bool TVxSpeechSapi4::ShowDialog(TSpeechDialog DialogType, quintptr ParentWnd, const QString &Title)
{
    if (!FITTSDialogs)
        return false;
    // A dialog type outside the four cases keeps E_INVALIDARG, so the call returns false.
    HRESULT hr = E_INVALIDARG;
    switch (DialogType) {
    case sdAbout:
        hr = FITTSDialogs->AboutDlg(ParentWnd, Title);
        break;
    case sdGeneral:
        hr = FITTSDialogs->GeneralDlg(ParentWnd, Title);
        break;
    case sdLexicon:
        hr = FITTSDialogs->LexiconDlg(ParentWnd, Title);
        break;
    case sdTranslate:
        hr = FITTSDialogs->TranslateDlg(ParentWnd, Title);
        break;
    }
    return SUCCEEDED(hr);
}

void TVxSpeechSapi4::Inject(const QString &Tag)
{
    // Attribute changes go into the engine as tags, not through the attributes interface; without
    // an engine they are dropped.
    if (FITTSCentral)
        (void)FITTSCentral->Inject(Tag);
}

quint32 TVxSpeechSapi4::Speed() const
{
    quint32 value = 0;
    // Returns 0 when there is no attributes interface.
    if (FITTSAttributes)
        (void)FITTSAttributes->SpeedGet(&value);
    return value;
}

void TVxSpeechSapi4::SetSpeed(quint32 Value)
{
    // For example, Value 150 injects the tag \Spd=150\.
    Inject(u"\\Spd="_s + QString::number(Value) + u"\\"_s);
}

quint16 TVxSpeechSapi4::Pitch() const
{
    quint16 value = 0;
    if (FITTSAttributes)
        (void)FITTSAttributes->PitchGet(&value);
    return value;
}

void TVxSpeechSapi4::SetPitch(quint16 Value)
{
    Inject(u"\\Pit="_s + QString::number(Value) + u"\\"_s);
}

quint32 TVxSpeechSapi4::Volume() const
{
    quint32 value = 0;
    if (FITTSAttributes)
        (void)FITTSAttributes->VolumeGet(&value);
    // Only the low 16 bits, one channel, are scaled to percent. For example, 0x8000 gives
    // 32768*100/65535 = 50.
    return (value & 0xFFFF) * 100 / 65535;
}

void TVxSpeechSapi4::SetVolume(quint32 Value)
{
    // Percent to the 16-bit level of both channels, in 32-bit arithmetic as the engines expect.
    const quint32 w = ((Value * 65535u) / 100u) & 0xFFFFu;
    // For example, Value 50 gives w = 3276750/100 = 32767, and the tag carries 32767 + 32767*65536
    // = 2147450879.
    Inject(u"\\Vol="_s + QString::number(quint32(w + w * 65536u)) + u"\\"_s);
}

quint32 TVxSpeechSapi4::RealTime() const
{
    quint32 value = 0;
    if (FITTSAttributes)
        (void)FITTSAttributes->RealTimeGet(&value);
    return value;
}

void TVxSpeechSapi4::SetRealTime(quint32 Value)
{
    // This takes effect only on a file destination; for the sound card it does nothing.
    if (m_settings.Output == soFile && FIAF)
        (void)FIAF->RealTimeSet(Value);
}

void TVxSpeechSapi4::AttribChanged(quint32 Attribute)
{
    m_observer.DoAttribChanged(Attribute);
}

void TVxSpeechSapi4::AudioStart()
{
    // An older request's start: it was reset, and its stop is on the way.
    if (m_pending == 1 && m_live)
        m_observer.DoStart();
}

void TVxSpeechSapi4::AudioStop()
{
    // m_pending at 0 means EndSpeech already accounted for this stop. Otherwise each stop counts
    // one request down, and only the last one, with m_live still set, is reported.
    if (m_pending == 0)
        return;
    if (--m_pending > 0 || !std::exchange(m_live, false))
        return;
    // The file is flushed before DoStop, so it is complete when the observer hears the stop.
    FlushSAPI4AudioFile();
    m_observer.DoStop();
}

void TVxSpeechSapi4::FlushSAPI4AudioFile()
{
    if (m_settings.Output == soFile && FIAF)
        (void)FIAF->Flush();
}

void TVxSpeechSapi4::Visual(quint32 Hints, const TTSMOUTH *Mouth)
{
    m_observer.DoVisual(Hints, Mouth);
}

void TVxSpeechSapi4::Error(const std::shared_ptr<ITTSErrorW> &ErrorObject, bool Warning)
{
    if (!ErrorObject)
        return;
    quint32 code = 0;
    QString message;
    (void)ErrorObject->GetErrorInfo(&code, &message);
    // The message is cut to 512 characters. Errors and warnings are passed on whichever request
    // they belong to.
    message.truncate(512);
    if (Warning)
        m_observer.DoWarning(qint32(code), message);
    else
        m_observer.DoError(qint32(code), message);
}

void TVxSpeechSapi4::WordPosition(quint32 ByteOffset)
{
    // The engine reports a byte offset into the wide-character text, two bytes per character. For
    // example, byte 10 becomes character 5.
    if (m_pending == 1 && m_live)
        m_observer.DoWord(ByteOffset >> 1);
}

#pragma once

#include "Sapi4Types.h"

#include <QString>

#include <WaveFileWriter.h>
#include <memory>

// The "SAPI 4" text-to-speech interfaces, as C++ abstract classes held by std::shared_ptr
// (a reference is a shared_ptr; releasing is resetting it). QueryInterface becomes the
// QueryInterface template below, a checked cast between interfaces of one object.
//
// Threads: create an engine, its audio destination and its sinks on one thread (the GUI
// thread) and call them only there. Every notification an engine raises reaches its sinks
// on that thread, through the thread's event loop, never inside the call that caused it.
namespace orv::sapi4 {

class IUnknown
{
public:
    virtual ~IUnknown() = default;
};

// Casts `object` to interface I; E_NOINTERFACE (and a null `out`) when it does not have it.
template<class I>
[[nodiscard]] HRESULT QueryInterface(const std::shared_ptr<IUnknown> &object,
                                     std::shared_ptr<I> *out)
{
    if (!out)
        return E_POINTER;
    *out = std::dynamic_pointer_cast<I>(object);
    return *out ? S_OK : E_NOINTERFACE;
}

// The error or warning object an engine hands to ITTSNotifySink2W::Error/Warning.
class ITTSErrorW : public virtual IUnknown
{
public:
    // The code and a message of at most 512 characters.
    virtual HRESULT GetErrorInfo(quint32 *code, QString *message) = 0;
};

// Engine notifications, registered with ITTSCentralW::Register.
class ITTSNotifySinkW : public virtual IUnknown
{
public:
    virtual HRESULT AttribChanged(quint32 dwAttribute) = 0;
    // Audio of a TextData request begins to play (or to be written, for a file).
    virtual HRESULT AudioStart(QWORD qTimeStamp) = 0;
    // The request's audio has ended: played out, written and flushed, failed or reset.
    virtual HRESULT AudioStop(QWORD qTimeStamp) = 0;
    // A phone begins to play on the sound card (file output has none); `pTTSMouth` is valid
    // for the call.
    virtual HRESULT Visual(QWORD qTimeStamp, char16_t cIPAPhoneme, char cEnginePhoneme,
                           quint32 dwHints, const TTSMOUTH *pTTSMouth)
        = 0;
};

// Registered under IID_ITTSNotifySink2W, the sink also receives errors and warnings.
class ITTSNotifySink2W : public ITTSNotifySinkW
{
public:
    // `error` stays valid for the call; keep the shared_ptr to hold it longer.
    virtual HRESULT Error(const std::shared_ptr<ITTSErrorW> &error) = 0;
    virtual HRESULT Warning(const std::shared_ptr<ITTSErrorW> &warning) = 0;
    virtual HRESULT VisualFuture(quint32 dwMilliseconds, QWORD qTimeStamp, char16_t cIPAPhoneme,
                                 char cEnginePhoneme, quint32 dwHints, const TTSMOUTH *pTTSMouth)
        = 0;
};

// Notifications about one TextData request, given with that request.
class ITTSBufNotifySink : public virtual IUnknown
{
public:
    // All of the request's text was processed (TTSBNS_ABORTED when it was reset).
    virtual HRESULT TextDataDone(QWORD qTimeStamp, quint32 dwFlags) = 0;
    virtual HRESULT TextDataStarted(QWORD qTimeStamp) = 0;
    // A "\Mrk=n\" tag was reached in the audio.
    virtual HRESULT BookMark(QWORD qTimeStamp, quint32 dwMarkNum) = 0;
    // The word at this byte offset into the request's UTF-16 text (2 x the character index)
    // begins to play.
    virtual HRESULT WordPosition(QWORD qTimeStamp, quint32 dwByteOffset) = 0;
};

// An audio destination handed to ITTSEnumW::Select.
class IAudio : public virtual IUnknown
{
};

// Speech goes into a WAVE file, by default PCM in the voice's own rate, 16-bit, mono.
class IAudioFile : public IAudio
{
public:
    // The WAVE format the files named afterwards are written in; the voice's audio is
    // converted to it. E_INVALIDARG for a format nothing here can encode (errorString() says
    // why), and the destination keeps its format.
    virtual HRESULT WaveFormatSet(const orv::audio::WaveFormat &format) = 0;
    // Names the file the next request writes (dwFlags 1: create or overwrite). Fails when
    // the file cannot be created there (read-only or missing folder...); a failure also clears
    // the destination, so a following TextData fails instead of writing the old file.
    virtual HRESULT Set(const QString &pszFile, quint32 dwFlags) = 0;
    // Completes the file on disk (header and data); nothing to do when it is complete.
    virtual HRESULT Flush() = 0;
    // The writing speed in 1/256 units of real time (256 = real time). Synthesis into a file
    // never waits for the clock, so every factor is met; the value is kept and reported.
    virtual HRESULT RealTimeGet(quint32 *pdwFactor) = 0;
    virtual HRESULT RealTimeSet(quint32 dwFactor) = 0;
    // Why the last Set or write failed.
    [[nodiscard]] virtual QString errorString() const = 0;
};

// Speech goes to the sound card (the program's own PulseAudio stream).
class IAudioMultiMediaDevice : public IAudio
{
};

// Attributes of one engine. A value outside the engine's range is set to the nearest value
// it supports, and the Get methods report that value.
class ITTSAttributesW : public virtual IUnknown
{
public:
    // Base pitch in Hz.
    virtual HRESULT PitchGet(quint16 *pwPitch) = 0;
    virtual HRESULT PitchSet(quint16 wPitch) = 0;
    // The share of real time the engine may take, in 1/256 units (0x100..0x8000). flite always
    // runs faster than it plays, so the value is only kept and reported.
    virtual HRESULT RealTimeGet(quint32 *pdwRealTime) = 0;
    virtual HRESULT RealTimeSet(quint32 dwRealTime) = 0;
    // Words per minute.
    virtual HRESULT SpeedGet(quint32 *pdwSpeed) = 0;
    virtual HRESULT SpeedSet(quint32 dwSpeed) = 0;
    // Low word left, high word right, 0..0xFFFF each; speech is mono and plays at the left level.
    virtual HRESULT VolumeGet(quint32 *pdwVolume) = 0;
    virtual HRESULT VolumeSet(quint32 dwVolume) = 0;
};

// The engine's own dialogs. hWndParent is the parent window's WId (0 for none). The dialogs
// are widgets, so they open only when the program installed them (Sapi4Dialogs.h);
// otherwise E_NOTIMPL.
class ITTSDialogsW : public virtual IUnknown
{
public:
    virtual HRESULT AboutDlg(quintptr hWndParent, const QString &pszTitle) = 0;
    virtual HRESULT GeneralDlg(quintptr hWndParent, const QString &pszTitle) = 0;
    virtual HRESULT LexiconDlg(quintptr hWndParent, const QString &pszTitle) = 0;
    virtual HRESULT TranslateDlg(quintptr hWndParent, const QString &pszTitle) = 0;
};

// One engine (a selected mode). The object also answers ITTSAttributesW and ITTSDialogsW.
// Releasing the last reference resets it and joins its worker; notifications not yet
// delivered by then are dropped, so stop (AudioReset) and let the AudioStop arrive first
// when a speech must end with its stop.
class ITTSCentralW : public virtual IUnknown
{
public:
    // Applies control tags at once ("\Spd=200\", "\Pit=120\", "\Vol=...\"), as if they were
    // attribute changes; they are never spoken.
    virtual HRESULT Inject(const QString &pszTag) = 0;
    virtual HRESULT ModeGet(TTSMODEINFOW *pttsInfo) = 0;
    // `iid` is IID_ITTSNotifySink2W or IID_ITTSNotifySinkW; E_NOINTERFACE when the sink does
    // not implement it. The engine holds the sink until UnRegister or its own release.
    virtual HRESULT Register(const std::shared_ptr<ITTSNotifySinkW> &pNotifyInterface,
                             const QUuid &iid, quint32 *pdwKey)
        = 0;
    virtual HRESULT UnRegister(quint32 dwKey) = 0;
    // Queues `text` for speaking and returns at once. Requests play in the order given. Each
    // accepted request brings, in order: TextDataStarted, at most one AudioStart, word
    // positions, bookmarks and visuals as they are heard, TextDataDone, and exactly one
    // AudioStop, also when it fails (after an Error) or is reset (a request reset while still
    // queued brings only its TextDataDone and AudioStop). With TTSDATAFLAG_TAGGED,
    // "\Tag=value\" control tags are interpreted and never spoken; "\\" is a backslash.
    // `iid` must be IID_ITTSBufNotifySink; pNotifyInterface may be null. A file destination
    // refuses the request (AUDERR_INVALIDPARAM) when no file was named since the last request.
    virtual HRESULT TextData(VOICECHARSET eCharacterSet, quint32 dwFlags, const QString &text,
                             const std::shared_ptr<ITTSBufNotifySink> &pNotifyInterface,
                             const QUuid &iid)
        = 0;
    // Holds the audio where it is (the sound-card stream is corked); AudioResume continues.
    virtual HRESULT AudioPause() = 0;
    virtual HRESULT AudioResume() = 0;
    // Drops every queued and playing request and ends a pause. Each dropped request still
    // gets its one AudioStop; nothing else of theirs arrives after this returns.
    virtual HRESULT AudioReset() = 0;
};

// Enumerates the installed modes, one per flite voice, in a fixed order.
class ITTSEnumW : public virtual IUnknown
{
public:
    // Copies up to `celt` modes into `rgelt`; `pceltFetched` gets the count (0 at the end).
    // S_FALSE when fewer than `celt` were left.
    virtual HRESULT Next(quint32 celt, TTSMODEINFOW *rgelt, quint32 *pceltFetched) = 0;
    virtual HRESULT Skip(quint32 celt) = 0;
    virtual HRESULT Reset() = 0;
    // Creates the engine of the mode `gModeID`, speaking into `pIAudio` (an IAudioFile or an
    // IAudioMultiMediaDevice). Each selection starts from the voice's defaults.
    virtual HRESULT Select(const QUuid &gModeID, std::shared_ptr<ITTSCentralW> *ppiTTSCentral,
                           const std::shared_ptr<IAudio> &pIAudio)
        = 0;
};

} // namespace orv::sapi4

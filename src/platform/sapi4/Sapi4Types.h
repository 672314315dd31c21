#pragma once

#include <QString>
#include <QUuid>

// Values and records of the "SAPI 4" text-to-speech family, kept in the shape the speech
// component was designed against. The engine behind it is flite.
namespace orv::sapi4 {

// COM-style result codes: 0 and positive succeed, negative fail.
using HRESULT = qint32;
using QWORD = quint64;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = qint32(0x80004005u);
inline constexpr HRESULT E_NOINTERFACE = qint32(0x80004002u);
inline constexpr HRESULT E_POINTER = qint32(0x80004003u);
inline constexpr HRESULT E_INVALIDARG = qint32(0x80070057u);
inline constexpr HRESULT E_ACCESSDENIED = qint32(0x80070005u);
inline constexpr HRESULT E_NOTIMPL = qint32(0x80004001u);
inline constexpr HRESULT E_UNEXPECTED = qint32(0x8000FFFFu);
// No audio destination can be opened (no sound server, unwritable file...).
inline constexpr HRESULT AUDERR_NODRIVER = qint32(0x80040204u);
// The destination has no file to write into.
inline constexpr HRESULT AUDERR_INVALIDPARAM = qint32(0x80040201u);

[[nodiscard]] constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
[[nodiscard]] constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

// Interface IDs the component names when it registers sinks and hands over text.
inline const QUuid IID_ITTSNotifySinkW { u"{C0FA8F40-4A46-101B-931A-00AA0047BA4F}" };
inline const QUuid IID_ITTSNotifySink2W { u"{599F77E1-E42E-11D1-BED8-006008317CE8}" };
inline const QUuid IID_ITTSBufNotifySink { u"{E4963D40-C743-11CD-80E5-00AA003E4B50}" };
inline const QUuid IID_ITTSEnumW { u"{6B837B20-4A47-101B-931A-00AA0047BA4F}" };
inline const QUuid IID_ITTSAttributesW { u"{1287A280-4A47-101B-931A-00AA0047BA4F}" };
inline const QUuid IID_ITTSDialogsW { u"{47F59D00-4A47-101B-931A-00AA0047BA4F}" };
inline const QUuid IID_IAudioFile { u"{FD7C2320-3D6D-11B9-C000-FED6CBA3B1A9}" };
inline const QUuid IID_IAudioMultiMediaDevice { u"{B68AD320-C743-11CD-80E5-00AA003E4B50}" };

// TextData character set and flags.
enum VOICECHARSET : quint32 {
    CHARSET_TEXT = 0,
    CHARSET_IPAPHONETIC = 1,
    CHARSET_ENGINEPHONETIC = 2
};
inline constexpr quint32 TTSDATAFLAG_TAGGED = 1;

// wGender, numbered as the component's gender names are ("Nature", "Male", "Female").
inline constexpr quint16 GENDER_NEUTRAL = 0;
inline constexpr quint16 GENDER_MALE = 1;
inline constexpr quint16 GENDER_FEMALE = 2;

// wAge.
inline constexpr quint16 TTSAGE_CHILD = 10;
inline constexpr quint16 TTSAGE_ADULT = 30;

// dwFeatures.
inline constexpr quint32 TTSFEATURE_ANYWORD = 0x1;
inline constexpr quint32 TTSFEATURE_VOLUME = 0x2;
inline constexpr quint32 TTSFEATURE_SPEED = 0x4;
inline constexpr quint32 TTSFEATURE_PITCH = 0x8;
inline constexpr quint32 TTSFEATURE_TAGGED = 0x10;
inline constexpr quint32 TTSFEATURE_WORDPOSITION = 0x80;
inline constexpr quint32 TTSFEATURE_PCOPTIMIZED = 0x100;
inline constexpr quint32 TTSFEATURE_FIXEDAUDIO = 0x400;
inline constexpr quint32 TTSFEATURE_THREADSAFE = 0x1000;

// dwInterfaces.
inline constexpr quint32 TTSI_ITTSATTRIBUTES = 0x2;
inline constexpr quint32 TTSI_ITTSCENTRAL = 0x4;
inline constexpr quint32 TTSI_ITTSDIALOGS = 0x8;

// AttribChanged attribute numbers.
inline constexpr quint32 TTSNSAC_REALTIME = 0;
inline constexpr quint32 TTSNSAC_PITCH = 1;
inline constexpr quint32 TTSNSAC_SPEED = 2;
inline constexpr quint32 TTSNSAC_VOLUME = 3;

// TextDataDone flags.
inline constexpr quint32 TTSBNS_ABORTED = 1;

struct LANGUAGEW
{
    quint16 LanguageID = 0;
    QString szDialect;
};

// One mode: a flite voice.
struct TTSMODEINFOW
{
    QUuid gEngineID;
    QString szMfgName;
    QString szProductName;
    QUuid gModeID;
    QString szModeName;
    LANGUAGEW Language;
    QString szSpeaker;
    QString szStyle;
    quint16 wGender = GENDER_NEUTRAL;
    quint16 wAge = 0;
    quint32 dwFeatures = 0;
    quint32 dwInterfaces = 0;
    quint32 dwEngineFeatures = 0;
};

// A mouth shape for the Visual notification.
struct TTSMOUTH
{
    quint8 bMouthHeight = 0;
    quint8 bMouthWidth = 0;
    quint8 bMouthUpturn = 0;
    quint8 bJawOpen = 0;
    quint8 bTeethUpperVisible = 0;
    quint8 bTeethLowerVisible = 0;
    quint8 bTonguePosn = 0;
    quint8 bLipTension = 0;
};

} // namespace orv::sapi4

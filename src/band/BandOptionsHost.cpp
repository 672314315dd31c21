#include "BandOptionsHost.h"

#include "FormOptions.h"
#include "SharedSpeech.h"
#include "VxAssert.h"
#include "VxLog.h"

using namespace Qt::StringLiterals;

namespace {

// The pages whose enabling rules run in the band: Audio Output (the MP3 quality group),
// Voices (its buttons), Speech Control (the ignore characters) and Pronunciation.
constexpr std::array<int, 4> RulePages { 1, 3, 5, 6 };

} // namespace

TBandOptionsHost::TBandOptionsHost(TVxSpeech &Speech, QIcon SpeakIcon)
    : m_speech(Speech)
    , m_speakIcon(std::move(SpeakIcon))
{ }

void TBandOptionsHost::OptTextToX(const QString &sText, bool)
{
    // The band speaks the text unchanged, and only while its speech goes to the speakers.
    SpeakIfGeneral(sText);
}

bool TBandOptionsHost::OptRunsPageRules(int PageIndex) const
{
    return std::find(RulePages.begin(), RulePages.end(), PageIndex) != RulePages.end();
}

QStringList TBandOptionsHost::OptLockedControls() const
{
    return { u"chkAutoNext"_s,  u"chkIsRepeat"_s,   u"chkTray"_s,       u"grpTray"_s,
             u"lblDocDir"_s,    u"edtDocDir"_s,     u"grpEdt"_s,        u"grp02Clipboard"_s,
             u"grp04Hotkeys"_s, u"lblJump"_s,       u"spnJump"_s,       u"cboSpdStp"_s,
             u"lblSpdStp"_s,    u"grpTypeSpk"_s,    u"grp07CtrlTags"_s, u"grp08Misc"_s,
             u"grp09Alarm"_s,   u"grp10Reminders"_s };
}

void ShowBandOptions(QWidget *Parent, const QIcon &SpeakIcon)
{
    try {
        TVxSpeech *speech = msMain();
        if (!BandAssert(speech != nullptr, u"the speech object msMain exists") || !speech)
            return;
        TBandOptionsHost host(*speech, SpeakIcon);
        TfrmOptions form(host, Parent);
        form.exec();
    } catch (...) {
        LogCurrentException(Parent);
    }
}

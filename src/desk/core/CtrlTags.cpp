/*
 * Builds the flite control tag text for a Tools menu number; the pause, volume, speed and pitch
 * values are read from section "frmOptions" at each call, with 0 for a missing key.
 */
#include "CtrlTags.h"

#include "VxApp.h"
#include "VxConfig.h"

using namespace Qt::StringLiterals;

namespace {

int OptionValue(const QString &Name)
{
    return AppConfig->GetInt(Name, 0, u"frmOptions"_s);
}

// A pause of Seconds, written in milliseconds.
QString PauseTag(int Seconds)
{
    // Appending the text "000" turns seconds into milliseconds, so 2 gives "\Pau=2000\" and 0
    // gives "\Pau=0000\".
    return u"\\Pau="_s + QString::number(Seconds) + u"000\\"_s;
}

} // namespace

QString CtrlTagText(int nTag)
{
    switch (nTag) {
    case 0:
        return PauseTag(OptionValue(u"spnShortPau.Value"_s));
    case 1:
        return PauseTag(OptionValue(u"spnLongPau.Value"_s));
    case 2:
        return u"\\Chr=\"Whisper\"\\"_s;
    case 3:
        return u"\\Chr=\"Monotone\"\\"_s;
    case 4:
        return u"\\Chr=\"Normal\"\\"_s;
    case 5:
        return u"\\Emp\\"_s;
    case 6:
        return u"\\Vol=%1\\"_s.arg(OptionValue(u"spnVol.Value"_s));
    case 7:
        return u"\\Spd=%1\\"_s.arg(OptionValue(u"spnSpd.Value"_s));
    case 8:
        return u"\\Pit=%1\\"_s.arg(OptionValue(u"spnPit.Value"_s));
    default:
        return QString();
    }
}

#include "VoiceSettings.h"

#include "VxApp.h"
#include "VxConfig.h"
#include "VxSpeech.h"

#include <QSet>
#include <QStringList>

using namespace Qt::StringLiterals;

int FindEngineIndex(const TEngineInfoList &Engines, const QString &ID)
{
    for (qsizetype i = 0; i < Engines.size(); ++i) {
        if (Engines[i].ID == ID)
            return int(i);
    }
    return -1;
}

int FindEngineIndex(const QString &ID)
{
    return msMain ? FindEngineIndex(msMain->Engines(), ID) : -1;
}

namespace {

// A key that names an installed engine only in other letter case still belongs to it: the
// store finds keys without regard to case, so this is the same entry.
int findConfiguredEngine(const TEngineInfoList &Engines, const QString &Key)
{
    const int exact = FindEngineIndex(Engines, Key);
    if (exact >= 0)
        return exact;
    for (qsizetype i = 0; i < Engines.size(); ++i) {
        if (Engines[i].ID.compare(Key, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

} // namespace

void EnumVoiceSettings(const TEngineInfoList &Engines, const TVxConfig &Config,
                       const TEnumVoicesProc &Proc)
{
    const QString section = VoicesSection.toString();
    QStringList keys;
    Config.ReadSection(section, &keys);

    QSet<int> listed;
    for (const QString &key : std::as_const(keys)) {
        const int index = findConfiguredEngine(Engines, key);
        if (index < 0 || listed.contains(index))
            continue;
        listed.insert(index);
        const QStringList fields = Config.GetStr(key, QString(), section).split(u';');
        const TEngineInfo &engine = Engines[index];
        Proc(fields.value(0) != "0"_L1, fields.value(1), engine.Gender, engine.Vendor, index);
    }
    for (qsizetype i = 0; i < Engines.size(); ++i) {
        if (!listed.contains(int(i)))
            Proc(true, Engines[i].Name, Engines[i].Gender, Engines[i].Vendor, int(i));
    }
}

void EnumVoiceSettings(const TEnumVoicesProc &Proc)
{
    if (msMain && AppConfig)
        EnumVoiceSettings(msMain->Engines(), *AppConfig, Proc);
}

bool IsCtrlAltShortcut(QStringView ShortCut)
{
    // The class library writes the modifiers first and always in this order.
    bool ctrl = false;
    bool alt = false;
    if (ShortCut.startsWith(u"Shift+"))
        ShortCut = ShortCut.sliced(6);
    if (ShortCut.startsWith(u"Ctrl+")) {
        ctrl = true;
        ShortCut = ShortCut.sliced(5);
    }
    if (ShortCut.startsWith(u"Alt+")) {
        alt = true;
        ShortCut = ShortCut.sliced(4);
    }
    return ctrl && alt;
}

bool IsCtrlAltShortcut(QKeyCombination ShortCut)
{
    const Qt::KeyboardModifiers mods = ShortCut.keyboardModifiers();
    return mods.testFlag(Qt::ControlModifier) && mods.testFlag(Qt::AltModifier);
}

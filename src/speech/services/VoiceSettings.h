#pragma once

#include "EngineInfo.h"

#include <QKeyCombination>
#include <QString>
#include <QStringView>

#include <functional>

class TVxConfig;

// Section of config.ini that holds the user's voice list: one key per engine ID in the
// user's order, each value "flag;name" ("0" disabled, anything else enabled).
inline constexpr QStringView VoicesSection = u"Voices";

// Receives one voice: whether it is offered for speaking, its display name, the engine's
// gender and vendor, and its index in the engine list.
using TEnumVoicesProc = std::function<void(
    bool bEnabled, const QString &sName, const QString &sGender, const QString &sVendor, int nIdx)>;

// The index of the engine whose ID equals ID exactly (with letter case); -1 when none does.
[[nodiscard]] int FindEngineIndex(const TEngineInfoList &Engines, const QString &ID);
// The same over msMain's engine list; -1 when there is no speech object.
[[nodiscard]] int FindEngineIndex(const QString &ID);

// The one voice order of the system: first the configured voices of section "Voices" in
// their stored order (keys of engines that are not installed are skipped), then every
// installed engine not configured yet, enabled and under its own name, in engine order.
// A key that differs from an engine's ID only in letter case counts as that engine's.
void EnumVoiceSettings(const TEngineInfoList &Engines, const TVxConfig &Config,
                       const TEnumVoicesProc &Proc);
// The same over msMain's engines and AppConfig; calls nothing when either is missing.
void EnumVoiceSettings(const TEnumVoicesProc &Proc);

// Whether a shortcut, as the class library writes it ("Shift+Ctrl+Alt+Z"), holds both Ctrl
// and Alt, with or without Shift.
[[nodiscard]] bool IsCtrlAltShortcut(QStringView ShortCut);
[[nodiscard]] bool IsCtrlAltShortcut(QKeyCombination ShortCut);

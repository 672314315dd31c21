#pragma once

#include <QKeySequence>
#include <QString>

// Shortcuts as the class library keeps them: a virtual-key code in the low byte with Shift,
// Ctrl and Alt flags, and as it writes them ("Shift+Ctrl+Alt+X", "BkSp", "PgDn", "Ins",
// "Del"). That text is what the configuration stores; QKeySequence is what Qt actions use.
// Every conversion goes through one key table, so text, value and key sequence always agree.

using TShortCut = quint16;

inline constexpr TShortCut scNone = 0;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scKeyMask = 0x00FF;

// "Shift+", "Ctrl+", "Alt+" in that order, then the key's name; empty for 0 or a key the
// class library has no name for.
[[nodiscard]] QString ShortCutToText(TShortCut ShortCut);
// Modifier prefixes in any order and case, then a key name in any case; 0 when the text names
// no key.
[[nodiscard]] TShortCut TextToShortCut(const QString &Text);

// 0 for an empty sequence, one of several chords, the Meta key or a key without a name.
[[nodiscard]] TShortCut KeySequenceToShortCut(const QKeySequence &Sequence);
[[nodiscard]] QKeySequence ShortCutToKeySequence(TShortCut ShortCut);

[[nodiscard]] QString KeySequenceToText(const QKeySequence &Sequence);
[[nodiscard]] QKeySequence TextToKeySequence(const QString &Text);

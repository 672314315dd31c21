/*
 * Converts shortcuts between three forms: the packed value, its text and a QKeySequence. All three
 * go through one table indexed by virtual-key code, built on first use. The table is filled from
 * the listed named keys plus generated digits, letters and F1 to F24, and it keeps a reverse index
 * of case-folded names. Text is parsed by stripping modifier prefixes and looking up the name that
 * is left. Key sequences are mapped by turning Qt modifiers into flags, normalising Backtab and
 * the keypad's Enter, and falling back from keypad keys to main keys and from shifted symbols to
 * their base key.
 */
#include "VxShortcut.h"

#include <QHash>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// One row of the key table: the virtual-key code, the Qt key, whether Qt reports the key with the
// keypad modifier, and a fixed name. A null name means the name is derived in name().
struct TKeyName
{
    quint8 vk = 0;
    Qt::Key key = Qt::Key_unknown;
    bool keypad = false;
    const char16_t *name = nullptr;
};

// Keys whose name is not their character; letters, digits and function keys follow below.
constexpr std::array kNamedKeys {
    TKeyName { 0x08, Qt::Key_Backspace, false, u"BkSp" },
    TKeyName { 0x09, Qt::Key_Tab, false, u"Tab" },
    TKeyName { 0x0D, Qt::Key_Return, false, u"Enter" },
    TKeyName { 0x13, Qt::Key_Pause, false, u"Pause" },
    TKeyName { 0x1B, Qt::Key_Escape, false, u"Esc" },
    TKeyName { 0x20, Qt::Key_Space, false, u"Space" },
    TKeyName { 0x21, Qt::Key_PageUp, false, u"PgUp" },
    TKeyName { 0x22, Qt::Key_PageDown, false, u"PgDn" },
    TKeyName { 0x23, Qt::Key_End, false, u"End" },
    TKeyName { 0x24, Qt::Key_Home, false, u"Home" },
    TKeyName { 0x25, Qt::Key_Left, false, u"Left" },
    TKeyName { 0x26, Qt::Key_Up, false, u"Up" },
    TKeyName { 0x27, Qt::Key_Right, false, u"Right" },
    TKeyName { 0x28, Qt::Key_Down, false, u"Down" },
    TKeyName { 0x2D, Qt::Key_Insert, false, u"Ins" },
    TKeyName { 0x2E, Qt::Key_Delete, false, u"Del" },
    TKeyName { 0x60, Qt::Key_0, true, u"Num 0" },
    TKeyName { 0x61, Qt::Key_1, true, u"Num 1" },
    TKeyName { 0x62, Qt::Key_2, true, u"Num 2" },
    TKeyName { 0x63, Qt::Key_3, true, u"Num 3" },
    TKeyName { 0x64, Qt::Key_4, true, u"Num 4" },
    TKeyName { 0x65, Qt::Key_5, true, u"Num 5" },
    TKeyName { 0x66, Qt::Key_6, true, u"Num 6" },
    TKeyName { 0x67, Qt::Key_7, true, u"Num 7" },
    TKeyName { 0x68, Qt::Key_8, true, u"Num 8" },
    TKeyName { 0x69, Qt::Key_9, true, u"Num 9" },
    TKeyName { 0x6A, Qt::Key_Asterisk, true, u"Num *" },
    TKeyName { 0x6B, Qt::Key_Plus, true, u"Num +" },
    TKeyName { 0x6D, Qt::Key_Minus, true, u"Num -" },
    TKeyName { 0x6E, Qt::Key_Period, true, u"Num Del" },
    TKeyName { 0x6F, Qt::Key_Slash, true, u"Num /" },
    TKeyName { 0xBA, Qt::Key_Semicolon, false, u";" },
    TKeyName { 0xBB, Qt::Key_Equal, false, u"=" },
    TKeyName { 0xBC, Qt::Key_Comma, false, u"," },
    TKeyName { 0xBD, Qt::Key_Minus, false, u"-" },
    TKeyName { 0xBE, Qt::Key_Period, false, u"." },
    TKeyName { 0xBF, Qt::Key_Slash, false, u"/" },
    TKeyName { 0xC0, Qt::Key_QuoteLeft, false, u"`" },
    TKeyName { 0xDB, Qt::Key_BracketLeft, false, u"[" },
    TKeyName { 0xDC, Qt::Key_Backslash, false, u"\\" },
    TKeyName { 0xDD, Qt::Key_BracketRight, false, u"]" },
    TKeyName { 0xDE, Qt::Key_Apostrophe, false, u"'" },
};

// The symbols Shift gives on the keys of a US keyboard.
constexpr std::array<std::pair<Qt::Key, Qt::Key>, 21> kShiftedSymbols { {
    { Qt::Key_Exclam, Qt::Key_1 },
    { Qt::Key_At, Qt::Key_2 },
    { Qt::Key_NumberSign, Qt::Key_3 },
    { Qt::Key_Dollar, Qt::Key_4 },
    { Qt::Key_Percent, Qt::Key_5 },
    { Qt::Key_AsciiCircum, Qt::Key_6 },
    { Qt::Key_Ampersand, Qt::Key_7 },
    { Qt::Key_Asterisk, Qt::Key_8 },
    { Qt::Key_ParenLeft, Qt::Key_9 },
    { Qt::Key_ParenRight, Qt::Key_0 },
    { Qt::Key_Underscore, Qt::Key_Minus },
    { Qt::Key_Plus, Qt::Key_Equal },
    { Qt::Key_BraceLeft, Qt::Key_BracketLeft },
    { Qt::Key_BraceRight, Qt::Key_BracketRight },
    { Qt::Key_Bar, Qt::Key_Backslash },
    { Qt::Key_Colon, Qt::Key_Semicolon },
    { Qt::Key_QuoteDbl, Qt::Key_Apostrophe },
    { Qt::Key_Less, Qt::Key_Comma },
    { Qt::Key_Greater, Qt::Key_Period },
    { Qt::Key_Question, Qt::Key_Slash },
    { Qt::Key_AsciiTilde, Qt::Key_QuoteLeft },
} };

// F1 to F24 take the codes 0x70 to 0x87.
constexpr quint8 kVkF1 = 0x70;
constexpr int kFunctionKeys = 24;

// The one key table, built once: every virtual-key code with its Qt key and name.
struct TKeyTable
{
    // Indexed by virtual-key code. A code no row fills keeps Qt::Key_unknown and no name, and so
    // has no text.
    std::array<TKeyName, 256> byVk {};
    // Every name, case-folded, to its first key code.
    QHash<QString, quint8> byName;

    // Named keys, digits, letters and function keys fill disjoint codes, so the fill order does
    // not matter. The name index is built last from name(), so it also holds generated names such
    // as "a" or "f12", case-folded.
    TKeyTable()
    {
        for (const TKeyName &entry : kNamedKeys)
            byVk[entry.vk] = entry;
        for (int i = 0; i < 10; ++i)
            byVk[0x30 + i] = { static_cast<quint8>(0x30 + i), static_cast<Qt::Key>(Qt::Key_0 + i),
                               false, nullptr };
        for (int i = 0; i < 26; ++i)
            byVk[0x41 + i] = { static_cast<quint8>(0x41 + i), static_cast<Qt::Key>(Qt::Key_A + i),
                               false, nullptr };
        for (int i = 0; i < kFunctionKeys; ++i)
            byVk[kVkF1 + i] = { static_cast<quint8>(kVkF1 + i),
                                static_cast<Qt::Key>(Qt::Key_F1 + i), false, nullptr };
        // Code 0 is never indexed, so vkOfName and vkOfKey can use 0 for "no key".
        for (int vk = 1; vk < 256; ++vk) {
            const QString known = name(static_cast<quint8>(vk)).toCaseFolded();
            if (!known.isEmpty() && !byName.contains(known))
                byName.insert(known, static_cast<quint8>(vk));
        }
    }

    [[nodiscard]] QString name(quint8 vk) const
    {
        const TKeyName &entry = byVk[vk];
        if (entry.name)
            return QString::fromUtf16(entry.name);
        // For example, 0x7B gives "F12" (0x7B - 0x70 + 1).
        if (vk >= kVkF1 && vk < kVkF1 + kFunctionKeys)
            return u"F%1"_s.arg(vk - kVkF1 + 1);
        // Digits and letters use the codes of their own characters, so vk 0x41 reads as "A".
        if (entry.key != Qt::Key_unknown)
            return QString(QChar(static_cast<char16_t>(vk)));
        return QString();
    }

    [[nodiscard]] quint8 vkOfName(const QString &name) const
    {
        return byName.value(name.toCaseFolded(), 0);
    }

    // A linear scan that takes the lowest code whose key and keypad flag both match. Qt::Key_Minus
    // gives 0xBD, and with keypad true it gives 0x6D.
    [[nodiscard]] quint8 vkOfKey(Qt::Key key, bool keypad) const
    {
        for (int vk = 1; vk < 256; ++vk) {
            if (byVk[vk].key == key && byVk[vk].keypad == keypad)
                return static_cast<quint8>(vk);
        }
        return 0;
    }
};

// A function-local static is initialised only once, even across threads.
const TKeyTable &keyTable()
{
    static const TKeyTable table;
    return table;
}

struct TModifierName
{
    TShortCut flag;
    const char16_t *prefix;
};

// This order fixes the written order of the prefixes: "Shift+Ctrl+Alt+".
constexpr std::array kModifiers {
    TModifierName { scShift, u"Shift+" },
    TModifierName { scCtrl, u"Ctrl+" },
    TModifierName { scAlt, u"Alt+" },
};

} // namespace

// Example: scCtrl | 0x41 is 0x4041 and reads "Ctrl+A". The modifier bits are only read once the
// key has a name.
QString ShortCutToText(TShortCut ShortCut)
{
    const QString key = keyTable().name(static_cast<quint8>(ShortCut & scKeyMask));
    if (key.isEmpty())
        return QString();
    QString text;
    for (const TModifierName &modifier : kModifiers) {
        if (ShortCut & modifier.flag)
            text += QString::fromUtf16(modifier.prefix);
    }
    return text + key;
}

TShortCut TextToShortCut(const QString &Text)
{
    TShortCut flags = scNone;
    // A view of what is left, so a long run of prefixes is taken off without copying the rest
    // at every step.
    QStringView rest = Text;
    bool found = true;
    // Each pass tries all three prefixes, and the loop stops after a pass that takes none, so the
    // prefixes may come in any order. For "ctrl+shift+Num +", the first pass takes Ctrl, the
    // second Shift and the third nothing; "Num +" is 0x6B, so the result is 0x606B. A prefix is
    // only taken when text follows it, so "Shift+" alone is looked up as a key name and gives 0.
    while (found) {
        found = false;
        for (const TModifierName &modifier : kModifiers) {
            const QStringView prefix(modifier.prefix);
            // "Num +" and "+" alone are key names, not a modifier's separator.
            if (rest.size() > prefix.size() && rest.startsWith(prefix, Qt::CaseInsensitive)) {
                flags |= modifier.flag;
                rest = rest.mid(prefix.size());
                found = true;
            }
        }
    }
    const quint8 vk = keyTable().vkOfName(rest.toString());
    return vk == 0 ? scNone : static_cast<TShortCut>(flags | vk);
}

TShortCut KeySequenceToShortCut(const QKeySequence &Sequence)
{
    if (Sequence.count() != 1)
        return scNone;
    const QKeyCombination combination = Sequence[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    if (modifiers & Qt::MetaModifier)
        return scNone;
    Qt::Key key = combination.key();
    TShortCut flags = scNone;
    if (modifiers & Qt::ShiftModifier)
        flags |= scShift;
    if (modifiers & Qt::ControlModifier)
        flags |= scCtrl;
    if (modifiers & Qt::AltModifier)
        flags |= scAlt;
    // Qt reports Shift+Tab as its own key and the keypad's Enter apart from Return.
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        flags |= scShift;
    }
    bool keypad = (modifiers & Qt::KeypadModifier) != 0;
    // Both Enter keys become Return on code 0x0D, which has no keypad row.
    if (key == Qt::Key_Enter) {
        key = Qt::Key_Return;
        keypad = false;
    }
    quint8 vk = keyTable().vkOfKey(key, keypad);
    // A keypad key without its own row, such as Qt::Key_Home with the keypad modifier, falls back
    // to the main key, here 0x24.
    if (vk == 0 && keypad)
        vk = keyTable().vkOfKey(key, false);
    // With Shift held Qt names the symbol typed ("!"), the class library the key pressed ("1").
    if (vk == 0 && (flags & scShift)) {
        // Example: Shift+8 arrives as Qt::Key_Asterisk without the keypad modifier. The only
        // Asterisk row is the keypad's, so both lookups fail and this pair maps the key to
        // Qt::Key_8, giving scShift | 0x38. Without Shift, such symbols give 0.
        for (const auto &[symbol, base] : kShiftedSymbols) {
            if (symbol == key)
                vk = keyTable().vkOfKey(base, false);
        }
    }
    return vk == 0 ? scNone : static_cast<TShortCut>(flags | vk);
}

// A keypad row adds Qt::KeypadModifier, so 0x6B becomes Qt::Key_Plus on the keypad, which converts
// back to 0x6B.
QKeySequence ShortCutToKeySequence(TShortCut ShortCut)
{
    const TKeyName &entry = keyTable().byVk[ShortCut & scKeyMask];
    if (entry.key == Qt::Key_unknown)
        return QKeySequence();
    Qt::KeyboardModifiers modifiers;
    if (ShortCut & scShift)
        modifiers |= Qt::ShiftModifier;
    if (ShortCut & scCtrl)
        modifiers |= Qt::ControlModifier;
    if (ShortCut & scAlt)
        modifiers |= Qt::AltModifier;
    if (entry.keypad)
        modifiers |= Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(modifiers, entry.key));
}

// Both text conversions pass through the packed value, so a sequence with no shortcut gives an
// empty text, and an unknown text gives an empty sequence.
QString KeySequenceToText(const QKeySequence &Sequence)
{
    return ShortCutToText(KeySequenceToShortCut(Sequence));
}

QKeySequence TextToKeySequence(const QString &Text)
{
    return ShortCutToKeySequence(TextToShortCut(Text));
}

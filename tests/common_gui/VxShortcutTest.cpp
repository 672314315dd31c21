/*
 * Tests conversions among three forms of a keyboard shortcut: a TShortCut value built from sc
 * modifier flags ORed with a key code, its display text, and a QKeySequence. A parameterised table
 * puts every row through all six conversions, so text, value and sequence must map onto one
 * another in both directions. Separate tests cover several other rules. Reading is insensitive to
 * case and order, while writing keeps a fixed order. Inputs that name no key are refused. Very
 * long repeated prefixes are read, and Qt-only keys fold onto existing names.
 */
#include "VxShortcut.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One table row; text is a char16_t literal so rows can be constant initialisers, and keys is a
// single chord.
struct ShortcutCase
{
    const char16_t *text;
    TShortCut value;
    QKeyCombination keys;
};

class ShortcutTable : public ::testing::TestWithParam<ShortcutCase>
{
};

// Each row must survive every conversion both ways.
TEST_P(ShortcutTable, ConvertsBothWays)
{
    const ShortcutCase &c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    // Built from one combination, so the comparison also checks that ShortCutToKeySequence adds no
    // second chord.
    const QKeySequence sequence(c.keys);
    EXPECT_EQ(ShortCutToText(c.value), text);
    EXPECT_EQ(TextToShortCut(text), c.value);
    EXPECT_EQ(ShortCutToKeySequence(c.value), sequence);
    EXPECT_EQ(KeySequenceToShortCut(sequence), c.value);
    EXPECT_EQ(KeySequenceToText(sequence), text);
    EXPECT_EQ(TextToKeySequence(text), sequence);
}

// Letters and digits use their uppercase character as key code ('X', '5'), while other keys use
// numeric codes paired here with their names, such as 0x22 for PgDn. Keypad keys carry
// KeypadModifier on the Qt side but show as "Num" in text, e.g. Ctrl plus Keypad and Key_Plus is
// "Ctrl+Num +".
INSTANTIATE_TEST_SUITE_P(
    ClassLibraryNames, ShortcutTable,
    ::testing::Values(
        ShortcutCase { u"Shift+Ctrl+Alt+X", scShift | scCtrl | scAlt | 'X',
                       Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::Key_X },
        ShortcutCase { u"Ctrl+Alt+Z", scCtrl | scAlt | 'Z', Qt::CTRL | Qt::ALT | Qt::Key_Z },
        ShortcutCase { u"BkSp", 0x08, QKeyCombination(Qt::Key_Backspace) },
        ShortcutCase { u"Ctrl+PgDn", scCtrl | 0x22, Qt::CTRL | Qt::Key_PageDown },
        ShortcutCase { u"PgUp", 0x21, QKeyCombination(Qt::Key_PageUp) },
        ShortcutCase { u"Shift+Ins", scShift | 0x2D, Qt::SHIFT | Qt::Key_Insert },
        ShortcutCase { u"Ctrl+Del", scCtrl | 0x2E, Qt::CTRL | Qt::Key_Delete },
        ShortcutCase { u"Esc", 0x1B, QKeyCombination(Qt::Key_Escape) },
        ShortcutCase { u"Enter", 0x0D, QKeyCombination(Qt::Key_Return) },
        ShortcutCase { u"Ctrl+Up", scCtrl | 0x26, Qt::CTRL | Qt::Key_Up },
        ShortcutCase { u"F1", 0x70, QKeyCombination(Qt::Key_F1) },
        ShortcutCase { u"Alt+F12", scAlt | 0x7B, Qt::ALT | Qt::Key_F12 },
        ShortcutCase { u"Ctrl+5", scCtrl | '5', Qt::CTRL | Qt::Key_5 },
        ShortcutCase { u"Ctrl+Num +", scCtrl | 0x6B,
                       QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus) },
        ShortcutCase { u"Num 0", 0x60, QKeyCombination(Qt::KeypadModifier, Qt::Key_0) },
        ShortcutCase { u"Ctrl+-", scCtrl | 0xBD, Qt::CTRL | Qt::Key_Minus },
        ShortcutCase { u"Ctrl+Space", scCtrl | 0x20, Qt::CTRL | Qt::Key_Space }));

TEST(Shortcut, ReadsAnyCaseAndOrderButWritesTheClassLibraryOrder)
{
    // Lower case and reversed modifier order are read, but text is always written Shift, Ctrl, Alt
    // as in the table rows.
    EXPECT_EQ(TextToShortCut(u"alt+ctrl+shift+x"_s), scShift | scCtrl | scAlt | 'X');
    EXPECT_EQ(ShortCutToText(TextToShortCut(u"ALT+CTRL+pgdn"_s)), u"Ctrl+Alt+PgDn"_s);
}

TEST(Shortcut, RefusesWhatNamesNoKey)
{
    // Each text lacks a usable key: empty, a modifier with nothing after it, modifiers only, an
    // unknown modifier, or two characters.
    for (const QString &text : { QString(), u"Ctrl+"_s, u"Ctrl+Alt"_s, u"Hyper+X"_s, u"XY"_s })
        EXPECT_EQ(TextToShortCut(text), scNone) << qPrintable(text);
    EXPECT_EQ(ShortCutToText(scNone), QString());
    // A bare modifier flag with no key writes as empty text, the same as scNone.
    EXPECT_EQ(ShortCutToText(scCtrl), QString());
    // The Windows key is never part of a shortcut, and only single chords are shortcuts.
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::META | Qt::Key_X)), scNone);
    // A two-chord sequence cannot be packed into one value, so it yields scNone.
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_C)),
              scNone);
}

// A stored hotkey text of a megabyte (a file edited by hand): its repeated prefixes are read
// as one modifier, with or without a key after them.
TEST(Shortcut, ReadsHugeRepeatedPrefixes)
{
    // 200000 copies of "Ctrl+" make a million characters, all read as the single Ctrl flag.
    const QString prefixes = u"Ctrl+"_s.repeated(200000);
    EXPECT_EQ(TextToShortCut(prefixes + u"A"_s), scCtrl | 'A');
    EXPECT_EQ(TextToShortCut(u"Shift+Alt+"_s.repeated(100000) + u"Num +"_s),
              scShift | scAlt | 0x6B);
    // The same prefixes with no key after them name no key, as "Ctrl+" does.
    EXPECT_EQ(TextToShortCut(prefixes), scNone);
}

TEST(Shortcut, FoldsQtOnlyKeysIntoTheirClassLibraryKey)
{
    // Backtab with Shift becomes Shift+Tab; keypad Enter and keypad Left drop the keypad flag and
    // take the plain key names.
    EXPECT_EQ(KeySequenceToText(QKeySequence(Qt::SHIFT | Qt::Key_Backtab)), u"Shift+Tab"_s);
    EXPECT_EQ(KeySequenceToText(QKeySequence(QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter))),
              u"Enter"_s);
    EXPECT_EQ(KeySequenceToText(QKeySequence(QKeyCombination(Qt::KeypadModifier, Qt::Key_Left))),
              u"Left"_s);
    // Qt names the symbol Shift typed; the class library names the key.
    EXPECT_EQ(KeySequenceToText(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Exclam)),
              u"Shift+Ctrl+1"_s);
    EXPECT_EQ(KeySequenceToText(QKeySequence(Qt::SHIFT | Qt::Key_Question)), u"Shift+/"_s);
    // '!' without Shift names no key of its own, so the text is empty.
    EXPECT_EQ(KeySequenceToText(QKeySequence(Qt::CTRL | Qt::Key_Exclam)), QString());
}

} // namespace

#include "VirtualKeys.h"

#include <QtCore/qnamespace.h>

#include <array>
#include <utility>

namespace orv::com {

namespace {

// Letters, digits and function keys run in the same order in both, so only the rest needs a
// row.
constexpr std::array<std::pair<int, WPARAM>, 22> KeyTable { {
    { Qt::Key_Backspace, VK_BACK }, { Qt::Key_Tab, VK_TAB },       { Qt::Key_Return, VK_RETURN },
    { Qt::Key_Enter, VK_RETURN },   { Qt::Key_Shift, 0x10 },       { Qt::Key_Control, 0x11 },
    { Qt::Key_Alt, 0x12 },          { Qt::Key_Pause, 0x13 },       { Qt::Key_Escape, VK_ESCAPE },
    { Qt::Key_Space, 0x20 },        { Qt::Key_PageUp, 0x21 },      { Qt::Key_PageDown, 0x22 },
    { Qt::Key_End, VK_END },        { Qt::Key_Home, VK_HOME },     { Qt::Key_Left, VK_LEFT },
    { Qt::Key_Up, VK_UP },          { Qt::Key_Right, VK_RIGHT },   { Qt::Key_Down, VK_DOWN },
    { Qt::Key_Insert, 0x2D },       { Qt::Key_Delete, VK_DELETE }, { Qt::Key_Menu, 0x5D },
    { Qt::Key_Backtab, VK_TAB },
} };

constexpr bool IsLetterOrDigit(int key)
{
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
}

} // namespace

WPARAM VirtualKeyFromQtKey(int qtKey)
{
    if (IsLetterOrDigit(qtKey))
        return static_cast<WPARAM>(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return 0x70 + static_cast<WPARAM>(qtKey - Qt::Key_F1);
    for (const auto &[key, virtualKey] : KeyTable) {
        if (key == qtKey)
            return virtualKey;
    }
    return 0;
}

int QtKeyFromVirtualKey(WPARAM virtualKey)
{
    const int code = static_cast<int>(virtualKey);
    if (IsLetterOrDigit(code))
        return code;
    if (virtualKey >= 0x70 && virtualKey <= 0x7B)
        return Qt::Key_F1 + static_cast<int>(virtualKey - 0x70);
    // The first row of a code is the key it stands for (Return before Enter, Tab before
    // Backtab).
    for (const auto &[key, vk] : KeyTable) {
        if (vk == virtualKey)
            return key;
    }
    return 0;
}

} // namespace orv::com

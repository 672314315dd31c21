/*
 * Converts between the stored colour number and QColor. A plain number is unpacked as red, green
 * and blue bytes. A negative number is a system index, mapped to a palette role and group.
 */
#include "VxColor.h"

#include <QGuiApplication>

namespace {

// The desktop scheme's colours by their system index, as palette roles.
QPalette::ColorRole SystemColorRole(int Index, QPalette::ColorGroup &Group)
{
    Group = QPalette::Active;
    // The group is set first, so only the disabled-text case has to change it.
    switch (Index) {
    case 5: // window background
        return QPalette::Base;
    case 7: // menu text
    case 9: // caption text
    case 18: // button text
        return QPalette::ButtonText;
    case 8: // window text
        return QPalette::Text;
    case 13:
        return QPalette::Highlight;
    case 14:
        return QPalette::HighlightedText;
    case 16:
        return QPalette::Dark;
    case 17:
        Group = QPalette::Disabled;
        return QPalette::Text;
    case 20:
        return QPalette::Light;
    case 21:
        return QPalette::Shadow;
    case 22:
        return QPalette::Midlight;
    case 23:
        return QPalette::ToolTipText;
    case 24:
        return QPalette::ToolTipBase;
    case 26:
        return QPalette::Link;
    default: // faces, frames, scroll bars, desktop and captions
        return QPalette::Button;
    }
}

} // namespace

QColor ColorToQColor(TColor Color, const QPalette &Palette)
{
    if (IsSystemColor(Color)) {
        QPalette::ColorGroup group = QPalette::Active;
        // For example, clBtnFace is 0xFF00000F, which is negative. Its low byte, 15, falls to the
        // default case, so it becomes the active Button colour of Palette.
        const QPalette::ColorRole role = SystemColorRole(Color & 0xFF, group);
        return Palette.color(group, role);
    }
    const auto v = static_cast<quint32>(Color);
    // For example, clRed is 0x0000FF, which gives red 255, green 0 and blue 0.
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

QColor ColorToQColor(TColor Color)
{
    return ColorToQColor(Color, QGuiApplication::palette());
}

TColor QColorToColor(const QColor &Color)
{
    // toRgb first, so an HSV or CMYK colour still yields its red, green and blue parts.
    const QColor c = Color.toRgb();
    return static_cast<TColor>(static_cast<quint32>(c.red())
                               | (static_cast<quint32>(c.green()) << 8)
                               | (static_cast<quint32>(c.blue()) << 16));
}

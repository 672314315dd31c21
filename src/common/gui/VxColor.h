#pragma once

#include <QColor>
#include <QPalette>

// A colour as the stored layouts hold it: 0x00BBGGRR for a plain colour, 0xFF000000 plus a
// system colour index (a negative number) for a colour of the desktop's scheme.
using TColor = int;

inline constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;

[[nodiscard]] inline bool IsSystemColor(TColor Color)
{
    return Color < 0;
}

// The colour itself; a system colour is taken from Palette (the application's by default).
[[nodiscard]] QColor ColorToQColor(TColor Color, const QPalette &Palette);
[[nodiscard]] QColor ColorToQColor(TColor Color);
// The plain 0x00BBGGRR value of an RGB colour.
[[nodiscard]] TColor QColorToColor(const QColor &Color);

#pragma once

#include "VxColor.h"

#include <QFont>
#include <QString>

class QObject;
class QWidget;
class TVxConfig;

// Window bounds and chosen component properties of a form, kept in the form's section of the
// configuration store (named after the form's objectName). The keys present in the section
// decide what persists: "FormInfo" holds "left;top;width;height", every other key is
// "component.Property". Components and properties are found without regard to case, and only
// among the components the form designed: the named descendants it had when it was marked.

// Marks the form's current named descendants as its designed components. LoadForm and
// SaveForm mark a form on first use, so a form need only call this when it builds run-time
// children before its first LoadForm.
void MarkDesignedComponents(QWidget &AForm);
// The designed component of that name, or null.
[[nodiscard]] QObject *FindDesignedComponent(QWidget &AForm, const QString &Name);

// Font text "name;colour;size;bold;italic;underline;strikeout" with the colour as a signed
// TColor and the flags as 1 or 0.
[[nodiscard]] QString FontToText(const QFont &Font, TColor Color);
// Applies a font text field by field; a missing field stops there (three fields set the name,
// colour and size and clear the style). Returns false for an empty text.
bool TextToFont(const QString &Text, QFont &Font, TColor &Color);

void SaveFont(TVxConfig &Config, const QString &sKey, const QFont &fntValue, TColor Color,
              const QString &sSec);
// Nothing happens when the key is empty.
void LoadFont(TVxConfig &Config, const QString &sKey, QFont &fntValue, TColor &Color,
              const QString &sSec);

// The font colour of a widget: its scheme's window text while it has no colour of its own.
[[nodiscard]] TColor WidgetFontColor(const QWidget &Widget);
void SetWidgetFontColor(QWidget &Widget, TColor Color);

// Applies the form's section: the bounds from "FormInfo" (empty: centred on the primary
// screen; fewer than four numbers: unchanged; negative position or non-positive size numbers
// leave that part), then every non-empty property key in file order. Unknown components,
// unknown properties and property kinds other than integers, enumerations, Booleans, colours,
// floats, strings and fonts are ignored. Never fails.
void LoadForm(TVxConfig &Config, QWidget &AForm);
// Writes the current values into the keys the section already has; "FormInfo" only while the
// window is neither minimised nor maximised. Never adds or removes a key. Never fails.
void SaveForm(TVxConfig &Config, QWidget &AForm);

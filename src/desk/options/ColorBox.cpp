/*
 * Builds a colour combo box whose items carry a TColor as item data: twenty named plain colours,
 * then the system colours and one custom entry last, each with a swatch icon. Selected reads the
 * current item's data. SetSelected and SetCustom change the choice without emitting anything.
 * UserChose runs only on the user's activation: it opens the colour dialog for the custom entry
 * and emits OnChange.
 */
#include "ColorBox.h"

#include <QColorDialog>
#include <QPixmap>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// A colour's display name and its stored value, shown by the combo.
struct TNamedColor
{
    QStringView Name;
    TColor Value;
};

constexpr std::array<TNamedColor, 20> PlainColors { {
    { u"Black", 0x000000 }, { u"Maroon", 0x000080 },      { u"Green", 0x008000 },
    { u"Olive", 0x008080 }, { u"Navy", 0x800000 },        { u"Purple", 0x800080 },
    { u"Teal", 0x808000 },  { u"Gray", 0x808080 },        { u"Silver", 0xC0C0C0 },
    { u"Red", 0x0000FF },   { u"Lime", 0x00FF00 },        { u"Yellow", 0x00FFFF },
    { u"Blue", 0xFF0000 },  { u"Fuchsia", 0xFF00FF },     { u"Aqua", 0xFFFF00 },
    { u"White", 0xFFFFFF }, { u"Money Green", 0xC0DCC0 }, { u"Sky Blue", 0xF0CAA6 },
    { u"Cream", 0xF0FBFF }, { u"Medium Gray", 0xA4A0A0 },
} };

// The system colours by their index in the desktop scheme.
constexpr std::array<QStringView, 25> SystemColorNames {
    u"Scroll Bar",
    u"Background",
    u"Active Caption",
    u"Inactive Caption",
    u"Menu",
    u"Window Background",
    u"Window Frame",
    u"Menu Text",
    u"Window Text",
    u"Caption Text",
    u"Active Border",
    u"Inactive Border",
    u"Application Workspace",
    u"Highlight Background",
    u"Highlight Text",
    u"Button Face",
    u"Button Shadow",
    u"Gray Text",
    u"Button Text",
    u"Inactive Caption Text",
    u"Button Highlight",
    u"3D Dark Shadow",
    u"3D Light",
    u"Info Text",
    u"Info Background",
};

// Draws a 16 by 12 pixmap filled with the colour, used as the item's icon.
QIcon Swatch(TColor Value)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(ColorToQColor(Value));
    return QIcon(pixmap);
}

} // namespace

TColorBox::TColorBox(QWidget *parent)
    : QComboBox(parent)
{
    for (const TNamedColor &c : PlainColors)
        addItem(Swatch(c.Value), c.Name.toString(), c.Value);
    // System entries store clSystemColor OR'd with their index, so "Scroll Bar" holds
    // clSystemColor | 0 and "Info Background" holds clSystemColor | 24.
    for (int i = 0; i < int(SystemColorNames.size()); ++i)
        addItem(Swatch(clSystemColor | i), SystemColorNames[i].toString(), clSystemColor | i);
    // The custom entry's index is one past the last system colour, 45 here; its data starts at 0
    // until a custom colour is set.
    m_custom = count();
    addItem(u"Custom..."_s, 0);
    connect(this, &QComboBox::activated, this, &TColorBox::UserChose);
}

TColorBox::~TColorBox() = default;

TColor TColorBox::Selected() const
{
    return currentData().toInt();
}

void TColorBox::SetSelected(TColor Value)
{
    // findData returns the first match, so a value that equals a listed colour selects that entry
    // rather than the custom one.
    const int i = findData(Value);
    if (i >= 0 && i != m_custom) {
        setCurrentIndex(i);
        return;
    }
    SetCustom(Value);
}

void TColorBox::SetCustom(TColor Value)
{
    setItemData(m_custom, Value);
    setItemIcon(m_custom, Swatch(Value));
    setCurrentIndex(m_custom);
}

void TColorBox::UserChose(int Index)
{
    if (Index == m_custom) {
        // The dialog opens on the custom entry's current value; cancelling it returns before
        // OnChange, so nothing is reported.
        const QColor chosen = QColorDialog::getColor(ColorToQColor(Selected()), this);
        if (!chosen.isValid())
            return;
        SetCustom(QColorToColor(chosen));
    }
    Q_EMIT OnChange();
}

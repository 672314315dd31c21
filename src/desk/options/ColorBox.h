#pragma once

#include "VxColor.h"

#include <QComboBox>

// A colour chooser: the standard and extended colours, the desktop scheme's system colours
// and a custom colour picked in the colour dialog, each shown by name with a swatch.
class TColorBox final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TColorBox)
    Q_PROPERTY(int Selected READ Selected WRITE SetSelected)

public:
    explicit TColorBox(QWidget *parent = nullptr);
    ~TColorBox() override;

    [[nodiscard]] TColor Selected() const;
    // A colour the list lacks becomes the custom entry's colour.
    void SetSelected(TColor Value);

Q_SIGNALS:
    // The user chose a colour (choices made by the program are not reported).
    void OnChange();

private:
    void UserChose(int Index);
    void SetCustom(TColor Value);

    int m_custom = -1;
};

#pragma once

#include "VxColor.h"

#include <QLabel>

// The editor sample of the preferences: a sample text shown in the editor's font on the
// editor's background. Color persists as the stored colour value (0x00BBGGRR, system colours
// negative), Font through the widget's font.
class TSamplePanel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSamplePanel)
    Q_PROPERTY(int Color READ Color WRITE SetColor NOTIFY ColorChanged)

public:
    explicit TSamplePanel(const QString &Text, QWidget *parent = nullptr);
    ~TSamplePanel() override;

    [[nodiscard]] TColor Color() const { return m_color; }
    void SetColor(TColor Value);

Q_SIGNALS:
    void ColorChanged(TColor Value);

private:
    TColor m_color = 0xFFFFFF;
};

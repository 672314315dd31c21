/*
 * A sunken, centred label that shows its colour as its background: SetColor stores the value,
 * paints the background role with it and emits ColorChanged.
 */
#include "SamplePanel.h"

TSamplePanel::TSamplePanel(const QString &Text, QWidget *parent)
    : QLabel(Text, parent)
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    SetColor(m_color);
}

TSamplePanel::~TSamplePanel() = default;

void TSamplePanel::SetColor(TColor Value)
{
    m_color = Value;
    QPalette p = palette();
    p.setColor(backgroundRole(), ColorToQColor(Value));
    setPalette(p);
    Q_EMIT ColorChanged(Value);
}

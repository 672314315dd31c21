/*
 * A status bar of sunken label panels laid side by side from the left edge, each as high as the
 * bar, with their geometry set in LayoutPanels. Panels are addressed by index: an index out of
 * range reads as 0 or an empty text and writes nothing.
 */
#include "VxStatusBar.h"

#include <QLabel>
#include <QResizeEvent>

#include <algorithm>

TStatusBar::TStatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

TStatusBar::~TStatusBar() = default;

int TStatusBar::AddPanel(int Width, const QString &Text)
{
    auto *panel = new QLabel(Text, this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->resize(Width, height());
    panel->show();
    // The panels are placed by hand, so the bar's own layout does not know their height.
    setMinimumHeight(std::max(minimumHeight(), panel->sizeHint().height()));
    m_panels.push_back(panel);
    LayoutPanels();
    return PanelCount() - 1;
}

int TStatusBar::PanelWidth(int Index) const
{
    const QLabel *p = Panel(Index);
    return p ? p->width() : 0;
}

void TStatusBar::SetPanelWidth(int Index, int Width)
{
    if (QLabel *p = Panel(Index)) {
        p->resize(Width, p->height());
        LayoutPanels();
    }
}

QString TStatusBar::PanelText(int Index) const
{
    const QLabel *p = Panel(Index);
    return p ? p->text() : QString();
}

void TStatusBar::SetPanelText(int Index, const QString &Text)
{
    if (QLabel *p = Panel(Index))
        p->setText(Text);
}

QLabel *TStatusBar::Panel(int Index) const
{
    if (Index < 0 || Index >= PanelCount())
        return nullptr;
    return m_panels[static_cast<size_t>(Index)];
}

void TStatusBar::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    // With three or more panels, the first stretches to fill what the others leave: at a width of
    // 800, with the others at 150 and 100, it gets 550. With fewer panels, every width stays as
    // set.
    if (PanelCount() >= 3) {
        int others = 0;
        for (int i = 1; i < PanelCount(); ++i)
            others += PanelWidth(i);
        m_panels.front()->resize(width() - others, m_panels.front()->height());
    }
    LayoutPanels();
    Q_EMIT OnResize();
}

// Each panel starts where the previous one ends, so changing one width shifts all the panels after
// it.
void TStatusBar::LayoutPanels()
{
    int x = 0;
    for (QLabel *p : m_panels) {
        p->setGeometry(x, 0, p->width(), height());
        x += p->width();
    }
}

#pragma once

#include <QSize>
#include <QWidget>

class TToolbar;

// The floating bar: a small tool window on top of all others with one customisable toolbar of
// the main window's speech commands, so speech can be run from inside other programs. Made on
// first use, hidden and shown any number of times, and freed with the main window, which
// stores its place and toolbar layout in section "frmMini".
class TfrmMini final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmMini)

public:
    // Needs the main window: the toolbar's buttons are its actions.
    explicit TfrmMini(QWidget *parent = nullptr);
    // Saves the window's layout into the store.
    ~TfrmMini() override;

    [[nodiscard]] TToolbar *Toolbar() const { return tbMini; }
    // Gives the Speak buttons their menu and fits the window to the toolbar's buttons.
    void AfterSetToolbar();
    // At the first showing without stored bounds puts the window in the bottom right corner
    // of the screen's work area, its frame included; later, nothing.
    void PlaceFirst();

    TToolbar *tbMini = nullptr;

protected:
    void moveEvent(QMoveEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_firstPlace = false;
    // The frame's size the window was placed with.
    QSize m_placedOuter;
};

// The floating bar while it exists.
extern TfrmMini *frmMini;

// The design layout of the floating bar's toolbar.
inline constexpr QStringView TbMiniLayout = u"actFileOpen;-;actSpchTTS;actSpchPau;actSpchStop;-;"
                                            u"actSpchBwd;actSpchFwd;-;actSpchPrev;actSpchNext";

[[nodiscard]] bool IsMiniVisible();
// Makes the floating bar on first use and shows it, leaving the main window in front of the
// other normal windows.
void ShowMini();
void HideMini();
// Nothing before the bar exists.
void SetMiniCaption(const QString &Text);
// Stores the bar's layout and frees it; the main window's end calls it before its own layout
// is stored, so both reach the final write of the configuration.
void FreeMini();

#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class TMemo;
class TVxLinkLabel;

// The welcome window: one tip per opening, taken in turn from tips.txt of the program folder,
// with steps through the tips, the current tip read aloud, links into the help pages and the
// option that shows the window at start. Needs the main window, which reads the tip.
class TfrmTip final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmTip)

public:
    explicit TfrmTip(QWidget *parent = nullptr);
    // Stops a tip still being read and moves the stored position on to the next tip.
    ~TfrmTip() override;

    // The tip to show next: "TodayTipIdx" of section "Numbers", stored at once.
    [[nodiscard]] static int TodayTipPos();
    static void SetTodayTipPos(int Value);

    // Shows the tip at the stored position, held within the tips.
    void TipChange();
    void btnPrevClick();
    void btnNextClick();
    void btnReadClick();
    void chkTodayTipClick();
    // Opens the help topic of link Tag (0 to 4, top to bottom).
    void vxLinkLabel1Click(int Tag);
    // The read button is usable while nothing is being read.
    void AppEvntsIdle();

    QStringList Tips;
    bool ClickedRead = false;

    QLabel *imgLogo = nullptr;
    QLabel *imgStart = nullptr;
    QLabel *imgTip = nullptr;
    TVxLinkLabel *lnkTopics[5] = {};
    TMemo *memTip = nullptr;
    QToolButton *btnPrev = nullptr;
    QToolButton *btnRead = nullptr;
    QToolButton *btnNext = nullptr;
    TVxLinkLabel *lnkVoc = nullptr;
    QCheckBox *chkTodayTip = nullptr;
    QPushButton *btnClose = nullptr;
};

// The help topics of the five links, by the link's Tag.
inline constexpr QStringView HelpTopics[] = {
    u"help.chm::/internet-explorer-plugin/use.html", u"help.chm::/howto/listen-to-email.html",
    u"help.chm::/howto/listen-to-pdf.html",          u"help.chm::/howto/listen-to-doc.html",
    u"help.chm::/howto/convert-to-mp3-wav.html",
};

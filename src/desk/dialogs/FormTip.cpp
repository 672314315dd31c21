/*
 * Builds the welcome dialog and drives its tip of the day. The constructor reads the tips file
 * into Tips, wraps the stored position to the first tip once it has run past the last, and shows
 * that tip. Each step changes the stored position and calls TipChange, which clamps the position
 * and shows the tip there. The position lives in the configuration rather than the dialog, and the
 * destructor advances it by one for the next opening. The read button hands the tip to the main
 * window and is re-enabled whenever the event loop idles with nothing being read.
 */
#include "FormTip.h"

#include "FormMain.h"
#include "ProductLinks.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxLinkLabel.h"
#include "VxLog.h"
#include "VxMemo.h"
#include "VxShell.h"
#include "VxTextFile.h"
#include "WholeFile.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Stays in the memo when the tips file gives no lines, since TipChange then leaves the memo alone.
const QString DesignTip
    = u"Right-click the Orvanta icon in the notification area for a menu of the speech "
      u"commands.\nFrom there you can speak the document or the clipboard, pause, stop, skip, "
      u"change the voice or the speed,\nshow the floating bar or bring back the main window,\n"
      u"without leaving the program you are working in."_s;

// One caption per link, in the order of HelpTopics, whose entry a link opens by its index.
const QStringView TopicCaptions[] = {
    u"How to listen to web pages",
    u"How to listen to E-Mails",
    u"How to listen to PDF files",
    u"How to listen to Word documents",
    u"How to convert text to WAV/MP3 audio files",
};

// The lines of a tips file as the string list reads them; an unreadable file has none.
QStringList ReadTips(const QString &FileName)
{
    // A pipe or device under the name would hold the start for ever, a huge file fill the
    // memory; tips are a few lines.
    constexpr qint64 MaxTipsBytes = 1 << 20;
    QByteArray bytes;
    QString error;
    // A missing file has size 0 here and goes on to the read, which reports it as Missing.
    if (QFileInfo(FileName).size() > MaxTipsBytes) {
        WriteLogFmt(u"%s is not read: it is larger than %d bytes"_s, FileName, MaxTipsBytes);
        return {};
    }
    const orv::system::TReadResult read = orv::system::readWholeFile(FileName, &bytes, &error);
    if (read != orv::system::TReadResult::Read) {
        // A missing file is expected and left unlogged; any other failure is logged with its error
        // text.
        if (read != orv::system::TReadResult::Missing)
            WriteLogFmt(u"%s is not read: %s"_s, FileName, error);
        return {};
    }
    // Splits on CR LF, a lone CR or a lone LF, so files from any platform give one tip per line;
    // blank lines in between stay as empty tips.
    QStringList lines = DecodeTextBytes(bytes).split(QRegularExpression(u"\r\n|\r|\n"_s));
    // The line break that ends the last line starts no tip.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QLabel *NewPicture(QWidget *Owner, const QString &Name, const QString &FileName, int Size = 0)
{
    auto *label = new QLabel(Owner);
    label->setObjectName(Name);
    // A picture that does not load leaves its place empty.
    QPixmap picture(FileName);
    // Only a picture that loaded is redrawn at Size by Size through QIcon, which picks the best
    // image an icon file holds; Size 0 keeps the picture's own size.
    if (Size > 0 && !picture.isNull())
        picture = QIcon(FileName).pixmap(Size, Size);
    label->setPixmap(picture);
    return label;
}

QLabel *NewBold(QWidget *Owner, const QString &Text)
{
    auto *label = new QLabel(Text, Owner);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QToolButton *NewStep(QWidget *Owner, const QString &Name, const QAction *Look, const QString &Hint)
{
    auto *button = new QToolButton(Owner);
    button->setObjectName(Name);
    button->setIcon(Look->icon());
    button->setToolTip(Hint);
    button->setStatusTip(Hint);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// Without a parent the main window owns the dialog; frmMain must exist, as its font and speech
// actions are used below.
TfrmTip::TfrmTip(QWidget *parent)
    : QDialog(parent ? parent : frmMain)
{
    setObjectName(u"frmTip"_s);
    setWindowTitle(u"Welcome to Orvanta!"_s);
    setFont(frmMain->font());

    imgLogo = NewPicture(this, u"imgLogo"_s, ImagesDir + u"innoimg.bmp"_s);
    imgStart = NewPicture(this, u"imgStart"_s, ImagesDir + u"32_HelpAbout.ico"_s, 32);
    imgTip = NewPicture(this, u"imgTip"_s, ImagesDir + u"32_HelpTipOfDay.ico"_s, 32);
    auto *links = new QVBoxLayout;
    // Tag is the link's index, 0 to 4, passed on by the lambda; the object names run vxLinkLabel1
    // to vxLinkLabel5.
    for (int tag = 0; tag < int(std::size(lnkTopics)); ++tag) {
        auto *link = new TVxLinkLabel(TopicCaptions[tag].toString(), this);
        link->setObjectName(u"vxLinkLabel%1"_s.arg(tag + 1));
        link->setProperty("Tag", tag);
        connect(link, &TVxLinkLabel::OnClick, this, [this, tag] { vxLinkLabel1Click(tag); });
        lnkTopics[tag] = link;
        links->addWidget(link);
    }
    memTip = new TMemo(this);
    memTip->setObjectName(u"memTip"_s);
    memTip->setReadOnly(true);
    memTip->setFrameShape(QFrame::NoFrame);
    memTip->SetWordWrapEx(true);
    QPalette window = memTip->palette();
    // The memo's background takes the window colour, so the tip reads as text on the dialog rather
    // than inside an edit box.
    window.setColor(QPalette::Base, palette().color(QPalette::Window));
    memTip->setPalette(window);
    memTip->SetText(DesignTip);
    btnPrev = NewStep(this, u"btnPrev"_s, frmMain->actSpchPrev, u"Jumps to previous tip"_s);
    btnRead = NewStep(this, u"btnRead"_s, frmMain->actSpchTTS, u"Reads the current tip aloud"_s);
    btnNext = NewStep(this, u"btnNext"_s, frmMain->actSpchNext, u"Jumps to next tip"_s);
    lnkVoc = new TVxLinkLabel(u"Get More Voices..."_s, this);
    lnkVoc->setObjectName(u"lnkVoc"_s);
    lnkVoc->SetURL(VoicesPageUrl());
    chkTodayTip = new QCheckBox(u"Show this dialog at startup"_s, this);
    chkTodayTip->setObjectName(u"chkTodayTip"_s);
    chkTodayTip->setToolTip(
        u"Displays the Tip of the Day window when the application starts up. You can bring up "
        u"it at any time by clicking Help>Tip of the Day."_s);
    btnClose = new QPushButton(u"&Close"_s, this);
    btnClose->setObjectName(u"btnClose"_s);
    btnClose->setToolTip(u"Closes this dialog box"_s);
    btnClose->setDefault(true);

    auto *text = new QGridLayout;
    text->addWidget(imgStart, 0, 0);
    text->addWidget(NewBold(this, u"Getting Started ..."_s), 0, 1);
    text->addLayout(links, 1, 1);
    text->addWidget(imgTip, 2, 0);
    text->addWidget(NewBold(this, u"Did you know ..."_s), 2, 1);
    text->addWidget(memTip, 3, 1);
    auto *steps = new QHBoxLayout;
    for (QWidget *w : { btnPrev, btnRead, btnNext })
        steps->addWidget(w);
    steps->addStretch(1);
    steps->addWidget(lnkVoc);
    text->addLayout(steps, 4, 1);
    text->setColumnStretch(1, 1);
    text->setRowStretch(3, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkTodayTip);
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    auto *right = new QVBoxLayout;
    right->addLayout(text, 1);
    right->addLayout(bottom);
    auto *all = new QHBoxLayout(this);
    all->addWidget(imgLogo, 0, Qt::AlignTop);
    all->addLayout(right, 1);
    resize(520, 360);

    connect(btnPrev, &QToolButton::clicked, this, &TfrmTip::btnPrevClick);
    connect(btnNext, &QToolButton::clicked, this, &TfrmTip::btnNextClick);
    connect(btnRead, &QToolButton::clicked, this, &TfrmTip::btnReadClick);
    connect(chkTodayTip, &QCheckBox::clicked, this, &TfrmTip::chkTodayTipClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // aboutToBlock fires each time the event loop is about to wait, so the read button is
    // re-checked after every burst of events while the dialog lives.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &TfrmTip::AppEvntsIdle);

    chkTodayTip->setChecked(GetOptChk(u"chkTodayTip"_s, false));
    Tips = ReadTips(AppDir + u"tips.txt"_s);
    // After the last tip, the destructor stores one past the end. With 5 tips, position 5 becomes
    // 0 here, so the tips start over.
    if (!Tips.isEmpty() && TodayTipPos() > Tips.size() - 1)
        SetTodayTipPos(0);
    TipChange();
    AppEvntsIdle();
}

TfrmTip::~TfrmTip()
{
    try {
        // Reading is stopped only when this dialog's read button was used, so a dialog that never
        // read leaves other reading alone.
        if (ClickedRead && frmMain && frmMain->Session().ReadType() != rtNone)
            frmMain->actSpchStop->trigger();
        // The next opening shows the next tip; the constructor wraps a position past the end.
        if (AppConfig)
            SetTodayTipPos(TodayTipPos() + 1);
    } catch (...) {
        LogCurrentException(this);
    }
}

int TfrmTip::TodayTipPos()
{
    return AppConfig->GetInt(u"TodayTipIdx"_s, 0, u"Numbers"_s);
}

void TfrmTip::SetTodayTipPos(int Value)
{
    AppConfig->SetInt(u"TodayTipIdx"_s, Value, u"Numbers"_s);
}

void TfrmTip::TipChange()
{
    if (Tips.isEmpty())
        return;
    // Clamping keeps the index valid against a stored value out of range: -1 becomes 0, and with 5
    // tips 7 becomes 4. The clamped value is then stored back.
    const int pos = std::clamp(TodayTipPos(), 0, int(Tips.size()) - 1);
    if (pos != TodayTipPos())
        SetTodayTipPos(pos);
    // The steps stop at both ends, so stepping never has to wrap.
    btnNext->setEnabled(pos < Tips.size() - 1);
    btnPrev->setEnabled(pos > 0);
    memTip->SetText(Tips[pos]);
}

void TfrmTip::btnPrevClick()
{
    SetTodayTipPos(TodayTipPos() - 1);
    TipChange();
}

void TfrmTip::btnNextClick()
{
    SetTodayTipPos(TodayTipPos() + 1);
    TipChange();
}

void TfrmTip::btnReadClick()
{
    // Set before reading starts, so the destructor knows this dialog may have started the current
    // reading.
    ClickedRead = true;
    frmMain->TextToX(memTip->Text(), rtMisc, 0, false);
}

void TfrmTip::chkTodayTipClick()
{
    SetOptChk(u"chkTodayTip"_s, chkTodayTip->isChecked());
}

void TfrmTip::vxLinkLabel1Click(int Tag)
{
    // A Tag outside HelpTopics opens nothing.
    if (Tag >= 0 && Tag < int(std::size(HelpTopics)))
        ShowHtmlHelp(AppDir + HelpTopics[Tag].toString());
}

void TfrmTip::AppEvntsIdle()
{
    // With no main window the button keeps its current state.
    if (frmMain)
        btnRead->setEnabled(frmMain->Session().ReadType() == rtNone);
}

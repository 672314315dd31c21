/*
 * Builds the clipboard prompt, counts down once a second on the default button, and closes with
 * the answer in userClick. A click on Read, New or Append goes through Choose, which marks an
 * action as chosen and accepts. Cancel, the close button and the time-out all reach done, which
 * stops the timer and turns an unchosen close into paCancel. The watch check box writes its option
 * and signals at once, without closing.
 */
#include "FormPrompt.h"

#include "VxApp.h"
#include "VxConfig.h"
#include "VxLog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The buttons' captions by answer.
const QString Captions[] = { u"&Read Now!"_s, u"&New"_s, u"&Append"_s, u"&Cancel"_s };

QPushButton *NewButton(QWidget *Owner, const QString &Name, int Answer, const QString &Hint)
{
    // Answer indexes Captions, so it must be one of the four answers.
    auto *button = new QPushButton(Captions[Answer], Owner);
    button->setObjectName(Name);
    button->setToolTip(Hint);
    button->setStatusTip(Hint);
    return button;
}

} // namespace

TfrmPrompt::TfrmPrompt(bool CurDocRead, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
{
    setObjectName(u"frmPrompt"_s);
    setWindowTitle(u"Clipboard Prompt"_s);
    setModal(true);

    btnRead = NewButton(this, u"btnRead"_s, paRead, u"Reads the Clipboard text aloud"_s);
    QFont large = btnRead->font();
    large.setBold(true);
    // The Read button stands out: its font is bold and half again as large, and its height is
    // three halves of its natural height.
    large.setPointSizeF(large.pointSizeF() * 1.5);
    btnRead->setFont(large);
    btnRead->setMinimumHeight(btnRead->sizeHint().height() * 3 / 2);
    grpCopy = new QGroupBox(u"Copy Clipboard to docs list?"_s, this);
    grpCopy->setObjectName(u"grpCopy"_s);
    btnNew = NewButton(grpCopy, u"btnNew"_s, paNew,
                       u"Creates a new document and pastes the Clipboard text"_s);
    btnAppend = NewButton(grpCopy, u"btnAppend"_s, paAppend,
                          u"Appends the Clipboard text to the current document"_s);
    btnCancel = NewButton(this, u"btnCancel"_s, paCancel,
                          u"Ignores this Clipboard update and closes the dialog box"_s);
    chkWatchClipboard = new QCheckBox(u"Watch Clipboard"_s, this);
    chkWatchClipboard->setObjectName(u"chkWatchClipboard"_s);
    chkWatchClipboard->setToolTip(u"Enables or disables the Watch Clipboard feature"_s);
    chkWatchClipboard->setChecked(true);

    auto *copyLayout = new QHBoxLayout(grpCopy);
    copyLayout->addWidget(btnNew);
    copyLayout->addWidget(btnAppend);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkWatchClipboard);
    bottom->addStretch(1);
    bottom->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(btnRead);
    layout->addWidget(grpCopy);
    layout->addLayout(bottom);
    // A dialog border: the window keeps the size of its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnRead, &QPushButton::clicked, this, &TfrmPrompt::btnReadClick);
    connect(btnNew, &QPushButton::clicked, this, &TfrmPrompt::btnNewClick);
    connect(btnAppend, &QPushButton::clicked, this, &TfrmPrompt::btnAppendClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(chkWatchClipboard, &QCheckBox::clicked, this, &TfrmPrompt::chkWatchClipboardClick);

    tmrMain = new QTimer(this);
    tmrMain->setObjectName(u"tmrMain"_s);
    tmrMain->setInterval(1000);
    connect(tmrMain, &QTimer::timeout, this, &TfrmPrompt::tmrMainTimer);
    tmrMain->start();

    btnAppend->setEnabled(!CurDocRead);
    // A count-down on a refused Append would end in nothing: it runs on Cancel then, which is
    // what the time-out gives.
    m_default = DefaultAction();
    if (m_default == paAppend && !btnAppend->isEnabled())
        m_default = paCancel;
    // The answer starts as the default, so a time-out without a click keeps it.
    UserClick = m_default;
    QPushButton *button = Button(m_default);
    // The first caption shows the full delay in parentheses, as "&Read Now! (9)"; each tick then
    // shows the rest in brackets.
    button->setText(u"%1 (%2)"_s.arg(Captions[m_default]).arg(PromptDelay()));
    button->setDefault(true);
    button->setFocus();
}

TfrmPrompt::~TfrmPrompt() = default;

int TfrmPrompt::DefaultAction()
{
    const int action = GetOptIdx(u"cboDefAction"_s, paRead);
    // A stored index outside 0..3 would overrun Button and Captions, so it falls to Cancel.
    return action >= paRead && action <= paCancel ? action : paCancel;
}

int TfrmPrompt::PromptDelay()
{
    return AppConfig->GetInt(u"spnPromptDelay.Value"_s, 9, u"frmOptions"_s);
}

QPushButton *TfrmPrompt::Button(int Answer) const
{
    QPushButton *const buttons[] = { btnRead, btnNew, btnAppend, btnCancel };
    return buttons[Answer];
}

void TfrmPrompt::tmrMainTimer()
{
    ++TimePass;
    const int delay = PromptDelay();
    // With delay 9, ticks 1 to 8 show 8 down to 1 and the ninth tick closes; a delay of 0 or less
    // closes at the first tick.
    if (TimePass >= delay) {
        // A default of Cancel closes as Rejected; any other default closes as Accepted, with
        // UserClick still holding it.
        mbDoAct = UserClick != paCancel;
        done(mbDoAct ? Accepted : Rejected);
        return;
    }
    Button(m_default)->setText(u"%1 [%2]"_s.arg(Captions[m_default]).arg(delay - TimePass));
}

void TfrmPrompt::Choose(int Answer)
{
    // mbDoAct must be set before accept, or done would overwrite the answer with paCancel.
    mbDoAct = true;
    UserClick = Answer;
    accept();
}

void TfrmPrompt::btnReadClick()
{
    Choose(paRead);
}

void TfrmPrompt::btnNewClick()
{
    Choose(paNew);
}

void TfrmPrompt::btnAppendClick()
{
    Choose(paAppend);
}

void TfrmPrompt::chkWatchClipboardClick()
{
    // Exceptions from storing the option, or from what the signal runs, are logged here instead of
    // leaving the slot.
    try {
        SetOptChk(u"chkWatchClipboard"_s, chkWatchClipboard->isChecked());
        Q_EMIT watchClipboardClicked();
    } catch (...) {
        LogCurrentException(this);
    }
}

void TfrmPrompt::done(int r)
{
    // Stopping first keeps a late tick from calling done again on a closed dialog.
    tmrMain->stop();
    if (!mbDoAct)
        UserClick = paCancel;
    QDialog::done(r);
}

void TfrmPrompt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *shown = screen()) {
        QRect frame = frameGeometry();
        // Centering waits until the dialog is shown, when its frame is known, so the dialog sits
        // in the middle of its screen's work area with the frame included.
        frame.moveCenter(shown->availableGeometry().center());
        move(frame.topLeft());
    }
}

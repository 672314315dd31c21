#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTimer;

// Asks what to do with a new clipboard text: read it now, put it into a new document, append
// it to the current one, or nothing. A count-down on the default action's button takes that
// action when the user does not answer in time. Shown modally by clipboard watching, which
// reads the answer and carries it out.
class TfrmPrompt final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmPrompt)

public:
    // The answers, also the item indexes of the default action option.
    enum TAnswer { paRead, paNew, paAppend, paCancel };

    // CurDocRead: the current document is being read, so nothing may be appended to it.
    explicit TfrmPrompt(bool CurDocRead, QWidget *parent = nullptr);
    ~TfrmPrompt() override;

    // The answer once the dialog closed: one of TAnswer.
    [[nodiscard]] int userClick() const { return UserClick; }

    // The option "cboDefAction"; a value outside the answers counts as paCancel.
    [[nodiscard]] static int DefaultAction();
    // The option "spnPromptDelay": seconds until the default action is taken.
    [[nodiscard]] static int PromptDelay();

    void tmrMainTimer();
    void btnReadClick();
    void btnNewClick();
    void btnAppendClick();
    void chkWatchClipboardClick();

    QPushButton *btnRead = nullptr;
    QGroupBox *grpCopy = nullptr;
    QPushButton *btnNew = nullptr;
    QPushButton *btnAppend = nullptr;
    QPushButton *btnCancel = nullptr;
    QCheckBox *chkWatchClipboard = nullptr;
    QTimer *tmrMain = nullptr;

Q_SIGNALS:
    // The check box stored a new "chkWatchClipboard": the options are to be applied now.
    void watchClipboardClicked();

public Q_SLOTS:
    // Every way of closing passes here: without a chosen action the answer is paCancel.
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Choose(int Answer);
    [[nodiscard]] QPushButton *Button(int Answer) const;

    bool mbDoAct = false;
    int UserClick = paCancel;
    int TimePass = 0;
    // The answer the count-down gives, after the checks of the default action.
    int m_default = paCancel;
};

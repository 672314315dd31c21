#pragma once

#include "OptionsPage.h"

class QCheckBox;
class TCaptionCheckBox;
class QLabel;
class QPushButton;
class QTreeWidgetItem;
class TListView;
class TfrmRmd;

// The talking reminders page: its three options and the reminder list, one row a record of
// the host's list, kept in ascending order of the titles. Rows are made and changed through
// the reminder entry dialog; saving rebuilds the host's list from the rows and writes section
// "Reminders". chkRmd sits in the caption line, beside the page in its parent.
class TRemindersPage final : public TOptionsPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TRemindersPage)

public:
    TRemindersPage(TOptionsHost &Host, QWidget *parent = nullptr);
    ~TRemindersPage() override;

    void LoadPage() override;
    void ResetPage() override;
    void SavePage() override;
    void UpdatePage() override;

    // Fills the rows from records: a missing field is empty, a row is checked unless its first
    // field is "0".
    void LoadReminders(const QStringList &List);
    // The records of the rows, in row order.
    void SaveReminders(QStringList &List) const;

    void lvRmdItemChecked();
    void lvRmdDblClick();
    void btnRmdNewClick();
    void btnRmdModClick();
    void btnRmdDelClick();
    void btnRmdChkClick();
    void btnRmdUnchkClick();

    TCaptionCheckBox *chkRmd = nullptr;
    QLabel *lblRmd = nullptr;
    QCheckBox *chkRmdMsgBox = nullptr;
    QCheckBox *chkRmdIdle = nullptr;
    TListView *lvRmd = nullptr;
    QPushButton *btnRmdNew = nullptr;
    QPushButton *btnRmdMod = nullptr;
    QPushButton *btnRmdDel = nullptr;
    QPushButton *btnRmdChk = nullptr;
    QPushButton *btnRmdUnchk = nullptr;

protected:
    // lvRmdKeyDown: the Delete key deletes the selected row.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The row's fields from a confirmed entry dialog; the rows are sorted again.
    void SetRow(QTreeWidgetItem *Item, const TfrmRmd &Dialog);
    void CheckAll(bool Checked);
    [[nodiscard]] QTreeWidgetItem *SelectedRow() const;

    TOptionsHost &m_host;
    bool m_filling = false;
};

[[nodiscard]] TOptionsPage *MakeRemindersPage(TOptionsHost &Host, QWidget *Parent);

/*
 * Edits the talking-reminder list that the host keeps as "enabled;title;recurrence;date
 * time;message" records. LoadReminders fills a checkable list, sorted by title without regard to
 * case, from the host's list. SaveReminders rebuilds that list from the rows with FormatReminder,
 * and SavePage writes it to the configuration. New and Modify go through TfrmRmd and SetRow, which
 * re-sorts and emits a single Changed. Delete asks first. m_filling keeps fills and dialog writes
 * from emitting Changed through itemChanged, and chkRmd plus the selection decide which buttons
 * are enabled.
 */
#include "RemindersPage.h"

#include "CaptionCheckBox.h"
#include "FormRmd.h"
#include "GuardedConnect.h"
#include "OptionsHost.h"
#include "Pronunciation.h"
#include "ReminderRecord.h"
#include "VxApp.h"
#include "VxComboBox.h"
#include "VxConfig.h"
#include "VxListView.h"
#include "VxMsgBox.h"
#include "VxShell.h"
#include "VxText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

TRemindersPage::TRemindersPage(TOptionsHost &Host, QWidget *parent)
    : TOptionsPage(u"grp10Reminders"_s, u"                              "_s, parent)
    , m_host(Host)
{
    chkRmd = new TCaptionCheckBox(u"chkRmd"_s, u"Talking Reminders"_s, *this);
    lblRmd = new QLabel(u"To enable a reminder, select its check box. To turn a reminder off, "
                        "clear its check box."_s,
                        this);
    lblRmd->setObjectName(u"lblRmd"_s);
    lblRmd->setWordWrap(true);
    chkRmdMsgBox = new QCheckBox(u"With message box"_s, this);
    chkRmdMsgBox->setObjectName(u"chkRmdMsgBox"_s);
    // The two option boxes start disabled. chkRmdMsgBox starts checked.
    chkRmdMsgBox->setChecked(true);
    chkRmdMsgBox->setEnabled(false);
    chkRmdIdle = new QCheckBox(u"Only when application is idle"_s, this);
    chkRmdIdle->setObjectName(u"chkRmdIdle"_s);
    chkRmdIdle->setEnabled(false);

    lvRmd = new TListView(this);
    lvRmd->setObjectName(u"lvRmd"_s);
    lvRmd->setRootIsDecorated(false);
    lvRmd->setUniformRowHeights(true);
    lvRmd->setSelectionMode(QAbstractItemView::SingleSelection);
    lvRmd->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvRmd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvRmd->setSortingEnabled(false);
    lvRmd->setHeaderLabels({ u"Title"_s, u"Recurrence"_s, u"DateTime"_s, u"Message"_s });
    lvRmd->header()->setSectionsClickable(false);
    // Sets the widths of columns 0 to 3: title, recurrence, date time and message.
    for (const auto &[column, width] : { std::pair { 0, 90 }, { 1, 70 }, { 2, 165 }, { 3, 95 } })
        lvRmd->setColumnWidth(column, width);
    // Titles in text order, whatever their letter case; "Reminder #10" before "Reminder #2".
    lvRmd->CustomSortProc = [](QTreeWidgetItem *Item1, QTreeWidgetItem *Item2, int) {
        return QString::compare(Item1->text(0), Item2->text(0), Qt::CaseInsensitive);
    };
    lvRmd->SetCustomSortType(0);
    lvRmd->installEventFilter(this);

    const auto button = [this](QPushButton *&Button, const QString &Name, const QString &Text,
                               void (TRemindersPage::*Click)()) {
        Button = new QPushButton(Text, this);
        Button->setObjectName(Name);
        // Every button starts disabled. UpdatePage enables them once it runs.
        Button->setEnabled(false);
        GuardedConnect(Button, &QPushButton::clicked, this, Click);
    };
    button(btnRmdNew, u"btnRmdNew"_s, u"New..."_s, &TRemindersPage::btnRmdNewClick);
    button(btnRmdMod, u"btnRmdMod"_s, u"Modify..."_s, &TRemindersPage::btnRmdModClick);
    button(btnRmdDel, u"btnRmdDel"_s, u"Delete..."_s, &TRemindersPage::btnRmdDelClick);
    button(btnRmdChk, u"btnRmdChk"_s, u"Enable All"_s, &TRemindersPage::btnRmdChkClick);
    button(btnRmdUnchk, u"btnRmdUnchk"_s, u"Disable All"_s, &TRemindersPage::btnRmdUnchkClick);

    auto *layout = new QGridLayout(this);
    layout->addWidget(lblRmd, 0, 0, 1, 5);
    layout->addWidget(chkRmdMsgBox, 1, 0, 1, 2);
    layout->addWidget(chkRmdIdle, 1, 2, 1, 3);
    layout->addWidget(lvRmd, 2, 0, 1, 5);
    int column = 0;
    for (QPushButton *b : { btnRmdNew, btnRmdMod, btnRmdDel, btnRmdChk, btnRmdUnchk })
        layout->addWidget(b, 3, column++);

    GuardedConnect(lvRmd, &QTreeWidget::itemChanged, this, &TRemindersPage::lvRmdItemChecked);
    GuardedConnect(lvRmd, &QTreeWidget::itemDoubleClicked, this, &TRemindersPage::lvRmdDblClick);
}

TRemindersPage::~TRemindersPage() = default;

void TRemindersPage::LoadPage()
{
    // ResetPage does the same reload, so both drop any row edits that were not saved.
    LoadReminders(m_host.OptReminders());
}

void TRemindersPage::ResetPage()
{
    LoadReminders(m_host.OptReminders());
}

void TRemindersPage::SavePage()
{
    // The host's own list is rebuilt in place before it is written out.
    QStringList &reminders = m_host.OptReminders();
    SaveReminders(reminders);
    AppConfig->WriteStrings(ReminderSection.toString(), reminders);
}

void TRemindersPage::LoadReminders(const QStringList &List)
{
    m_filling = true;
    lvRmd->clear();
    for (const QString &record : List) {
        // The message takes all that follows the fourth ";", so a record with more fields than
        // five, which never fires, is shown shifted but saved back as it was.
        const QStringList fields = record.split(ReminderFieldSeparator);
        auto *item = new QTreeWidgetItem({ fields.value(1), fields.value(2), fields.value(3),
                                           fields.mid(4).join(ReminderFieldSeparator) });
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A missing first field is an empty string, which is not "0", so the row is checked.
        item->setCheckState(0, fields.value(0) != "0"_L1 ? Qt::Checked : Qt::Unchecked);
        lvRmd->addTopLevelItem(item);
    }
    // Rows are sorted once after the fill, so the display order is by title, not by record order.
    lvRmd->CustomSort();
    m_filling = false;
}

void TRemindersPage::SaveReminders(QStringList &List) const
{
    List.clear();
    for (int i = 0; i < lvRmd->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvRmd->topLevelItem(i);
        TReminder reminder;
        reminder.enabled = item->checkState(0) == Qt::Checked;
        reminder.title = item->text(0);
        reminder.recurrence = item->text(1);
        reminder.dateTime = item->text(2);
        reminder.message = item->text(3);
        List.append(FormatReminder(reminder));
    }
}

void TRemindersPage::UpdatePage()
{
    const bool on = chkRmd->isChecked();
    // The four buttons named here are left out of the general switch and set one by one below.
    // Modify and Delete need a selected row. The two "All" buttons need at least one row.
    EnableChildControls(this, on, { btnRmdMod, btnRmdDel, btnRmdChk, btnRmdUnchk });
    btnRmdMod->setEnabled(on && SelectedRow());
    btnRmdDel->setEnabled(btnRmdMod->isEnabled());
    btnRmdChk->setEnabled(on && lvRmd->topLevelItemCount() > 0);
    btnRmdUnchk->setEnabled(btnRmdChk->isEnabled());
}

void TRemindersPage::lvRmdItemChecked()
{
    if (!m_filling)
        Q_EMIT Changed();
}

void TRemindersPage::lvRmdDblClick()
{
    if (chkRmd->isChecked() && SelectedRow())
        btnRmdModClick();
}

bool TRemindersPage::eventFilter(QObject *watched, QEvent *event)
{
    // The Delete key is used here only when the list is on and has a selected row. Then the event
    // is consumed, so the list does not see it. Any other key goes on to the base class.
    if (watched == lvRmd && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete && chkRmd->isChecked()
        && SelectedRow()) {
        try {
            btnRmdDelClick();
        } catch (...) {
            LogCurrentException(this);
        }
        return true;
    }
    return TOptionsPage::eventFilter(watched, event);
}

void TRemindersPage::btnRmdNewClick()
{
    // The counter starts at 1 and is saved only after OK, so a cancelled dialog offers the same
    // number next time. For example, a stored 4 gives the title "Reminder #4" and stores 5.
    const int n = AppConfig->GetInt(u"LastRmd"_s, 1, u"Numbers"_s);
    TfrmRmd dialog(window());
    dialog.edtTitle->setText(u"Reminder #%1"_s.arg(n));
    if (dialog.exec() != QDialog::Accepted)
        return;
    AppConfig->SetInt(u"LastRmd"_s, n + 1, u"Numbers"_s);
    auto *item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Checked);
    // SetRow clears the flag and emits a single Changed after filling the new row.
    m_filling = true;
    lvRmd->addTopLevelItem(item);
    SetRow(item, dialog);
}

void TRemindersPage::btnRmdModClick()
{
    QTreeWidgetItem *item = SelectedRow();
    if (!item)
        return;
    TfrmRmd dialog(window());
    // A date and time the dialog cannot read stops the edit before the dialog opens, and the row
    // stays as it is.
    if (!dialog.SetDateTimeText(item->text(2))) {
        MsgError(u"The date and time of the reminder \"%1\" cannot be read: \"%2\"."_s.arg(
            item->text(0), item->text(2)));
        return;
    }
    dialog.edtTitle->setText(item->text(0));
    // A recurrence name the program does not know counts as "Once", as the timer takes it.
    dialog.cboRecur->setCurrentIndex(RecurrenceFromName(item->text(1)));
    dialog.mmoRmd->setPlainText(item->text(3));
    if (dialog.exec() == QDialog::Accepted)
        SetRow(item, dialog);
}

void TRemindersPage::btnRmdDelClick()
{
    QTreeWidgetItem *item = SelectedRow();
    if (!item || !MsgConfirm(u"Are you sure you want to delete the selected record?"_s))
        return;
    delete item;
    Q_EMIT Changed();
}

void TRemindersPage::btnRmdChkClick()
{
    CheckAll(true);
}

void TRemindersPage::btnRmdUnchkClick()
{
    CheckAll(false);
}

void TRemindersPage::SetRow(QTreeWidgetItem *Item, const TfrmRmd &Dialog)
{
    // One change, not one for each field.
    m_filling = true;
    // The title is stored after TrimBlanks, so a title with spaces at its ends does not keep them
    // when it is sorted or saved.
    Item->setText(0, TrimBlanks(Dialog.edtTitle->text()));
    Item->setText(1, RecurrenceName(Dialog.cboRecur->currentIndex()));
    Item->setText(2, Dialog.DateTimeText());
    Item->setText(3, Dialog.mmoRmd->toPlainText());
    // Sorting again moves a new or renamed row to its place by title.
    lvRmd->CustomSort();
    m_filling = false;
    Q_EMIT Changed();
}

void TRemindersPage::CheckAll(bool Checked)
{
    // m_filling is not set here, so the itemChanged signals of the rows reach lvRmdItemChecked and
    // emit Changed.
    for (int i = 0; i < lvRmd->topLevelItemCount(); ++i)
        lvRmd->topLevelItem(i)->setCheckState(0, Checked ? Qt::Checked : Qt::Unchecked);
}

QTreeWidgetItem *TRemindersPage::SelectedRow() const
{
    // Only a current item that is also selected counts as the selected row. Otherwise the result
    // is null.
    QTreeWidgetItem *item = lvRmd->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

TOptionsPage *MakeRemindersPage(TOptionsHost &Host, QWidget *Parent)
{
    return new TRemindersPage(Host, Parent);
}

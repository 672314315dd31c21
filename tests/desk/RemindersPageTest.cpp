#include "RemindersPage.h"

#include "AlarmPage.h"
#include "CaptionCheckBox.h"
#include "DeskFixture.h"
#include "FormRmd.h"
#include "Notebook.h"
#include "OptionsHost.h"
#include "ReminderRecord.h"
#include "VxApp.h"
#include "VxComboBox.h"
#include "VxConfig.h"
#include "VxDirEdit.h"
#include "VxListView.h"
#include "VxSpinEdit.h"
#include "WhenModal.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A host with nothing but its reminder list.
class RemindersHost final : public TOptionsHost
{
public:
    TVxSpeech &OptSpeech() override { throw std::logic_error("the page lists no voices"); }
    void InitVocCtrls() override { }
    void UpdOptCtrls() override { }
    void OptTextToX(const QString &, bool) override { }
    QIcon OptSpeakIcon() const override { return {}; }
    QStringList &OptReminders() override { return reminders; }

    QStringList reminders;
};

// What a confirmed entry dialog is to hold; a null title leaves the dialog's own.
struct TEntry
{
    QString title;
    int recurrence = 0;
    QDate date;
    QTime time;
    QString message;
};

class RemindersPage : public testing::Test
{
protected:
    void SetUp() override
    {
        page.chkRmd->setChecked(true);
        page.UpdatePage();
    }

    QStringList rows() const
    {
        QStringList list;
        for (int i = 0; i < page.lvRmd->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = page.lvRmd->topLevelItem(i);
            list.append(QStringList { item->checkState(0) == Qt::Checked ? u"+"_s : u"-"_s,
                                      item->text(0), item->text(1), item->text(2), item->text(3) }
                            .join(u'|'));
        }
        return list;
    }
    void select(int Row)
    {
        page.lvRmd->setCurrentItem(page.lvRmd->topLevelItem(Row));
        page.UpdatePage();
    }
    // Fills the next entry dialog with Entry and confirms it; records what it showed first.
    void enter(const TEntry &Entry)
    {
        whenModal<TfrmRmd>(
            [this, Entry](TfrmRmd *dialog) {
                shown = Shown(*dialog);
                if (!Entry.title.isNull())
                    dialog->edtTitle->setText(Entry.title);
                dialog->cboRecur->setCurrentIndex(Entry.recurrence);
                dialog->dtDate->setDate(Entry.date);
                dialog->dtTime->setTime(Entry.time);
                dialog->mmoRmd->setPlainText(Entry.message);
                dialog->btnOk->click();
            },
            &page);
    }
    void cancelEntry()
    {
        whenModal<TfrmRmd>(
            [this](TfrmRmd *dialog) {
                shown = Shown(*dialog);
                dialog->reject();
            },
            &page);
    }
    static QString Shown(const TfrmRmd &Dialog)
    {
        return QStringList { Dialog.edtTitle->text(), Dialog.cboRecur->currentText(),
                             Dialog.DateTimeText(), Dialog.mmoRmd->toPlainText() }
            .join(u'|');
    }
    static QString Text(QDate Date, QTime Time) { return ReminderDateTimeText(Date, Time); }

    DeskFixture fx;
    RemindersHost host;
    // The pages' parent, which holds their caption-line check boxes, as the dialog does.
    QWidget holder;
    TRemindersPage page { host, &holder };
    QSignalSpy changed { &page, &TOptionsPage::Changed };
    QString shown;
};

const QDate Day(2026, 12, 1);

// New proposes numbered titles from "LastRmd" (1 when missing), advanced only by a confirmed
// entry, even when the row is deleted later; the rows stay in text order of their titles.
TEST_F(RemindersPage, NewNumbersTitlesAndKeepsRowsInTitleOrder)
{
    enter({ QString(), 0, Day, QTime(9, 5, 0), u"Tea"_s });
    page.btnRmdNewClick();
    EXPECT_TRUE(shown.startsWith(u"Reminder #1|Once|"_s)) << shown.toStdString();
    enter({ QString(), 2, Day, QTime(0, 0, 0), u"Line one\nLine two "_s });
    page.btnRmdNewClick();
    cancelEntry();
    page.btnRmdNewClick();
    EXPECT_TRUE(shown.startsWith(u"Reminder #3|"_s)) << shown.toStdString();
    EXPECT_EQ(AppConfig->GetInt(u"LastRmd"_s, 0, u"Numbers"_s), 3);

    AppConfig->SetInt(u"LastRmd"_s, 10, u"Numbers"_s);
    enter({ u"  Reminder #10 "_s, 5, Day, QTime(23, 59, 59), u"Late"_s });
    page.btnRmdNewClick();
    // Midnight is a time like any other.
    EXPECT_EQ(
        rows(),
        (QStringList { u"+|Reminder #1|Once|"_s + Text(Day, QTime(9, 5)) + u"|Tea"_s,
                       u"+|Reminder #10|Yearly|"_s + Text(Day, QTime(23, 59, 59)) + u"|Late"_s,
                       u"+|Reminder #2|Daily|"_s + Text(Day, QTime(0, 0))
                           + u"|Line one\nLine two "_s }));
    EXPECT_EQ(changed.count(), 3);

    select(1);
    fx.answerBoxes(u"o"_s);
    page.btnRmdDelClick();
    enter({ QString(), 0, Day, QTime(8, 0, 0), u"Next"_s });
    page.btnRmdNewClick();
    EXPECT_TRUE(shown.startsWith(u"Reminder #11|"_s)) << shown.toStdString();
}

// Modify opens on the selected row and rewrites it, keeping its check state; a recurrence name
// the program does not know opens as "Once"; a date and time that cannot be read is said and
// the row stays as it was.
TEST_F(RemindersPage, ModifyEditsTheSelectedRow)
{
    page.LoadReminders({ u"0;Walk;Sometimes;"_s + Text(Day, QTime(14, 30, 5)) + u";Go out"_s,
                         u"1;Broken;Daily;yesterday;Never"_s });
    select(1);
    enter({ u"Run"_s, 1, Day.addDays(1), QTime(7, 0, 0), u"Go running"_s });
    page.btnRmdModClick();
    EXPECT_EQ(shown, u"Walk|Once|"_s + Text(Day, QTime(14, 30, 5)) + u"|Go out"_s);
    EXPECT_EQ(rows().value(1),
              u"-|Run|Hourly|"_s + Text(Day.addDays(1), QTime(7, 0)) + u"|Go running"_s);
    EXPECT_EQ(changed.count(), 1);

    select(0);
    QStringList said;
    fx.answerBoxes(u"o"_s, &said);
    page.btnRmdModClick();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(u"yesterday"_s)) << said[0].toStdString();
    EXPECT_EQ(rows().value(0), u"+|Broken|Daily|yesterday|Never"_s);
    EXPECT_EQ(changed.count(), 1);
}

// The entry dialog opens on "Once", today and now; Ok wants a title that is not only blanks,
// and refuses a ";" in the title or message with a message, staying open until it is gone.
TEST_F(RemindersPage, TheEntryDialogRefusesWhatWouldNeverFire)
{
    TfrmRmd dialog;
    EXPECT_EQ(dialog.cboRecur->currentText(), u"Once"_s);
    EXPECT_EQ(dialog.dtDate->date(), QDate::currentDate());
    EXPECT_LE(std::abs(dialog.dtTime->time().secsTo(QTime::currentTime())), 5);
    EXPECT_EQ(dialog.mmoRmd->toPlainText(), u"Enter your message here."_s);
    EXPECT_FALSE(dialog.cboRecur->isEditable());
    for (const auto &[title, enabled] :
         { std::pair { u""_s, false }, { u"   "_s, false }, { u" x "_s, true } }) {
        dialog.edtTitle->setText(title);
        EXPECT_EQ(dialog.btnOk->isEnabled(), enabled) << title.toStdString();
    }
    dialog.dtTime->setTime(QTime(0, 0, 0));
    EXPECT_TRUE(dialog.btnOk->isEnabled());

    QStringList said;
    for (const auto &[title, message] :
         { std::pair { u"Tea; now"_s, u"Tea"_s }, { u"Tea"_s, u"Milk; sugar"_s } }) {
        dialog.edtTitle->setText(title);
        dialog.mmoRmd->setPlainText(message);
        fx.answerBoxes(u"o"_s, &said);
        dialog.btnOkClick();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(said.size(), 2);
    EXPECT_TRUE(said.value(0).contains(u"\";\""_s)) << said.value(0).toStdString();
    dialog.mmoRmd->setPlainText(u"Milk, sugar"_s);
    dialog.btnOkClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Loading takes a missing field as empty and any first field but "0" as enabled; saving
// writes the rows in title order into the host's list and section "Reminders", a record with
// a ";" too many coming back as it was.
TEST_F(RemindersPage, SavesTheRowsIntoTheListAndTheSection)
{
    const QString at = Text(Day, QTime(9, 5));
    page.LoadReminders({ u";Zebra;Daily;"_s + at + u";Stripes\nand more"_s,
                         u"0;Apple;Once;"_s + at + u";one;two"_s, u"1;Short"_s });
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(rows(),
              (QStringList { u"-|Apple|Once|"_s + at + u"|one;two"_s, u"+|Short|||"_s,
                             u"+|Zebra|Daily|"_s + at + u"|Stripes\nand more"_s }));
    page.SavePage();
    const QStringList saved { u"0;Apple;Once;"_s + at + u";one;two"_s, u"1;Short;;;"_s,
                              u"1;Zebra;Daily;"_s + at + u";Stripes\nand more"_s };
    EXPECT_EQ(host.reminders, saved);
    QStringList section;
    AppConfig->ReadStrings(u"Reminders"_s, &section);
    // The store gives line breaks back as CR LF.
    EXPECT_EQ(section.join(u'|').replace(u"\r\n"_s, u"\n"_s), saved.join(u'|'));
}

// Delete asks first, also from the Delete key; Enable All and Disable All set every row; each
// change is one the dialog saves.
TEST_F(RemindersPage, DeleteAndTheEnableButtonsChangeTheRows)
{
    const QString at = Text(Day, QTime(9, 5));
    page.LoadReminders({ u"1;A;Once;"_s + at + u";a"_s, u"0;B;Once;"_s + at + u";b"_s,
                         u"1;C;Once;"_s + at + u";c"_s });
    select(1);
    fx.answerBoxes(u"c"_s);
    page.btnRmdDelClick();
    EXPECT_EQ(rows().size(), 3);
    EXPECT_EQ(changed.count(), 0);
    QStringList asked;
    fx.answerBoxes(u"o"_s, &asked);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(page.lvRmd, &del);
    EXPECT_EQ(asked, QStringList { u"Are you sure you want to delete the selected record?"_s });
    EXPECT_EQ(rows(),
              (QStringList { u"+|A|Once|"_s + at + u"|a"_s, u"+|C|Once|"_s + at + u"|c"_s }));
    EXPECT_EQ(changed.count(), 1);

    page.btnRmdUnchkClick();
    EXPECT_EQ(page.lvRmd->ChkCount(), 0);
    page.btnRmdChkClick();
    EXPECT_EQ(page.lvRmd->ChkCount(), 2);
    EXPECT_EQ(changed.count(), 5);
}

// With chkRmd off the list and every button are disabled but the rows keep their checks;
// Modify and Delete need a selected row, the enable buttons a row at all.
TEST_F(RemindersPage, ButtonsFollowTheSwitchTheSelectionAndTheRows)
{
    const auto enabled = [this] {
        QString states;
        for (QWidget *w : std::initializer_list<QWidget *> {
                 page.lvRmd, page.btnRmdNew, page.btnRmdMod, page.btnRmdDel, page.btnRmdChk,
                 page.btnRmdUnchk, page.chkRmdIdle, page.chkRmdMsgBox, page.chkRmd })
            states += w->isEnabled() ? u'1' : u'0';
        return states;
    };
    EXPECT_EQ(enabled(), u"110000111"_s);
    page.LoadReminders({ u"0;A;Once;x;a"_s });
    page.UpdatePage();
    EXPECT_EQ(enabled(), u"110011111"_s);
    select(0);
    EXPECT_EQ(enabled(), u"111111111"_s);
    page.chkRmd->setChecked(false);
    page.UpdatePage();
    EXPECT_EQ(enabled(), u"000000001"_s);
    EXPECT_EQ(rows(), QStringList { u"-|A|Once|x|a"_s });
}

class AlarmPage : public testing::Test
{
protected:
    DeskFixture fx;
    QWidget holder;
    TAlarmPage page { &holder };
    QSignalSpy changed { &page, &TOptionsPage::Changed };
};

// Everything but chkAlarm follows it; an interval outside 1 to 999 is pointed out and holds
// back saving while the alarm is on.
TEST_F(AlarmPage, FollowsTheSwitchAndRefusesAnIntervalOfZero)
{
    // The number box takes typing once shown.
    holder.show();
    page.UpdatePage();
    EXPECT_FALSE(page.spnAlarmInterval->isEnabled());
    EXPECT_FALSE(page.grpAlarmContents->isEnabled());
    EXPECT_FALSE(page.edtAlarmWavFile->isEnabled() && page.edtAlarmWavFile->isEnabledTo(&page));
    page.chkAlarm->setChecked(true);
    page.UpdatePage();
    EXPECT_TRUE(page.spnAlarmInterval->isEnabled());
    EXPECT_TRUE(page.chkAlarmMsgBox->isEnabled());
    EXPECT_TRUE(page.edtAlarmBefore->isEnabled());
    EXPECT_TRUE(page.AllowsSave());

    for (const auto &[typed, allowed] : { std::pair { u"0"_s, false },
                                          { u"1000"_s, false },
                                          { u""_s, false },
                                          { u"1"_s, true },
                                          { u"999"_s, true } }) {
        page.spnAlarmInterval->Edit()->setText(typed);
        page.UpdatePage();
        EXPECT_EQ(page.AllowsSave(), allowed) << typed.toStdString();
        EXPECT_EQ(page.lblAlarmIntervalRange->isVisibleTo(&page), !allowed) << typed.toStdString();
    }
    page.spnAlarmInterval->Edit()->setText(u"0"_s);
    page.chkAlarm->setChecked(false);
    EXPECT_TRUE(page.AllowsSave());
}

// Choosing a style shows its page and is a change; the file buttons choose a file, not a
// folder.
TEST_F(AlarmPage, TheStyleShowsItsPageAndTheFileButtonsChooseFiles)
{
    EXPECT_EQ(page.nbAlarmStyle->currentIndex(), 2);
    page.cboAlarmStyle->setCurrentIndex(1);
    page.cboAlarmStyleChange();
    EXPECT_EQ(page.nbAlarmStyle->currentWidget(), page.edtAlarmTxtFile->parentWidget());
    EXPECT_EQ(changed.count(), 1);

    const QString sound = fx.writeFile(u"bell.wav"_s, "RIFF");
    fx.chooseInFileDialog(sound);
    page.edtAlarmWavFile->Button()->click();
    EXPECT_EQ(page.edtAlarmWavFile->Text(), sound);
    fx.cancelFileDialog();
    page.edtAlarmTxtFile->Button()->click();
    EXPECT_TRUE(page.edtAlarmTxtFile->Text().isEmpty());
}

} // namespace

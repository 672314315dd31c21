/*
 * Builds the reminder entry dialog and checks what it holds before it may close with OK. The
 * constructor lays out the five fields and two buttons and starts the date and time at the moment
 * of opening. It also ties the title's edits to UpdateOk, so Ok follows the title. btnOkClick is
 * the only path to accept, and it refuses a title or message that IsReminderFieldText rejects.
 * DateTimeText and SetDateTimeText convert between the two edits and the text form used by
 * ReminderDateTimeText and ParseReminderDateTime.
 */
#include "FormRmd.h"

#include "GuardedConnect.h"
#include "Pronunciation.h"
#include "ReminderRecord.h"
#include "VxComboBox.h"
#include "VxMsgBox.h"
#include "VxText.h"

#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmRmd::TfrmRmd(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"frmRmd"_s);
    setWindowTitle(u"Reminder"_s);

    edtTitle = new QLineEdit(this);
    edtTitle->setObjectName(u"edtTitle"_s);
    edtTitle->setToolTip(u"Inputs the title of the reminder"_s);

    cboRecur = new TComboBox(this);
    cboRecur->setObjectName(u"cboRecur"_s);
    cboRecur->setEditable(false);
    cboRecur->setToolTip(u"Sets the recurrence type of the reminder"_s);
    // The items follow RecurrenceNames in order, so an item's index is that recurrence's position
    // in the list, and index 0 is its first name.
    for (const QStringView name : RecurrenceNames)
        cboRecur->addItem(name.toString());
    cboRecur->setCurrentIndex(0);

    // One reading of the clock feeds both edits, so the date and the time cannot straddle midnight
    // between two separate calls.
    const QDateTime now = QDateTime::currentDateTime();
    dtDate = new QDateEdit(now.date(), this);
    dtDate->setObjectName(u"dtDate"_s);
    dtDate->setDisplayFormat(locale().dateFormat(QLocale::LongFormat));
    dtDate->setCalendarPopup(true);
    dtDate->setToolTip(u"Sets the date of the reminder"_s);

    dtTime = new QTimeEdit(now.time(), this);
    dtTime->setObjectName(u"dtTime"_s);
    const QChar ts = LocaleTimeSeparator(locale());
    // The separator comes from the locale: with ':' the format is h:mm:ss AP, a 12-hour time with
    // seconds.
    dtTime->setDisplayFormat(u"h"_s + ts + u"mm"_s + ts + u"ss AP"_s);
    dtTime->setToolTip(u"Sets the time of the reminder"_s);

    mmoRmd = new QPlainTextEdit(u"Enter your message here."_s, this);
    mmoRmd->setObjectName(u"mmoRmd"_s);
    mmoRmd->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoRmd->setToolTip(u"Inputs the detailed message of the reminder"_s);
    // Four text lines of the current font plus 12 pixels; a longer message scrolls with the
    // always-shown scroll bar.
    mmoRmd->setFixedHeight(mmoRmd->fontMetrics().lineSpacing() * 4 + 12);

    btnOk = new QPushButton(u"Ok"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setToolTip(u"Ok"_s);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(u"Cancel"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnCancel->setToolTip(u"Cancel"_s);

    auto *fields = new QFormLayout;
    fields->addRow(u"Title:"_s, edtTitle);
    fields->addRow(u"Recurrence:"_s, cboRecur);
    fields->addRow(u"Date:"_s, dtDate);
    fields->addRow(u"Time:"_s, dtTime);
    fields->addRow(u"Message:"_s, mmoRmd);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // The dialog keeps the size its layout asks for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(edtTitle, cboRecur);
    setTabOrder(cboRecur, dtDate);
    setTabOrder(dtDate, dtTime);
    setTabOrder(dtTime, mmoRmd);
    setTabOrder(mmoRmd, btnOk);
    setTabOrder(btnOk, btnCancel);

    GuardedConnect(edtTitle, &QLineEdit::textChanged, this, &TfrmRmd::UpdateOk);
    GuardedConnect(btnOk, &QPushButton::clicked, this, &TfrmRmd::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Run once by hand because the title starts empty and textChanged has not fired yet, so Ok
    // starts disabled.
    UpdateOk();
}

TfrmRmd::~TfrmRmd() = default;

void TfrmRmd::UpdateOk()
{
    btnOk->setEnabled(!TrimBlanks(edtTitle->text()).isEmpty());
}

void TfrmRmd::btnOkClick()
{
    // The clicked signal only comes from an enabled button, but the method is public; this keeps a
    // direct call from accepting a blank title.
    if (!btnOk->isEnabled())
        return;
    if (!IsReminderFieldText(edtTitle->text()) || !IsReminderFieldText(mmoRmd->toPlainText())) {
        MsgError(u"The title and the message of a reminder cannot contain \";\"."_s);
        return;
    }
    accept();
}

QString TfrmRmd::DateTimeText() const
{
    return ReminderDateTimeText(dtDate->date(), dtTime->time());
}

bool TfrmRmd::SetDateTimeText(const QString &Text)
{
    QDate date;
    QTime time;
    // Both edits are set only after the whole text parses, so a text that does not read leaves
    // date and time as they were.
    if (!ParseReminderDateTime(Text, &date, &time))
        return false;
    dtDate->setDate(date);
    dtTime->setTime(time);
    return true;
}

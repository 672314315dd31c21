#pragma once

#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class TComboBox;

// The entry of one talking reminder: title, recurrence, date, time of day and message. The
// opener fills the fields, shows the dialog modally and, after OK, reads them back and builds
// the reminder record.
class TfrmRmd final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmRmd)

public:
    // Opens on "Once", today and the current time of day.
    explicit TfrmRmd(QWidget *parent = nullptr);
    ~TfrmRmd() override;

    // Ok needs a title that is not only blanks. Any time of day is a reminder's time,
    // midnight included.
    void UpdateOk();
    // Closes with OK, unless the title or message holds a ";", which would split the record
    // and keep it from ever firing: that is refused with a message and the dialog stays open.
    void btnOkClick();

    // The reminder's moment as its date-time text: dtDate's date at dtTime's time of day.
    [[nodiscard]] QString DateTimeText() const;
    // Shows the moment of a date-time text; false, changing nothing, when it does not read.
    [[nodiscard]] bool SetDateTimeText(const QString &Text);

    QLineEdit *edtTitle = nullptr;
    TComboBox *cboRecur = nullptr;
    QDateEdit *dtDate = nullptr;
    QTimeEdit *dtTime = nullptr;
    QPlainTextEdit *mmoRmd = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};

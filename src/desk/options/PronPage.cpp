/*
 * Shows the pronunciation corrections as a four-column list and keeps it in step with the mssPron
 * string list and the configuration. LoadPage turns each "enabled;word;pronunciation;case;whole"
 * record into a row, and SavePage turns the rows back into records in the same order. New, Modify,
 * double-click and Delete change rows through TfrmPron or after a question. Backup and Restore
 * move all records to and from a UTF-8 .prn file with one record per line. m_filling stops the
 * filling itself from counting as a user change, and the one check box in the caption enables or
 * disables the page.
 */
#include "PronPage.h"

#include "FormPron.h"
#include "GuardedConnect.h"
#include "OptionsHost.h"
#include "Pronunciation.h"
#include "VxApp.h"
#include "VxDialogs.h"
#include "VxListView.h"
#include "VxLists.h"
#include "VxMsgBox.h"
#include "VxNumbers.h"
#include "VxTextFile.h"
#include "WholeFile.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The flag columns' texts, by flag.
const std::array<QString, 2> FlagTexts { QString(), u"Yes"_s };

// The description and the pattern are separated by "|", in the form that SaveFileDialog and
// OpenFileDialog take here.
const QString PronFilter = u"Pronunciation Files(*.prn)|*.prn"_s;

// These are the column indexes. colWord also holds the row's check box, which is the record's
// enabled field.
enum TPronColumn { colWord, colPron, colCase, colWhole };

void SetRowTexts(QTreeWidgetItem *Row, const QString &Word, const QString &Pron, bool MatchCase,
                 bool WholeWord)
{
    Row->setText(colWord, Word);
    Row->setText(colPron, Pron);
    Row->setText(colCase, FlagTexts[MatchCase]);
    Row->setText(colWhole, FlagTexts[WholeWord]);
}

} // namespace

TPronPage::TPronPage(TOptionsHost &Host, QWidget *parent)
    : TOptionsPage(u"grp06Pron"_s, QString(), parent)
    , m_host(Host)
{
    // The check box stands in the group's caption line and switches the whole page.
    chkPronEditor = new QCheckBox(u" Pronunciation Editor "_s, this);
    chkPronEditor->setObjectName(u"chkPronEditor"_s);
    // The box fills its own background, so the caption line does not show through behind the text.
    chkPronEditor->setAutoFillBackground(true);
    // The box is sized to its text here because its height sets the layout's top margin further
    // down.
    chkPronEditor->adjustSize();
    chkPronEditor->move(8, 0);

    lblPron = new QLabel(
        u"Change the spelling of words, separating syllables or corrects a word's pronunciation."_s,
        this);
    lblPron->setObjectName(u"lblPron"_s);
    lblPron->setWordWrap(true);

    lvPron = new TListView(this);
    lvPron->setObjectName(u"lvPron"_s);
    lvPron->setRootIsDecorated(false);
    lvPron->setUniformRowHeights(true);
    lvPron->setSelectionMode(QAbstractItemView::SingleSelection);
    lvPron->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows change only through the entry dialog, never by editing a cell in place.
    lvPron->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows stay in record order, because that is the order the corrections apply in.
    lvPron->setSortingEnabled(false);
    lvPron->setHeaderLabels(
        { u"Word"_s, u"Pronounce As"_s, u"Case Sensitive"_s, u"Whole Words"_s });
    lvPron->header()->setSectionsClickable(false);
    for (const auto &[column, width] : { std::pair { colWord, 125 }, std::pair { colPron, 125 },
                                         std::pair { colCase, 85 }, std::pair { colWhole, 80 } })
        lvPron->setColumnWidth(column, width);
    // Key presses on the list pass through eventFilter, which is how the Delete key reaches
    // lvPronKeyDown.
    lvPron->installEventFilter(this);

    // Creates one button, names it and connects its click to the given member handler.
    const auto button = [this](QPushButton *&Button, const QString &Name, const QString &Text,
                               void (TPronPage::*Click)()) {
        Button = new QPushButton(Text, this);
        Button->setObjectName(Name);
        GuardedConnect(Button, &QPushButton::clicked, this, Click);
    };
    button(btnPronNew, u"btnPronNew"_s, u"New..."_s, &TPronPage::btnPronNewClick);
    button(btnPronMod, u"btnPronMod"_s, u"Modify..."_s, &TPronPage::btnPronModClick);
    button(btnPronDel, u"btnPronDel"_s, u"Delete..."_s, &TPronPage::btnPronDelClick);
    button(btnPronBak, u"btnPronBak"_s, u"Backup..."_s, &TPronPage::btnPronBakClick);
    button(btnPronRestore, u"btnPronRestore"_s, u"Restore..."_s, &TPronPage::btnPronRestoreClick);

    auto *layout = new QGridLayout(this);
    // The grid starts below the caption check box: its height plus 6 pixels from the top.
    layout->setContentsMargins(9, chkPronEditor->height() + 6, 9, 9);
    layout->addWidget(lblPron, 0, 0, 1, 5);
    layout->addWidget(lvPron, 1, 0, 1, 5);
    int column = 0;
    // The five buttons take columns 0 to 4 of row 2, under the label and list that span all five
    // columns.
    for (QPushButton *b : { btnPronNew, btnPronMod, btnPronDel, btnPronBak, btnPronRestore })
        layout->addWidget(b, 2, column++);

    // itemChanged fires when a check box or a text changes. lvPronItemChecked ignores the changes
    // made while m_filling is set.
    GuardedConnect(lvPron, &QTreeWidget::itemChanged, this, &TPronPage::lvPronItemChecked);
    GuardedConnect(lvPron, &QTreeWidget::itemDoubleClicked, this, &TPronPage::lvPronDblClick);
    // The check box starts unchecked, so this first update disables the page's controls until the
    // page is loaded and updated again.
    UpdatePage();
}

TPronPage::~TPronPage() = default;

void TPronPage::LoadPage()
{
    // Without a list, the rows are cleared and nothing is loaded.
    LoadPronunciations(mssPron ? *mssPron : QStringList());
}

void TPronPage::SavePage()
{
    // Unlike LoadPage, saving requires the list to exist.
    if (!mssPron)
        throw std::logic_error("the correction list does not exist");
    SavePronunciations(*mssPron);
    // The rows go first into the shared list and then into the configuration section, so both hold
    // the same records.
    AppConfig->WriteStrings(PronunciationSection.toString(), *mssPron);
}

void TPronPage::UpdatePage()
{
    // Label, list, New and Restore follow the check box alone. Modify and Delete also need a
    // selected row. Backup also needs at least one row. For example, with the editor on and 3 rows
    // but none selected: New, Restore and Backup are enabled, Modify and Delete are not.
    const bool on = chkPronEditor->isChecked();
    for (QWidget *w :
         std::initializer_list<QWidget *> { lblPron, lvPron, btnPronNew, btnPronRestore })
        w->setEnabled(on);
    btnPronDel->setEnabled(CanEditRow());
    btnPronMod->setEnabled(CanEditRow());
    btnPronBak->setEnabled(on && lvPron->topLevelItemCount() > 0);
}

void TPronPage::LoadPronunciations(const QStringList &List)
{
    // While filling, the check and text changes do not emit Changed.
    m_filling = true;
    lvPron->clear();
    for (const QString &record : List) {
        auto *row = new QTreeWidgetItem;
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Field 0 sets the check box through StrNotZero. Fields 3 and 4 are true only when they
        // are exactly "1". For example, "1;colour;color;0;1" gives a checked row with whole-word
        // "Yes" and an empty case column.
        row->setCheckState(
            colWord, StrNotZero(GetDelimField(record, 0, u';')) ? Qt::Checked : Qt::Unchecked);
        SetRowTexts(row, GetDelimField(record, 1, u';'), GetDelimField(record, 2, u';'),
                    GetDelimField(record, 3, u';') == u"1"_s,
                    GetDelimField(record, 4, u';') == u"1"_s);
        lvPron->addTopLevelItem(row);
    }
    m_filling = false;
}

void TPronPage::SavePronunciations(QStringList &List) const
{
    List.clear();
    for (int i = 0; i < lvPron->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = lvPron->topLevelItem(i);
        // Builds the same five-field form that LoadPronunciations reads. The flags come from the
        // check state and from whether the flag columns have text.
        List.append(u"%1;%2;%3;%4;%5"_s.arg(BoolToDigit(row->checkState(colWord) == Qt::Checked),
                                            row->text(colWord), row->text(colPron),
                                            BoolToDigit(!row->text(colCase).isEmpty()),
                                            BoolToDigit(!row->text(colWhole).isEmpty())));
    }
}

void TPronPage::lvPronItemChecked()
{
    // Emits Changed only for changes the user makes, not for those made while rows are loaded or
    // edited.
    if (!m_filling)
        Q_EMIT Changed();
}

void TPronPage::lvPronDblClick()
{
    // A double-click opens Modify only when the editor is on and a row is selected.
    if (CanEditRow())
        btnPronModClick();
}

void TPronPage::lvPronKeyDown(int Key)
{
    if (Key == Qt::Key_Delete && CanEditRow())
        btnPronDelClick();
}

bool TPronPage::eventFilter(QObject *watched, QEvent *event)
{
    // A failure in the key handler is logged here so it does not leave the event dispatch. The
    // event is then passed on, so the list still handles the key.
    if (watched == lvPron && event->type() == QEvent::KeyPress) {
        try {
            lvPronKeyDown(static_cast<QKeyEvent *>(event)->key());
        } catch (...) {
            LogCurrentException(this);
        }
    }
    return TOptionsPage::eventFilter(watched, event);
}

void TPronPage::btnPronNewClick()
{
    EditRow(nullptr);
}

void TPronPage::btnPronModClick()
{
    if (QTreeWidgetItem *row = SelectedRow())
        EditRow(row);
}

void TPronPage::EditRow(QTreeWidgetItem *Row)
{
    // The dialog gets a callback that speaks text through the host, plus the host's speak icon.
    TfrmPron form(
        [this](const QString &sText, bool bForceNoPron) { m_host.OptTextToX(sText, bForceNoPron); },
        m_host.OptSpeakIcon(), this);
    // With a row given, the dialog starts from its word, pronunciation and the two flags as read
    // from the column texts.
    if (Row) {
        form.edtWord->setText(Row->text(colWord));
        form.edtPron->setText(Row->text(colPron));
        form.chkCase->setChecked(!Row->text(colCase).isEmpty());
        form.chkWhole->setChecked(!Row->text(colWhole).isEmpty());
    }
    if (form.exec() != QDialog::Accepted)
        return;
    // The setCheckState and setText calls below would each fire itemChanged. Suppressing them
    // leaves the single Changed at the end.
    m_filling = true;
    if (!Row) {
        // A new row is enabled (checked) and goes at the end, so it applies after all existing
        // corrections.
        Row = new QTreeWidgetItem;
        Row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        Row->setCheckState(colWord, Qt::Checked);
        lvPron->addTopLevelItem(Row);
    }
    SetRowTexts(Row, form.Word(), form.Pron(), form.chkCase->isChecked(),
                form.chkWhole->isChecked());
    m_filling = false;
    Q_EMIT Changed();
}

void TPronPage::btnPronDelClick()
{
    QTreeWidgetItem *row = SelectedRow();
    if (!row || !MsgConfirm(u"Are you sure you want to delete the selected record?"_s))
        return;
    // Deleting the item also removes it from the list.
    delete row;
    Q_EMIT Changed();
}

void TPronPage::btnPronBakClick()
{
    QString fileName;
    QString error;
    if (!SaveFileDialog(fileName, GetMyDocumentsDir(), u"prn"_s, PronFilter, 1, QString(),
                        &error)) {
        // A dialog that closes without a file name and without an error (a cancel) returns
        // silently.
        if (!error.isEmpty())
            MsgError(error);
        return;
    }
    QStringList records;
    SavePronunciations(records);
    QString text;
    // Every record, the last one included, is followed by CRLF.
    for (const QString &record : std::as_const(records))
        text += record + u"\r\n"_s;
    if (!orv::system::writeWholeFile(fileName, EncodeTextBytes(text, TTextEncoding::Utf8),
                                     &error)) {
        LogExceptionFmt(u"Pronunciation backup %s: %s"_s, fileName, error);
        MsgError(u"Cannot write the backup file %1:\n%2"_s.arg(fileName, error));
    }
}

void TPronPage::btnPronRestoreClick()
{
    QString fileName;
    QString error;
    if (!OpenFileDialog(fileName, GetMyDocumentsDir(), PronFilter, u"prn"_s, QString(), 1,
                        &error)) {
        if (!error.isEmpty())
            MsgError(error);
        return;
    }
    QFile file(fileName);
    // If the file cannot be opened, the existing rows are kept unchanged.
    if (!file.open(QIODevice::ReadOnly)) {
        LogExceptionFmt(u"Pronunciation restore %s: %s"_s, fileName, file.errorString());
        MsgError(u"Cannot read the file %1:\n%2"_s.arg(fileName, file.errorString()));
        return;
    }
    QStringList records;
    // Blank lines, such as an editor leaves at the end, hold no record.
    for (const QString &line : DecodeTextBytes(file.readAll()).split(u'\n'))
        if (const QString record = line.endsWith(u'\r') ? line.chopped(1) : line;
            !record.trimmed().isEmpty())
            records.append(record);
    // A correction too long to be meant is left out; the others come in.
    QList<qsizetype> refused;
    // FittingPronunciations returns the records it accepts and puts the indexes of the refused
    // ones, as positions in records, into refused. The accepted records replace all rows.
    LoadPronunciations(FittingPronunciations(records, &refused));
    Q_EMIT Changed();
    if (refused.isEmpty())
        return;
    QStringList words;
    // At most 10 refused words are named, each cut to 40 characters, and the rest are counted. For
    // example, with 13 refused the message lists 10 words and then "3 more".
    for (const qsizetype i : std::as_const(refused).first(std::min<qsizetype>(refused.size(), 10)))
        words.append(u"\"%1\""_s.arg(ParsePronRecord(records[i]).word.left(40)));
    if (refused.size() > words.size())
        words.append(u"%1 more"_s.arg(refused.size() - words.size()));
    MsgError(u"%1\n\nThe corrections of these words were not restored: %2."_s.arg(
        PronunciationTooLongText(), words.join(u", "_s)));
}

bool TPronPage::CanEditRow() const
{
    // Modify, Delete, double-click and the Delete key all use this same test.
    return chkPronEditor->isChecked() && SelectedRow();
}

QTreeWidgetItem *TPronPage::SelectedRow() const
{
    // The current item can exist without being selected. Only a current item that is also selected
    // counts as the selected row.
    QTreeWidgetItem *row = lvPron->currentItem();
    return row && row->isSelected() ? row : nullptr;
}

TOptionsPage *MakePronPage(TOptionsHost &Host, QWidget *Parent)
{
    // Returns the page as its base type. The parent widget, when given, owns it.
    return new TPronPage(Host, Parent);
}

/*
 * Tests the corrections page and its entry dialog against a host that records speech requests
 * instead of speaking them. The dialog tests check which buttons its fields enable, what it asks
 * to speak and the trimmed texts it hands back. The page tests arm whenModal before the click that
 * opens the dialog, answer message boxes and file dialogs through the fixture, and compare both
 * the visible rows and the records the page saves. A QSignalSpy on Changed counts the edits that
 * would need saving.
 */
#include "PronPage.h"

#include "CaseName.h"
#include "DeskFixture.h"
#include "FileBytes.h"
#include "FormPron.h"
#include "OptionsHost.h"
#include "Pronunciation.h"
#include "SmallDisk.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxListView.h"
#include "WhenModal.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Spoken is one speech request as the host received it: the text, and whether corrections were to
// be skipped.
struct Spoken
{
    QString text;
    bool noPron = false;

    // The defaulted equality lets a whole QList<Spoken> be compared in one EXPECT_EQ.
    friend bool operator==(const Spoken &, const Spoken &) = default;
};

// A host that records what it is asked to speak.
class PronHost final : public TOptionsHost
{
public:
    // The page should never ask for the voice engine; if it does, the exception fails the test.
    TVxSpeech &OptSpeech() override { throw std::logic_error("the page lists no voices"); }
    void InitVocCtrls() override { }
    void UpdOptCtrls() override { }
    // Requests are appended in call order, so tests can check both what was spoken and the order
    // it was spoken in.
    void OptTextToX(const QString &sText, bool bForceNoPron) override
    {
        spoken.append({ sText, bForceNoPron });
    }
    QIcon OptSpeakIcon() const override { return {}; }
    QStringList &OptReminders() override { return reminders; }

    QList<Spoken> spoken;
    QStringList reminders;
};

// ---- The entry dialog ----

struct EntryCase
{
    // name is read by CaseName to name each instantiation. The three flags are the expected
    // enabled states of the Word, Pron and OK buttons.
    const char *name;
    QString word;
    QString pron;
    bool wordButton;
    bool pronButton;
    bool ok;
};

class PronEntry : public ::testing::TestWithParam<EntryCase>
{
};

// A button is enabled only for text that could stand in a record. A blank word, or a word holding
// a semicolon, turns off both its speak button and OK. A semicolon in the pronunciation turns off
// its speak button and OK.
TEST_P(PronEntry, EnablesWhatCanStandInARecord)
{
    const EntryCase &c = GetParam();
    PronHost host;
    TfrmPron form([&host](const QString &T, bool N) { host.OptTextToX(T, N); }, QIcon());
    form.edtWord->setText(c.word);
    form.edtPron->setText(c.pron);
    EXPECT_EQ(form.btnWord->isEnabled(), c.wordButton);
    EXPECT_EQ(form.btnPron->isEnabled(), c.pronButton);
    EXPECT_EQ(form.btnOk->isEnabled(), c.ok);
}

// As an example, "EmptyPron" (word "word", pronunciation " ") enables speaking the word and OK,
// but not speaking the blank pronunciation; so an empty pronunciation can be saved.
INSTANTIATE_TEST_SUITE_P(
    Fields, PronEntry,
    ::testing::Values(EntryCase { "Empty", u""_s, u""_s, false, false, false },
                      EntryCase { "BlankWord", u"   "_s, u"x"_s, false, true, false },
                      EntryCase { "WordWithSemicolon", u"a;b"_s, u"x"_s, false, true, false },
                      EntryCase { "PronWithSemicolon", u"word"_s, u"a;b"_s, true, false, false },
                      EntryCase { "EmptyPron", u"word"_s, u" "_s, true, false, true },
                      EntryCase { "Both", u" word "_s, u" p "_s, true, true, true }),
    CaseName());

// The lambda forwards the dialog's speak requests to the host. The word is spoken with corrections
// skipped (true) and the pronunciation with them applied (false), both exactly as typed. Word()
// and Pron() return the texts trimmed, and both check boxes start checked.
TEST(PronEntryDialog, SpeaksTheTextsAsTypedAndHandsThemBackTrimmed)
{
    PronHost host;
    TfrmPron form([&host](const QString &T, bool N) { host.OptTextToX(T, N); }, QIcon());
    EXPECT_TRUE(form.chkCase->isChecked());
    EXPECT_TRUE(form.chkWhole->isChecked());
    form.edtWord->setText(u" Dr "_s);
    form.edtPron->setText(u" Doctor "_s);
    form.btnWord->click();
    form.btnPron->click();
    EXPECT_EQ(host.spoken, (QList<Spoken> { { u" Dr "_s, true }, { u" Doctor "_s, false } }));
    EXPECT_EQ(form.Word(), u"Dr"_s);
    EXPECT_EQ(form.Pron(), u"Doctor"_s);
}

// ---- The page ----

struct Cells
{
    // Cells is one row as shown in the list. The last two columns read "Yes" or are empty.
    bool checked = false;
    QString word, pron, matchCase, wholeWord;

    friend bool operator==(const Cells &, const Cells &) = default;
    // Gives gtest a readable form for mismatched rows: "+" or "-" for the check state, then the
    // four column texts separated by "|".
    friend std::ostream &operator<<(std::ostream &os, const Cells &c)
    {
        return os << (c.checked ? "+" : "-") << c.word.toStdString() << "|" << c.pron.toStdString()
                  << "|" << c.matchCase.toStdString() << "|" << c.wholeWord.toStdString();
    }
};

class PronPage : public ::testing::Test
{
protected:
    // The constructor body runs after the members are built, so the page already exists when the
    // list is created and the editor is switched on. The destructor frees the list, so the next
    // test starts afresh.
    PronPage()
    {
        CreatePronunciationList(*AppConfig);
        page.chkPronEditor->setChecked(true);
    }
    ~PronPage() override { FreePronunciationList(); }

    QList<Cells> rows() const
    {
        QList<Cells> list;
        for (int i = 0; i < page.lvPron->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *r = page.lvPron->topLevelItem(i);
            list.append({ r->checkState(0) == Qt::Checked, r->text(0), r->text(1), r->text(2),
                          r->text(3) });
        }
        return list;
    }
    // Returns what SavePronunciations writes: one record per row, in the record format.
    QStringList records() const
    {
        QStringList list;
        page.SavePronunciations(list);
        return list;
    }
    void select(int Row) { page.lvPron->setCurrentItem(page.lvPron->topLevelItem(Row)); }
    // Fills the next entry dialog and confirms it; hands its preset fields to Seen.
    void enter(const QString &Word, const QString &Pron, bool MatchCase, bool WholeWord,
               Cells *Seen = nullptr)
    {
        // The lambda captures by value because it runs later, when the page opens the dialog. A
        // null Word makes it cancel the dialog; when Seen is given, it also reports the fields the
        // dialog opened with.
        whenModal<TfrmPron>(
            [=](TfrmPron *form) {
                if (Seen)
                    *Seen = { false, form->edtWord->text(), form->edtPron->text(),
                              form->chkCase->isChecked() ? u"Yes"_s : QString(),
                              form->chkWhole->isChecked() ? u"Yes"_s : QString() };
                if (Word.isNull())
                    return form->reject();
                form->edtWord->setText(Word);
                form->edtPron->setText(Pron);
                form->chkCase->setChecked(MatchCase);
                form->chkWhole->setChecked(WholeWord);
                form->btnOk->click();
            },
            &page);
    }

    // Members are initialized in declaration order, so host exists before page takes a reference
    // to it, and page exists before the spy connects to it.
    DeskFixture fx;
    PronHost host;
    TPronPage page { host };
    QSignalSpy changed { &page, &TOptionsPage::Changed };
};

TEST_F(PronPage, ShowsEachRecordsFieldsAndWritesThemBackInTheRecordFormat)
{
    // The first field unchecks the row only when it is "0"; "", "1" and "x" all leave it checked.
    // The flag fields count as set only when they are "1", so "yes" and "Yes" read as off, and
    // fields past the fifth are dropped. Writing back normalises the records: "x;a;b;Yes;1;extra"
    // becomes "1;a;b;0;1".
    page.LoadPronunciations({ u"1;Dr;Doctor;1;1"_s, u";St;Street;0;yes"_s, u"0;lb;pound"_s,
                              u"x;a;b;Yes;1;extra"_s, u"1;word;;1;0"_s });
    EXPECT_EQ(rows(),
              (QList<Cells> { { true, u"Dr"_s, u"Doctor"_s, u"Yes"_s, u"Yes"_s },
                              { true, u"St"_s, u"Street"_s, u""_s, u""_s },
                              { false, u"lb"_s, u"pound"_s, u""_s, u""_s },
                              { true, u"a"_s, u"b"_s, u""_s, u"Yes"_s },
                              { true, u"word"_s, u""_s, u"Yes"_s, u""_s } }));
    EXPECT_EQ(records(),
              (QStringList { u"1;Dr;Doctor;1;1"_s, u"1;St;Street;0;0"_s, u"0;lb;pound;0;0"_s,
                             u"1;a;b;0;1"_s, u"1;word;;1;0"_s }));
    // Loading records is not a user edit, so Changed is not emitted.
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(PronPage, NewModifyAndDeleteEditTheRows)
{
    *mssPron = QStringList { u"1;Dr;Doctor;1;1"_s };
    page.LoadPage();

    // A new row goes at the end with trimmed texts.
    enter(u" Tom "_s, u" Thomas "_s, false, true);
    page.btnPronNewClick();
    EXPECT_EQ(rows().last(), (Cells { true, u"Tom"_s, u"Thomas"_s, u""_s, u"Yes"_s }));
    EXPECT_EQ(changed.count(), 1);

    page.lvPron->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // Toggling a row's check box counts as an edit on its own.
    EXPECT_EQ(changed.count(), 2);
    select(0);
    Cells seen;
    enter(u"Dr."_s, u"Doctor"_s, false, false, &seen);
    page.lvPronDblClick();
    // The dialog opens preset from the selected row; its fields come out trimmed and the row's two
    // flags come out as Yes.
    EXPECT_EQ(seen, (Cells { false, u"Dr"_s, u"Doctor"_s, u"Yes"_s, u"Yes"_s }));
    // The check box keeps its state.
    EXPECT_EQ(rows().first(), (Cells { false, u"Dr."_s, u"Doctor"_s, u""_s, u""_s }));
    EXPECT_EQ(changed.count(), 3);

    // Cancelling a modify leaves the row as it was and emits nothing.
    enter(QString(), QString(), false, false);
    page.btnPronModClick();
    EXPECT_EQ(rows().first().word, u"Dr."_s);
    EXPECT_EQ(changed.count(), 3);

    // Delete asks first; the Delete key in the list does the same.
    QStringList texts;
    // The first answer keeps the row and records the question; the second answer, below, deletes
    // the selected "Dr." row.
    fx.answerBoxes(u"c"_s, &texts);
    QTest::keyClick(page.lvPron, Qt::Key_Delete);
    EXPECT_EQ(rows().size(), 2);
    EXPECT_EQ(texts, QStringList { u"Are you sure you want to delete the selected record?"_s });
    fx.answerBoxes(u"o"_s);
    QTest::keyClick(page.lvPron, Qt::Key_Delete);
    EXPECT_EQ(rows(), (QList<Cells> { { true, u"Tom"_s, u"Thomas"_s, u""_s, u"Yes"_s } }));
    EXPECT_EQ(changed.count(), 4);

    // With the editor off the key does nothing.
    page.chkPronEditor->setChecked(false);
    select(0);
    QTest::keyClick(page.lvPron, Qt::Key_Delete);
    EXPECT_EQ(rows().size(), 1);

    // Nothing reaches the live list before the page is saved.
    EXPECT_EQ(*mssPron, QStringList { u"1;Dr;Doctor;1;1"_s });
    page.SavePage();
    EXPECT_EQ(*mssPron, QStringList { u"1;Tom;Thomas;0;1"_s });
    QStringList stored;
    // The saved records are also written to the config section, not just to the live list.
    AppConfig->ReadStrings(PronunciationSection.toString(), &stored);
    EXPECT_EQ(stored, QStringList { u"1;Tom;Thomas;0;1"_s });
}

// With the editor off, every list control is disabled. With it on, Modify and Delete need a
// selected row and Backup needs at least one row. The editor check box itself always stays
// enabled.
TEST_F(PronPage, EnablingFollowsTheEditorTheSelectionAndTheRows)
{
    struct Case
    {
        bool editor;
        int rows;
        bool selected;
        bool list, modDel, backup;
    };
    for (const Case &c :
         { Case { false, 1, true, false, false, false },
           Case { true, 0, false, true, false, false }, Case { true, 1, false, true, false, true },
           Case { true, 1, true, true, true, true } }) {
        SCOPED_TRACE(testing::Message() << c.editor << c.rows << c.selected);
        page.LoadPronunciations(c.rows ? QStringList { u"1;a;b;1;1"_s } : QStringList());
        if (c.selected)
            select(0);
        page.chkPronEditor->setChecked(c.editor);
        // UpdatePage is called explicitly so the enabled states reflect the rows, the selection
        // and the editor just set.
        page.UpdatePage();
        for (QWidget *w : std::initializer_list<QWidget *> { page.lblPron, page.lvPron,
                                                             page.btnPronNew, page.btnPronRestore })
            EXPECT_EQ(w->isEnabled(), c.list) << w->objectName().toStdString();
        EXPECT_EQ(page.btnPronMod->isEnabled(), c.modDel);
        EXPECT_EQ(page.btnPronDel->isEnabled(), c.modDel);
        EXPECT_EQ(page.btnPronBak->isEnabled(), c.backup);
        EXPECT_TRUE(page.chkPronEditor->isEnabled());
    }
}

TEST_F(PronPage, BackupWritesUtf8WithoutAMarkAndRestoreReadsAnyMark)
{
    const QStringList list { u"1;café;kafay;1;1"_s, u"0;Ω;ohm;0;1"_s };
    page.LoadPronunciations(list);
    // A bare name lands in the folder the dialog proposes: the user's documents.
    fx.chooseInFileDialog(u"corrections.prn"_s);
    page.btnPronBakClick();
    const QString backup = fx.documentsPath(u"corrections.prn"_s);
    // A backup is UTF-8 with no byte-order mark, and each record ends in CRLF, including the last.
    const QByteArray written = u"1;café;kafay;1;1\r\n0;Ω;ohm;0;1\r\n"_s.toUtf8();
    EXPECT_EQ(fx.readFile(backup), written);
    EXPECT_EQ(changed.count(), 0);

    const QString text = u"1;café;kafay;1;1\r\n0;Ω;ohm;0;1\r\n\r\n"_s;
    // Builds the UTF-16 form of text in either byte order, mark first. Each QChar is one code unit
    // here, since é and Ω lie in the Basic Multilingual Plane.
    const auto utf16 = [&text](bool bigEndian) {
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (const QChar c : text) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
        }
        return bytes;
    };
    const struct
    {
        const char *name;
        QByteArray bytes;
    } files[] = {
        { "backup", written },
        { "utf8-mark", "\xEF\xBB\xBF" + text.toUtf8() },
        { "utf16le-mark", utf16(false) },
        { "utf16be-mark", utf16(true) },
        { "lf-only", u"1;café;kafay;1;1\n0;Ω;ohm;0;1"_s.toUtf8() },
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        // The list is emptied first, so a match shows that the restore itself filled it.
        page.LoadPronunciations({});
        fx.chooseInFileDialog(fx.writeFile(QString::fromLatin1(f.name) + u".prn"_s, f.bytes));
        const int before = changed.count();
        page.btnPronRestoreClick();
        EXPECT_EQ(records(), list);
        // Each successful restore counts as exactly one edit.
        EXPECT_EQ(changed.count(), before + 1);
    }

    // An empty file empties the list, and that is a change to save.
    fx.chooseInFileDialog(fx.writeFile(u"empty.prn"_s, QByteArray()));
    page.btnPronRestoreClick();
    EXPECT_TRUE(rows().isEmpty());
    // Five restores plus the empty one give six changes.
    EXPECT_EQ(changed.count(), int(std::size(files)) + 1);
}

// A pronunciation too long to be meant is refused where it is entered, saying why: the entry
// dialog stays open for it to be shortened, and one at the bound is taken.
TEST_F(PronPage, APronunciationTooLongToBeMeantIsRefusedWhenEntered)
{
    // longest is exactly at the bound and is accepted; one more character is refused.
    const QString longest(MaxPronunciationLength, u'x');
    QStringList texts;
    bool stayed = false;
    whenModal<TfrmPron>(
        [&](TfrmPron *form) {
            form->edtWord->setText(u"a"_s);
            form->edtPron->setText(longest + u'x');
            fx.answerBoxes(u"o"_s, &texts);
            form->btnOk->click();
            // After the refused OK, the dialog must still be showing and not accepted, so the text
            // can be shortened.
            stayed = form->isVisible() && form->result() != QDialog::Accepted;
            form->edtPron->setText(longest);
            form->btnOk->click();
        },
        &page);
    page.btnPronNewClick();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(texts, QStringList { PronunciationTooLongText() });
    EXPECT_EQ(texts.value(0),
              u"The pronunciation of a correction cannot be longer than 1000 characters."_s);
    // The record takes the dialog's default flags, both on, and exactly the pronunciation that was
    // at the bound.
    EXPECT_EQ(records(), QStringList { u"1;a;%1;1;1"_s.arg(longest) });
    EXPECT_EQ(changed.count(), 1);
}

// A restored file's record whose pronunciation is too long to be meant is left out, the user
// told which; the others are restored in their order.
TEST_F(PronPage, RestoreLeavesOutAPronunciationTooLongToBeMeant)
{
    const QString longest(MaxPronunciationLength, u'x');
    const QStringList fitting { u"1;Dr;Doctor;1;1"_s, u"1;b;%1;1;0"_s.arg(longest),
                                u"0;St;Street;1;1"_s };
    // The record that is one character too long sits between the first two fitting records, so the
    // result also shows that the order of the others is kept.
    const QString file = fx.writeFile(u"long.prn"_s,
                                      (fitting[0] + u"\r\n1;a;%1x;1;0\r\n"_s.arg(longest)
                                       + fitting[1] + u"\r\n"_s + fitting[2] + u"\r\n"_s)
                                          .toUtf8());
    QStringList texts;
    fx.chooseInFileDialog(file);
    fx.answerBoxes(u"o"_s, &texts);
    page.btnPronRestoreClick();
    EXPECT_EQ(records(), fitting);
    // The whole restore counts as a single change, even though one record is left out.
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(PronunciationTooLongText())) << texts[0].toStdString();
    // The message ends by naming the word of the record that was left out.
    EXPECT_TRUE(texts[0].endsWith(u"not restored: \"a\"."_s)) << texts[0].toStdString();
}

TEST_F(PronPage, AFailedBackupOrRestoreTellsTheUser)
{
    page.LoadPronunciations({ u"1;a;b;1;1"_s });
    SmallDisk disk;
    if (!disk.isMounted())
        GTEST_SKIP() << SmallDisk::NotMounted;
    // The small disk is filled so that writing the backup must fail; the test is skipped when no
    // such disk is mounted.
    ASSERT_TRUE(disk.fill());
    QStringList texts;
    fx.chooseInFileDialog(disk.filePath(u"full.prn"_s));
    fx.answerBoxes(u"o"_s, &texts);
    page.btnPronBakClick();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(u"Cannot write the backup file "_s)) << texts[0].toStdString();
    // A failed backup leaves no partial file behind.
    EXPECT_FALSE(QFile::exists(disk.filePath(u"full.prn"_s)));

    // A file not even root may read.
    const QString unreadable = u"/proc/sys/vm/drop_caches"_s;
    // This skip comes after the backup checks, which have already run.
    if (!QFile::exists(unreadable))
        GTEST_SKIP() << "no unreadable file on this system";
    fx.chooseInFileDialog(unreadable);
    fx.answerBoxes(u"o"_s, &texts);
    page.btnPronRestoreClick();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[1].startsWith(u"Cannot read the file "_s)) << texts[1].toStdString();
    // A failed restore keeps the rows it had and emits no Changed.
    EXPECT_EQ(records(), QStringList { u"1;a;b;1;1"_s });
    EXPECT_EQ(changed.count(), 0);
}

} // namespace

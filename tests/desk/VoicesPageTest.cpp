/*
 * Tests the options page that lists voices, backed by the "Voices" config section. Each test
 * starts with the section erased. VoicesHost supplies a real TVxSpeech and otherwise does nothing.
 * The fixture builds the page over that host and counts its Changed signals with a spy. rows()
 * reads the list's top-level items into Row values, which are compared with expectations built
 * from own(i), each engine enabled under its own name. Input boxes and message boxes are answered
 * in advance through whenModal and fx.answerBoxes, before the click that opens them.
 */
#include "VoicesPage.h"

#include "DeskFixture.h"
#include "OptionsHost.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxListView.h"
#include "VxSpeech.h"
#include "WhenModal.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A host with the machine's real voices.
class VoicesHost final : public TOptionsHost
{
public:
    TVxSpeech &OptSpeech() override { return speech; }
    // These page callbacks into the host have no effect in these tests; only the speech object and
    // the reminders list carry state.
    void InitVocCtrls() override { }
    void UpdOptCtrls() override { }
    void OptTextToX(const QString &, bool) override { }
    QIcon OptSpeakIcon() const override { return {}; }
    QStringList &OptReminders() override { return reminders; }

    TVxSpeech speech;
    QStringList reminders;
};

// One list row as the page shows it: the engine index from the item's UserRole data, the check
// state, the name in column 0 and the version in column 3.
struct Row
{
    int engine = -1;
    bool checked = false;
    QString name;
    QString version;

    friend bool operator==(const Row &, const Row &) = default;
    // Lets gtest print rows on a failure as engine, +/- for the check state, then name/version.
    friend std::ostream &operator<<(std::ostream &os, const Row &r)
    {
        return os << r.engine << (r.checked ? "+" : "-") << r.name.toStdString() << "/"
                  << r.version.toStdString();
    }
};

class VoicesPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Erasing the section means every engine starts with no stored name or switch, so a test
        // sees only what it writes itself.
        ASSERT_GE(engines().size(), 3) << "the tests need three installed voices";
        AppConfig->EraseSection(u"Voices"_s);
    }

    const TEngineInfoList &engines() { return host.speech.Engines(); }
    QList<Row> rows() const
    {
        QList<Row> list;
        for (int i = 0; i < page.lvVoc->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = page.lvVoc->topLevelItem(i);
            list.append({ item->data(0, Qt::UserRole).toInt(), item->checkState(0) == Qt::Checked,
                          item->text(0), item->text(3) });
        }
        return list;
    }
    // Row i for engine i: enabled under its own name.
    Row own(int i)
    {
        // Expects "SAPI4" for SAPI4 engines and "SAPI5" for every other engine.
        return { i, true, engines()[i].Name,
                 host.speech.GetSAPIVersion(i) == sapi4 ? u"SAPI4"_s : u"SAPI5"_s };
    }
    QList<Row> allOwn()
    {
        QList<Row> list;
        for (int i = 0; i < engines().size(); ++i)
            list.append(own(i));
        return list;
    }
    void select(int Row) { page.lvVoc->setCurrentItem(page.lvVoc->topLevelItem(Row)); }
    // Types Name into the next input box and confirms it (or cancels it when Name is null).
    void typeName(const QString &Name)
    {
        // Registers the answer for the next QDialog opened over the page, so it must be called
        // before the click that opens the box.
        whenModal<QDialog>(
            [Name](QDialog *box) {
                if (Name.isNull())
                    return box->reject();
                box->findChild<QLineEdit *>(u"Edit"_s)->setText(Name);
                box->accept();
            },
            &page);
    }

    // Members are built in this order, so the fixture exists before the host and the page, and the
    // spy is connected only once the page is built.
    DeskFixture fx;
    VoicesHost host;
    TVoicesPage page { host };
    QSignalSpy changed { &page, &TOptionsPage::Changed };
};

TEST_F(VoicesPage, ListsConfiguredVoicesFirstAndSavesEveryInstalledOneInRowOrder)
{
    AppConfig->WriteString(u"Voices"_s, engines()[1].ID, u"0;Second renamed"_s);
    AppConfig->WriteString(u"Voices"_s, u"{00000000-0000-0000-0000-000000000000}"_s, u"1;Gone"_s);
    // Written after engine 1, so it is listed second, and its name keeps its surrounding spaces.
    AppConfig->WriteString(u"Voices"_s, engines()[0].ID, u"1; First "_s);
    page.LoadVoices();

    QList<Row> expected = allOwn();
    // Engine 1 and engine 0 appear in the order they were written, which swaps the first two rows;
    // engine 2 was never configured.
    expected.swapItemsAt(0, 1);
    expected[0].checked = false;
    expected[0].name = u"Second renamed"_s;
    expected[1].name = u" First "_s;
    // A voice installed after the last save comes last, enabled, under its own name.
    EXPECT_EQ(rows(), expected);
    // Loading the list emits no Changed signal.
    EXPECT_EQ(changed.count(), 0);

    page.SaveVoices();
    QStringList keys;
    AppConfig->ReadSection(u"Voices"_s, &keys);
    QStringList ids;
    for (const Row &r : expected)
        ids.append(engines()[r.engine].ID);
    // The voice no longer installed is dropped.
    EXPECT_EQ(keys, ids);
    // Each value is written back as flag;name, and the keys follow the row order.
    EXPECT_EQ(AppConfig->GetStr(ids[0], QString(), u"Voices"_s), u"0;Second renamed"_s);
    EXPECT_EQ(AppConfig->GetStr(ids[1], QString(), u"Voices"_s), u"1; First "_s);
    // An engine that was never configured is saved as enabled, under its engine name.
    EXPECT_EQ(AppConfig->GetStr(ids[2], QString(), u"Voices"_s), u"1;"_s + engines()[2].Name);

    // Loading again gives the same rows, so a save followed by a load returns the same list.
    page.LoadVoices();
    EXPECT_EQ(rows(), expected);
}

TEST_F(VoicesPage, RenameTakesTheNameAsTypedAndRefusesOneThatCannotBeReadBack)
{
    page.LoadVoices();
    select(1);
    typeName(u" Jo "_s);
    page.btnVocRenameClick();
    EXPECT_EQ(page.lvVoc->topLevelItem(1)->text(0), u" Jo "_s);
    EXPECT_EQ(changed.count(), 1);

    // A null name cancels the box, and the row keeps its name.
    typeName(QString());
    page.btnVocRenameClick();
    EXPECT_EQ(page.lvVoc->topLevelItem(1)->text(0), u" Jo "_s);

    // An empty name, a name of blanks only, and a name with a semicolon are all refused. The
    // semicolon separates the flag from the name in the stored value.
    for (const QString &bad : { u""_s, u"   "_s, u"Jo;Ann"_s }) {
        SCOPED_TRACE(bad.toStdString());
        QStringList texts;
        typeName(bad);
        // "o" answers the warning with OK and collects its text, so exactly one warning must
        // appear, and it must name ";".
        fx.answerBoxes(u"o"_s, &texts);
        page.btnVocRenameClick();
        EXPECT_EQ(page.lvVoc->topLevelItem(1)->text(0), u" Jo "_s);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts[0].contains(u"\";\""_s)) << texts[0].toStdString();
    }
    // Only the first rename emitted Changed; the cancelled and refused ones did not.
    EXPECT_EQ(changed.count(), 1);

    page.SaveVoices();
    EXPECT_EQ(AppConfig->GetStr(engines()[1].ID, QString(), u"Voices"_s), u"1; Jo "_s);
}

TEST_F(VoicesPage, ButtonsFollowTheSelectionAndMovesCarryTheWholeRow)
{
    // With no rows, the check button is off but saving is still allowed.
    page.UpdatePage();
    EXPECT_FALSE(page.btnVocChk->isEnabled());
    EXPECT_TRUE(page.AllowsSave()) << "with no voice installed, changes can still be saved";

    page.LoadVoices();
    const int last = page.lvVoc->topLevelItemCount() - 1;
    struct Case
    {
        int row;
        bool rename, up, down;
    };
    // With no selection, rename and both moves are off; the first row cannot go up and the last
    // cannot go down; check all and uncheck all stay on whenever there are rows.
    for (const Case &c : { Case { -1, false, false, false }, Case { 0, true, false, true },
                           Case { 1, true, true, true }, Case { last, true, true, false } }) {
        SCOPED_TRACE(c.row);
        page.lvVoc->clearSelection();
        if (c.row >= 0)
            select(c.row);
        page.UpdatePage();
        EXPECT_EQ(page.btnVocRename->isEnabled(), c.rename);
        EXPECT_EQ(page.btnVocUp->isEnabled(), c.up);
        EXPECT_EQ(page.btnVocDown->isEnabled(), c.down);
        EXPECT_TRUE(page.btnVocChk->isEnabled());
        EXPECT_TRUE(page.btnVocUnchk->isEnabled());
    }

    page.lvVoc->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    select(2);
    // Two moves up take row 2 to the top, carrying its unchecked state, and the current item
    // follows the moved row.
    page.btnVocUpClick();
    page.btnVocUpClick();
    QList<Row> expected = allOwn();
    expected[2].checked = false;
    expected.move(2, 0);
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(page.lvVoc->currentItem(), page.lvVoc->topLevelItem(0));
    page.btnVocDownClick();
    expected.move(0, 1);
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(page.lvVoc->currentItem(), page.lvVoc->topLevelItem(1));
    EXPECT_EQ(changed.count(), 4);

    page.btnVocUnchkClick();
    EXPECT_EQ(page.lvVoc->ChkCount(), 0);
    // With every voice unchecked, the page refuses to save; one checked voice is enough to allow
    // it again.
    EXPECT_FALSE(page.AllowsSave());
    page.lvVoc->topLevelItem(last)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(page.AllowsSave());
    page.btnVocChkClick();
    EXPECT_EQ(page.lvVoc->ChkCount(), last + 1);
}

TEST_F(VoicesPage, ResetListsEveryVoiceAsInstalledAndWritesNothingUntilSaved)
{
    AppConfig->WriteString(u"Voices"_s, engines()[2].ID, u"0;Third"_s);
    page.LoadVoices();
    const QList<Row> loaded = rows();

    // "c" cancels the confirmation, and the list and the signal count stay unchanged.
    fx.answerBoxes(u"c"_s);
    page.btnVocRstClick();
    EXPECT_EQ(rows(), loaded);
    EXPECT_EQ(changed.count(), 0);

    QStringList texts;
    fx.answerBoxes(u"o"_s, &texts);
    page.btnVocRstClick();
    EXPECT_EQ(texts,
              QStringList { u"Are you sure you want to restore the default voice settings?"_s });
    // After confirming, every installed voice is listed in engine order, enabled, under its own
    // name.
    EXPECT_EQ(rows(), allOwn());
    EXPECT_GE(changed.count(), 1);
    // Not saved (the dialog cancelled): the section stays as it was.
    QStringList keys;
    AppConfig->ReadSection(u"Voices"_s, &keys);
    EXPECT_EQ(keys, QStringList { engines()[2].ID });
    EXPECT_EQ(AppConfig->GetStr(engines()[2].ID, QString(), u"Voices"_s), u"0;Third"_s);
}

} // namespace

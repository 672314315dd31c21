#include "HotkeysPage.h"

#include "DeskFixture.h"
#include "OptionsHost.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxListView.h"
#include "VxLists.h"
#include "VxShortcut.h"

#include <QAction>
#include <QKeySequenceEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A window with a few actions, as the hotkeys page sees its host's.
class ActionsHost final : public TOptionsHost
{
public:
    ActionsHost()
    {
        const std::pair<const char16_t *, const char16_t *> actions[] = {
            { u"actSpchTTS", u"Ctrl+Alt+Z" }, { u"actSpchStop", u"Ctrl+Alt+C" },
            { u"actFileNew", u"Ctrl+N" },     { u"actFileOpenDocs", u"" },
            { u"actSpchNext", u"Ctrl+PgDn" }, { u"actEditDel", u"Del" },
        };
        for (const auto &[name, keys] : actions) {
            auto *action = new QAction(QString::fromUtf16(name).mid(3), &window);
            action->setObjectName(QString::fromUtf16(name));
            action->setProperty("Category", u"Test"_s);
            action->setStatusTip(u"Hint of "_s + action->text());
            action->setShortcut(TextToKeySequence(QString::fromUtf16(keys)));
            list.append(action);
            defaults.Add(KeySequenceToShortCut(action->shortcut()));
        }
    }

    TVxSpeech &OptSpeech() override { throw std::logic_error("the hotkeys page speaks not"); }
    void InitVocCtrls() override { }
    void UpdOptCtrls() override { }
    void OptTextToX(const QString &, bool) override { }
    QIcon OptSpeakIcon() const override { return {}; }
    QStringList &OptReminders() override { return reminders; }
    QList<QAction *> OptActions() const override { return list; }
    TIntList OptDefHotkeys() const override { return defaults; }
    QWidget *OptHotkeyWindow() override { return &window; }

    QWidget window;
    QList<QAction *> list;
    TIntList defaults;
    QStringList reminders;
};

enum TRow { rowSpeak, rowStop, rowNew, rowOpenDocs, rowNext, rowDel };

class HotkeysPageTest : public testing::Test, public DeskFixture
{
protected:
    HotkeysPageTest()
    {
        page.LoadPage();
        page.show();
    }

    QTreeWidgetItem *row(int i) const { return page.lvHotkey->topLevelItem(i); }
    QString keysOf(int i) const { return row(i)->text(1); }
    bool checked(int i) const { return row(i)->checkState(0) == Qt::Checked; }
    void select(int i) { page.lvHotkey->setCurrentItem(row(i)); }
    void type(QKeyCombination Keys)
    {
        QTest::keyClick(page.hkMain, Keys.key(), Keys.keyboardModifiers());
    }
    // The user ticks or clears the row's check box.
    void tick(int i, bool On) { row(i)->setCheckState(0, On ? Qt::Checked : Qt::Unchecked); }

    ActionsHost host;
    THotkeysPage page { host };
};

// Each row shows the action's category and caption, its shortcut as the class library writes
// it, and its hint; the captured keys show in the field when a row is chosen.
TEST_F(HotkeysPageTest, RowsShowTheActions)
{
    ASSERT_EQ(page.lvHotkey->topLevelItemCount(), 6);
    EXPECT_EQ(row(rowSpeak)->text(0), u"Test: SpchTTS"_s);
    EXPECT_EQ(row(rowSpeak)->text(2), u"Hint of SpchTTS"_s);
    const QString texts[]
        = { u"Ctrl+Alt+Z"_s, u"Ctrl+Alt+C"_s, u"Ctrl+N"_s, u""_s, u"Ctrl+PgDn"_s, u"Del"_s };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(keysOf(i), texts[i]) << i;
    select(rowNext);
    EXPECT_EQ(KeySequenceToText(page.hkMain->keySequence()), u"Ctrl+PgDn"_s);
    EXPECT_FALSE(page.btnHotkey->isEnabled());
    page.lvHotkey->clearSelection();
    EXPECT_TRUE(page.hkMain->keySequence().isEmpty());
}

// Set gives the chosen row the captured keys, one combination: the last typed; keys another
// row has, or the row itself, are refused with the message and change nothing.
TEST_F(HotkeysPageTest, SetRefusesKeysInUse)
{
    QSignalSpy changed(&page, &TOptionsPage::Changed);
    select(rowOpenDocs);
    type(Qt::CTRL | Qt::Key_K);
    type(Qt::CTRL | Qt::ALT | Qt::Key_D);
    EXPECT_EQ(KeySequenceToText(page.hkMain->keySequence()), u"Ctrl+Alt+D"_s);
    ASSERT_TRUE(page.btnHotkey->isEnabled());
    page.btnHotkey->click();
    EXPECT_EQ(keysOf(rowOpenDocs), u"Ctrl+Alt+D"_s);
    EXPECT_EQ(changed.count(), 1);

    QStringList messages;
    answerBoxes(u"oo"_s, &messages);
    select(rowStop);
    page.hkMain->clear();
    type(Qt::CTRL | Qt::ALT | Qt::Key_Z);
    page.btnHotkey->click();
    EXPECT_EQ(keysOf(rowStop), u"Ctrl+Alt+C"_s);
    // Another shortcut typed, then the row's own again: Set stays enabled, and is refused.
    page.hkMain->clear();
    type(Qt::CTRL | Qt::Key_J);
    page.hkMain->clear();
    type(Qt::CTRL | Qt::ALT | Qt::Key_C);
    ASSERT_TRUE(page.btnHotkey->isEnabled());
    page.btnHotkey->click();
    EXPECT_EQ(keysOf(rowStop), u"Ctrl+Alt+C"_s);
    EXPECT_EQ(messages, QStringList(2, u"This Hotkey already exists!"_s));
    EXPECT_EQ(changed.count(), 1);
}

// A row without a shortcut can never be system-wide: checking it is refused with the
// message, and emptying a checked row's shortcut clears its check.
TEST_F(HotkeysPageTest, RowWithoutShortcutIsNeverChecked)
{
    QStringList messages;
    answerBoxes(u"o"_s, &messages);
    tick(rowOpenDocs, true);
    EXPECT_FALSE(checked(rowOpenDocs));
    EXPECT_EQ(messages, QStringList { u"Can not set global hotkey for empty shortcut!"_s });

    tick(rowNew, true);
    ASSERT_TRUE(checked(rowNew));
    select(rowNew);
    type(Qt::Key_Backspace);
    EXPECT_TRUE(page.hkMain->keySequence().isEmpty());
    ASSERT_TRUE(page.btnHotkey->isEnabled());
    page.btnHotkey->click();
    EXPECT_EQ(keysOf(rowNew), QString());
    EXPECT_FALSE(checked(rowNew));
}

// Reset puts every design shortcut back and checks the Ctrl+Alt ones; a row the user checked
// keeps its check, unless its design shortcut is none.
TEST_F(HotkeysPageTest, ResetRestoresTheDesignShortcuts)
{
    host.list[rowOpenDocs]->setShortcut(TextToKeySequence(u"Ctrl+Alt+O"_s));
    page.LoadPage();
    tick(rowOpenDocs, true);
    tick(rowNew, true);
    select(rowStop);
    type(Qt::CTRL | Qt::Key_F12);
    page.btnHotkey->click();
    ASSERT_EQ(keysOf(rowStop), u"Ctrl+F12"_s);
    tick(rowStop, false);

    QSignalSpy changed(&page, &TOptionsPage::Changed);
    QStringList messages;
    answerBoxes(u"o"_s, &messages);
    page.btnHotkeyDefault->click();
    EXPECT_EQ(messages, QStringList { u"Are you sure you want to restore default hotkeys?"_s });
    EXPECT_EQ(changed.count(), 1);
    const std::pair<QString, bool> rows[]
        = { { u"Ctrl+Alt+Z"_s, true }, { u"Ctrl+Alt+C"_s, true }, { u"Ctrl+N"_s, true },
            { u""_s, false },          { u"Ctrl+PgDn"_s, false }, { u"Del"_s, false } };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(keysOf(i), rows[i].first) << i;
        EXPECT_EQ(checked(i), rows[i].second) << i;
    }
    EXPECT_EQ(KeySequenceToText(page.hkMain->keySequence()), u"Ctrl+Alt+C"_s);
}

// Nothing the page did reaches the actions or the store before it is saved; a page saved
// without a change writes nothing.
TEST_F(HotkeysPageTest, RowsChangeNothingUntilSaved)
{
    select(rowNew);
    type(Qt::CTRL | Qt::SHIFT | Qt::Key_N);
    page.btnHotkey->click();
    EXPECT_EQ(host.list[rowNew]->shortcut(), QKeySequence(u"Ctrl+N"_s));
    EXPECT_FALSE(AppConfig->SectionExists(u"Hotkeys"_s));

    page.LoadPage();
    page.SavePage();
    EXPECT_FALSE(AppConfig->SectionExists(u"Hotkeys"_s));
    EXPECT_FALSE(AppConfig->SectionExists(u"GlobalHotkeys"_s));
}

} // namespace

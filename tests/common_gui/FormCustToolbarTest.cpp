#include "FormCustToolbar.h"

#include "VxImageList.h"
#include "VxListView.h"
#include "VxToolbar.h"
#include "WhenModal.h"

#include <QAction>
#include <QComboBox>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A main window whose action list has categories (one action without), a hidden action, and
// a toolbar laid out as "actOpen;-;actSpeak;actStop;-;actHelp".
struct TCustForm
{
    QMainWindow form;
    TImageList large { 32, 32 };
    TImageList small { 16, 16 };
    TToolbar *tb = new TToolbar(&form);

    TCustForm()
    {
        form.setObjectName(u"frmMain"_s);
        tb->setObjectName(u"tbSpk"_s);
        const std::tuple<const char *, const char *, const char *> defs[] = {
            { "actOpen", "File", "&Open..." },     { "actSave", "file", "Save" },
            { "actSpeak", "Speech", "Speak" },     { "actStop", "Speech", "Stop" },
            { "actPause", "Speech", "Pause" },     { "actHidden", "Speech", "Hidden" },
            { "actLoose", "  ", "Loose && Free" }, { "actHelp", "Help", "" },
        };
        for (const auto &[name, category, caption] : defs) {
            auto *a = new QAction(QString::fromUtf8(caption), &form);
            a->setObjectName(QString::fromUtf8(name));
            a->setProperty("Category", QString::fromUtf8(category));
            a->setVisible(QByteArray(name) != "actHidden");
            form.addAction(a);
        }
        form.addToolBar(tb);
        tb->SetActions(u"actOpen;-;actSpeak;actStop;-;actHelp"_s);
        tb->InitCustomization(&large, &small);
        tb->SetIconOpt(TToolbar::ioLarge);
    }
};

QStringList Texts(const TListView *List)
{
    QStringList texts;
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        texts.append(List->topLevelItem(i)->text(0));
    return texts;
}

int RowOf(const TListView *List, const QString &Text)
{
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        if (List->topLevelItem(i)->text(0) == Text)
            return i;
    return -1;
}

} // namespace

// The lists at the start: the bar's entries in order; of the window's actions each visible one
// not on the bar, after one separator; captions without their marks, the name where there is
// no caption; categories once each, ignoring case, a blank one as "(None)".
TEST(CustToolbar, ListsTheBarAndTheOfferedActions)
{
    TCustForm f;
    TfrmCustToolbar d;
    d.Init(f.tb);
    EXPECT_EQ(Texts(d.lvCur),
              (QStringList { u"Open..."_s, u"[Separator]"_s, u"Speak"_s, u"Stop"_s,
                             u"[Separator]"_s, u"actHelp"_s }));
    EXPECT_EQ(Texts(d.lvAll),
              (QStringList { u"[Separator]"_s, u"Save"_s, u"Pause"_s, u"Loose & Free"_s }));
    QStringList categories;
    for (int i = 0; i < d.cboCategories->count(); ++i)
        categories.append(d.cboCategories->itemText(i));
    EXPECT_EQ(categories,
              (QStringList { u"(All)"_s, u"File"_s, u"Speech"_s, u"(None)"_s, u"Help"_s }));
    EXPECT_EQ(d.cboIconOpts->currentIndex(), int(TToolbar::ioLarge));

    const std::pair<QString, QStringList> filters[] = {
        { u"File"_s, { u"[Separator]"_s, u"Save"_s } },
        { u"(None)"_s, { u"[Separator]"_s, u"Loose & Free"_s } },
        { u"Help"_s, { u"[Separator]"_s } },
    };
    for (const auto &[category, listed] : filters) {
        d.cboCategories->setCurrentIndex(d.cboCategories->findText(category));
        d.FilterCategory();
        EXPECT_EQ(Texts(d.lvAll), listed) << category.toStdString();
    }
}

// Add and Remove: a separator can be added any number of times and stays offered; an action
// moves across and comes back at its place in the action list; removing the last entry
// leaves nothing selected rather than failing; a bar of separators only cannot be confirmed.
TEST(CustToolbar, AddAndRemoveKeepTheListsApart)
{
    TCustForm f;
    TfrmCustToolbar d;
    d.Init(f.tb);
    d.lvCur->setCurrentItem(d.lvCur->topLevelItem(2));
    d.lvAll->setCurrentItem(d.lvAll->topLevelItem(0));
    d.actAddExecute();
    d.lvAll->setCurrentItem(d.lvAll->topLevelItem(0));
    d.actAddExecute();
    EXPECT_EQ(Texts(d.lvCur).count(u"[Separator]"_s), 4);
    EXPECT_EQ(Texts(d.lvCur)[2], u"[Separator]"_s);
    EXPECT_EQ(Texts(d.lvAll).first(), u"[Separator]"_s);

    d.lvAll->setCurrentItem(d.lvAll->topLevelItem(RowOf(d.lvAll, u"Pause"_s)));
    d.lvCur->clearSelection();
    d.lvCur->setCurrentItem(nullptr);
    d.actAddExecute();
    EXPECT_EQ(Texts(d.lvCur).last(), u"Pause"_s);
    EXPECT_EQ(RowOf(d.lvAll, u"Pause"_s), -1);
    // The entry at Pause's former place is selected.
    EXPECT_EQ(d.lvAll->currentItem()->text(0), u"Loose & Free"_s);

    d.lvCur->setCurrentItem(d.lvCur->topLevelItem(0));
    d.actDelExecute();
    EXPECT_EQ(Texts(d.lvAll),
              (QStringList { u"[Separator]"_s, u"Open..."_s, u"Save"_s, u"Loose & Free"_s }));

    d.actClrExecute();
    d.actsUpdate();
    EXPECT_FALSE(d.actOk->isEnabled());
    EXPECT_FALSE(d.actDel->isEnabled());
    d.lvAll->setCurrentItem(d.lvAll->topLevelItem(0));
    d.actAddExecute();
    d.actsUpdate();
    EXPECT_FALSE(d.actOk->isEnabled());
    d.lvCur->setCurrentItem(d.lvCur->topLevelItem(0));
    d.actDelExecute();
    EXPECT_EQ(d.lvCur->topLevelItemCount(), 0);
    EXPECT_EQ(d.lvCur->currentItem(), nullptr);
    d.actsUpdate();
    EXPECT_FALSE(d.actDel->isEnabled());
    EXPECT_FALSE(d.actUp->isEnabled());
    EXPECT_FALSE(d.actDown->isEnabled());
}

// Entries added one after another keep the order they were added in: before the entry chosen
// in the current list, which stays chosen, or at the end; by the Add button or a double click.
TEST(CustToolbar, AddingInARowKeepsTheOrder)
{
    struct TAddCase
    {
        int chosen; // the entry chosen in the current list, -1 for none
        bool doubleClick;
        QStringList expected;
    };
    const TAddCase cases[] = {
        { 1, false, { u"Open..."_s, u"Save"_s, u"Pause"_s, u"[Separator]"_s, u"Speak"_s } },
        { 1, true, { u"Open..."_s, u"Save"_s, u"Pause"_s, u"[Separator]"_s, u"Speak"_s } },
        { -1, false, { u"Open..."_s, u"[Separator]"_s, u"Speak"_s, u"Save"_s, u"Pause"_s } },
        { -1, true, { u"Open..."_s, u"[Separator]"_s, u"Speak"_s, u"Save"_s, u"Pause"_s } },
    };
    for (const TAddCase &c : cases) {
        TCustForm f;
        f.tb->SetActions(u"actOpen;-;actSpeak"_s);
        TfrmCustToolbar d;
        d.Init(f.tb);
        d.show();
        d.lvCur->setCurrentItem(c.chosen >= 0 ? d.lvCur->topLevelItem(c.chosen) : nullptr);
        for (const QString &name : { u"Save"_s, u"Pause"_s }) {
            QTreeWidgetItem *item = d.lvAll->topLevelItem(RowOf(d.lvAll, name));
            d.lvAll->setCurrentItem(item);
            if (c.doubleClick) {
                const QPoint at = d.lvAll->visualItemRect(item).center();
                // A double click as the window system reports it: a click, then the second
                // press as a double click, and its release.
                QTest::mouseClick(d.lvAll->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(d.lvAll->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseRelease(d.lvAll->viewport(), Qt::LeftButton, {}, at);
            } else {
                d.actsUpdate();
                d.btnAdd->click();
            }
        }
        EXPECT_EQ(Texts(d.lvCur), c.expected) << c.chosen << (c.doubleClick ? " double" : "");
    }
}

// Dropping on the current list: an entry dropped on another lands before it, except on its
// lower neighbour, after which it lands; from the available list the dragged entry goes in,
// whichever entry is selected there.
TEST(CustToolbar, DropsPlaceTheDraggedEntry)
{
    struct TDropCase
    {
        int from;
        int onto;
        QStringList expected;
    };
    const TDropCase cases[] = {
        { 0, 1, { u"[Separator]"_s, u"Open..."_s, u"Speak"_s, u"Stop"_s } },
        { 0, 3, { u"[Separator]"_s, u"Speak"_s, u"Open..."_s, u"Stop"_s } },
        { 0, 0, { u"Open..."_s, u"[Separator]"_s, u"Speak"_s, u"Stop"_s } },
        { 3, 1, { u"Open..."_s, u"Stop"_s, u"[Separator]"_s, u"Speak"_s } },
        { 1, 4, { u"Open..."_s, u"Speak"_s, u"Stop"_s, u"[Separator]"_s } },
    };
    for (const TDropCase &c : cases) {
        TCustForm f;
        f.tb->SetActions(u"actOpen;-;actSpeak;actStop"_s);
        TfrmCustToolbar d;
        d.Init(f.tb);
        d.DropOnCur(d.lvCur->topLevelItem(c.from), c.onto);
        EXPECT_EQ(Texts(d.lvCur), c.expected) << c.from << " onto " << c.onto;
        const QStringList before { u"Open..."_s, u"[Separator]"_s, u"Speak"_s, u"Stop"_s };
        EXPECT_EQ(d.lvCur->currentItem()->text(0), before[c.from]);
    }

    TCustForm f;
    TfrmCustToolbar d;
    d.Init(f.tb);
    d.lvAll->setCurrentItem(d.lvAll->topLevelItem(RowOf(d.lvAll, u"Save"_s)));
    d.DropOnCur(d.lvAll->topLevelItem(RowOf(d.lvAll, u"Pause"_s)), 0);
    EXPECT_EQ(Texts(d.lvCur).first(), u"Pause"_s);
    EXPECT_EQ(d.lvCur->currentItem()->text(0), u"Pause"_s);
    EXPECT_NE(RowOf(d.lvAll, u"Save"_s), -1);
    EXPECT_EQ(RowOf(d.lvAll, u"Pause"_s), -1);

    d.DropOnAll(d.lvCur->topLevelItem(0));
    EXPECT_EQ(Texts(d.lvCur).first(), u"Open..."_s);
    EXPECT_NE(RowOf(d.lvAll, u"Pause"_s), -1);
}

// OK writes the options and the layout; Reset brings back the design layout, where a name
// found nowhere becomes a separator; Cancel changes nothing.
TEST(CustToolbar, OkWritesResetRestoresCancelKeeps)
{
    TCustForm f;
    f.tb->DefaultActions = u"actOpen;-;actSpeak;actGone"_s;
    {
        TfrmCustToolbar d;
        d.Init(f.tb);
        d.actClrExecute();
        d.lvAll->setCurrentItem(d.lvAll->topLevelItem(RowOf(d.lvAll, u"Stop"_s)));
        d.actAddExecute();
        d.cboIconOpts->setCurrentIndex(1);
        d.cboTextOpts->setCurrentIndex(2);
        d.actsUpdate();
        d.actOkExecute();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(f.tb->Actions(), u"actStop"_s);
    EXPECT_EQ(f.tb->IconOpt(), TToolbar::ioSmall);
    EXPECT_EQ(f.tb->TextOpt(), TToolbar::toNone);

    {
        TfrmCustToolbar d;
        d.Init(f.tb);
        d.actRstExecute();
        EXPECT_EQ(Texts(d.lvCur),
                  (QStringList { u"Open..."_s, u"[Separator]"_s, u"Speak"_s, u"[Separator]"_s }));
        d.actsUpdate();
        d.actOkExecute();
    }
    EXPECT_EQ(f.tb->Actions(), u"actOpen;-;actSpeak;-"_s);

    whenModal<TfrmCustToolbar>([](TfrmCustToolbar *d) {
        d->actClrExecute();
        d->Button1->click();
    });
    EXPECT_FALSE(f.tb->Customize());
    EXPECT_EQ(f.tb->Actions(), u"actOpen;-;actSpeak;-"_s);
    whenModal<TfrmCustToolbar>([](TfrmCustToolbar *d) {
        d->lvCur->setCurrentItem(d->lvCur->topLevelItem(1));
        d->actsUpdate();
        d->actDelExecute();
        d->actsUpdate();
        d->btnOk->click();
    });
    EXPECT_TRUE(f.tb->Customize());
    EXPECT_EQ(f.tb->Actions(), u"actOpen;actSpeak;-"_s);
}

/*
 * Tests the main window as a whole. AppEvntsIdle enables actions and fills the status panels from
 * the documents, the reading state and the focus, and action states change only when it runs, so
 * the tests call it before checking them. Other tests cover creating a document by double click,
 * keeping toolbars, word wrap and toolbar contents across a reopen, starting with every voice
 * switched off, the hint option, Edit commands on the focused editor, where the focus goes after
 * tab changes, and shortcuts that win over the editor's keys. Each test uses a DeskFixture, or a
 * SpeakFixture when speech is needed.
 */
#include "DeskFixture.h"
#include "SpeakSupport.h"
#include "VxApp.h"
#include "VxComboBox.h"
#include "VxConfig.h"
#include "VxImageList.h"
#include "VxPageControl.h"
#include "VxStatusBar.h"
#include "VxToolbar.h"
#include "VxTrackBar.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Window, IdleUpdateFollowsDocumentsAndReadState)
{
    DeskFixture fx;
    TfrmMain &w = fx.open({});
    // With no document, the tabs are hidden, panels 2 and 3 are empty, and the document and
    // reading actions are off.
    w.AppEvntsIdle();
    EXPECT_FALSE(w.pcMain->isVisibleTo(&w));
    EXPECT_EQ(w.staMain->PanelText(2), QString());
    EXPECT_EQ(w.staMain->PanelText(3), QString());
    for (QAction *action : { w.actSpchTTS, w.actSpchTTF, w.actFileClose, w.actFileSaveAs,
                             w.actEditWordWrap, w.actSpchPrev, w.actSpchNext })
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();

    w.actFileNew->trigger();
    typeText(w.GetEditor(0), u"one\ntwo"_s);
    w.actFileNew->trigger();
    // The second, empty document is current. Save is off for it, Save All is on because the first
    // document was edited, and only Prev has a document to go to.
    w.AppEvntsIdle();
    EXPECT_TRUE(w.pcMain->isVisibleTo(&w));
    EXPECT_EQ(w.staMain->PanelText(2), u"Ln 1, Col 1"_s);
    EXPECT_EQ(w.staMain->PanelText(3), u"Lines 1"_s);
    EXPECT_TRUE(w.actFileSaveAll->isEnabled());
    EXPECT_FALSE(w.actFileSave->isEnabled());
    EXPECT_TRUE(w.actSpchPrev->isEnabled());
    EXPECT_FALSE(w.actSpchNext->isEnabled());
    EXPECT_TRUE(w.pcMain->TabDragEnabled);
    // The panels count the text's own lines, and columns within the caret's line.
    w.pcMain->setCurrentIndex(0);
    w.GetEditor(0)->SetSelStart(6);
    w.AppEvntsIdle();
    EXPECT_EQ(w.staMain->PanelText(2), u"Ln 2, Col 3"_s);
    EXPECT_EQ(w.staMain->PanelText(3), u"Lines 2"_s);
    w.pcMain->setCurrentIndex(1);

    // The preferences can be opened.
    EXPECT_TRUE(w.actToolOptions->isEnabled());
}

TEST(Window, IdleUpdateFollowsWhatIsRead)
{
    SpeakFixture fx;
    // The text is long so that reading is still running when the state is checked.
    const QString speech = u"A sentence that takes a while to say. "_s.repeated(20);
    TfrmMain &w = fx.openTexts({ u"a.txt"_s, u"b.txt"_s }, { speech, speech });
    ASSERT_TRUE(fx.selectVoice(sapi5));
    // A document being read cannot be closed; the clipboard being read closes nothing.
    const std::pair<TReadType, bool> states[]
        = { { rtDoc, false }, { rtPart, false }, { rtClipboard, true }, { rtMisc, true } };
    for (const auto &[type, closable] : states) {
        // Starts reading with the given type; each reading is ended before the next type is tried.
        w.Session().TextToX(speech, type, 0, false);
        ASSERT_EQ(w.Session().ReadType(), type);
        w.AppEvntsIdle();
        EXPECT_EQ(w.actFileClose->isEnabled(), closable) << type;
        EXPECT_EQ(w.actFileCloseAll->isEnabled(), closable) << type;
        EXPECT_EQ(w.actFileCloseOthers->isEnabled(), closable) << type;
        EXPECT_EQ(w.pcMain->TabDragEnabled, closable) << type;
        EXPECT_TRUE(w.actSpchStop->isEnabled());
        EXPECT_FALSE(w.actSpchTTS->isEnabled());
        w.Session().EndRunningRequest();
    }
}

TEST(Window, DoubleClickOnTheFreeAreaCreatesADocument)
{
    DeskFixture fx;
    TfrmMain &w = fx.open({});
    QWidget *client = w.centralWidget();
    // A point 5 pixels above the bottom of the client area, outside any document.
    const QPointF at(client->width() / 2.0, client->height() - 5.0);
    QMouseEvent click(QEvent::MouseButtonDblClick, at, client->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &click);
    EXPECT_EQ(DocNames(w.Docs()), QStringList { u"Untitled1"_s });
}

TEST(Window, ViewsAndWordWrapPersistWithTheLayout)
{
    DeskFixture fx;
    // Empty values make the window use its defaults: edit toolbar hidden and word wrap on.
    for (const QString &key : { u"actViewTbEdt.Checked"_s, u"actViewTbSpk.Checked"_s,
                                u"actEditWordWrap.Checked"_s, u"tbEdt.Actions"_s })
        AppConfig->SetStr(key, QString(), u"frmMain"_s);
    const QString a = fx.writeFile(u"a.txt"_s, "a");
    {
        TfrmMain &w = fx.open({ a });
        EXPECT_FALSE(w.tbEdt->isVisibleTo(&w));
        EXPECT_TRUE(w.GetEditor(0)->WordWrapEx());
        w.actViewTbEdt->trigger();
        w.actViewTbSpk->trigger();
        w.actEditWordWrap->trigger();
        EXPECT_FALSE(w.GetEditor(0)->WordWrapEx());
        // A toolbar's contents are action names separated by ";", with "-" for a separator.
        w.tbEdt->SetActions(u"actFileSave;-;actSpchTTS"_s);
        fx.destroyWindow();
    }
    TfrmMain &w = fx.open({ a });
    EXPECT_TRUE(w.tbEdt->isVisibleTo(&w));
    EXPECT_FALSE(w.tbSpk->isVisibleTo(&w));
    EXPECT_FALSE(w.actEditWordWrap->isChecked());
    EXPECT_FALSE(w.GetEditor(0)->WordWrapEx());
    EXPECT_EQ(w.tbEdt->Actions(), u"actFileSave;-;actSpchTTS"_s);

    // The cool bar goes when its last band is hidden.
    w.actViewTbEdt->trigger();
    w.actViewTbVoc->trigger();
    EXPECT_FALSE(w.clbrMain->isVisibleTo(&w));
}

TEST(Window, StartsAndStoresEverythingWithNoVoiceListed)
{
    DeskFixture fx;
    {
        // Every installed voice switched off in the voice list.
        TVxSpeech speech;
        // A 0 flag switches each engine off in the voice list.
        for (const auto &engine : speech.Engines())
            AppConfig->SetStr(engine.ID, u"0;"_s + engine.Name, u"Voices"_s);
    }
    AppConfig->SetStr(u"actViewTbEdt.Checked"_s, u"1"_s, u"frmMain"_s);
    const QString a = fx.writeFile(u"a.txt"_s, "a");
    TfrmMain &w = fx.open({ a });
    // With no voice listed, the index is -1.
    EXPECT_EQ(w.Session().Voices().voiceIndex(), -1);
    EXPECT_EQ(w.staMain->PanelText(0), u"Welcome to Orvanta"_s);
    EXPECT_TRUE(w.tbEdt->isVisibleTo(&w));
    w.actViewTbEdt->trigger();
    fx.destroyWindow();
    // No voice was chosen: none is stored.
    EXPECT_FALSE(AppConfig->ValueExists(u"Numbers"_s, u"VocIdx"_s));
    QStringList stored;
    AppConfig->ReadStrings(u"Documents"_s, &stored);
    EXPECT_EQ(stored, QStringList { a });
    // The default of true shows that false was actually written on close.
    EXPECT_FALSE(AppConfig->GetBool(u"actViewTbEdt.Checked"_s, true, u"frmMain"_s));
}

TEST(Window, HintsFollowTheOption)
{
    DeskFixture fx;
    TfrmMain &w = fx.open({});
    // Counts the hint requests that reach the voice box itself.
    struct THintCounter : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Only counts the event; returning false lets it go on to the box.
            count += event->type() == QEvent::ToolTip;
            return false;
        }
    } counter;
    w.cbVoc->installEventFilter(&counter);
    // Sends a tooltip request at (2, 2) in the box and reports whether the box's filter saw it.
    const auto hintReaches = [&w, &counter] {
        const int before = counter.count;
        QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), w.cbVoc->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(w.cbVoc, &tip);
        return counter.count > before;
    };
    EXPECT_TRUE(hintReaches());
    // The option takes effect only after UpdOptCtrls applies it.
    SetOptChk(u"chkHint"_s, false);
    w.UpdOptCtrls();
    EXPECT_FALSE(hintReaches());
    SetOptChk(u"chkHint"_s, true);
    w.UpdOptCtrls();
    EXPECT_TRUE(hintReaches());
    w.cbVoc->removeEventFilter(&counter);
}

// The Edit commands work on the document editor that has the focus: Find proposes the
// selection, goes on from it and starts again at the top, a right click opens the window's
// menu, and a document being read takes no edits.
TEST(Window, EditCommandsWorkOnTheFocusedEditor)
{
    DeskFixture fx;
    const QString a = fx.writeFile(u"a.txt"_s, "one two\none two");
    TfrmMain &w = fx.open({ a });
    // The window must be shown and active for the editor to keep the focus.
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    TMemo *editor = w.GetEditor(0);
    editor->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    // Answers the Find dialog: it records the text the dialog proposes, searches once with Find
    // Next, then closes the dialog. The answer is registered before the action opens the dialog.
    const auto find = [&fx, &w](const QString &What, QString *Proposed = nullptr) {
        whenModal<QDialog>(
            [What, Proposed](QDialog *Box) {
                auto *edit = Box->findChild<QLineEdit *>(u"Edit"_s);
                if (Proposed)
                    *Proposed = edit->text();
                edit->setText(What);
                Box->findChild<QPushButton *>(u"btnFindNext"_s)->click();
                Box->reject();
            },
            fx.window.get());
        w.AppEvntsIdle();
        w.actEditFind->trigger();
        // A window manager gives the window back the focus after a dialog; offscreen has none.
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    };

    w.AppEvntsIdle();
    EXPECT_TRUE(w.actEditSelAll->isEnabled());
    EXPECT_TRUE(w.actEditFind->isEnabled());
    EXPECT_FALSE(w.actEditCopy->isEnabled());
    EXPECT_FALSE(w.actEditUndo->isEnabled());

    // Offset 10 is inside the second "one" (offsets 8 to 10), so the search finds nothing after it
    // and starts again at the top. The match ignores case.
    editor->SetSelStart(10);
    find(u"ONE"_s);
    EXPECT_EQ(editor->SelStart(), 0);
    EXPECT_EQ(editor->SelLength(), 3);
    QString proposed;
    // The dialog proposes the selected "one", and the search goes on after the selection to the
    // match at 8.
    find(u"one"_s, &proposed);
    EXPECT_EQ(proposed, u"one"_s);
    EXPECT_EQ(editor->SelStart(), 8);
    QStringList texts;
    fx.answerBoxes(u"o"_s, &texts);
    // A failed search shows one message and leaves the selection where it was.
    find(u"three"_s);
    EXPECT_EQ(texts, QStringList { u"Cannot find \"three\""_s });
    EXPECT_EQ(editor->SelStart(), 8);
    EXPECT_EQ(editor->SelLength(), 3);

    w.AppEvntsIdle();
    EXPECT_TRUE(w.actEditCut->isEnabled());
    // Deletes the selected second "one".
    w.actEditDel->trigger();
    EXPECT_EQ(editor->Text(), u"one two\n two"_s);
    EXPECT_TRUE(w.Docs().IsMdf(0));
    w.AppEvntsIdle();
    EXPECT_TRUE(w.actEditUndo->isEnabled());
    w.actEditUndo->trigger();
    EXPECT_EQ(editor->Text(), u"one two\none two"_s);

    // A right click in the text opens the window's own menu for the editor.
    const QPoint inside = editor->viewport()->rect().center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, inside,
                           editor->viewport()->mapToGlobal(inside));
    QApplication::sendEvent(editor->viewport(), &menu);
    EXPECT_TRUE(w.pmMmo->isVisible());
    w.pmMmo->close();

    w.actEditSelAll->trigger();
    // A read-only editor keeps Copy, and every action that would change the text is off.
    editor->setReadOnly(true);
    w.AppEvntsIdle();
    EXPECT_TRUE(w.actEditCopy->isEnabled());
    for (QAction *action : { w.actEditUndo, w.actEditCut, w.actEditPaste, w.actEditDel })
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
}

// The current document's editor has the focus at start and after a tab is chosen, opened or
// closed, so typing never reaches another control.
TEST(Window, TheCurrentEditorHasTheFocus)
{
    DeskFixture fx;
    const QString a = fx.writeFile(u"a.txt"_s, "a");
    const QString b = fx.writeFile(u"b.txt"_s, "b");
    // The document at index 1 (b) is made the current one at start.
    TfrmMain &w = fx.open({ a, b }, 1);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(QApplication::focusWidget(), w.GetEditor(1));
    w.pcMain->setCurrentIndex(0);
    EXPECT_EQ(QApplication::focusWidget(), w.GetEditor(0));
    w.Files().OpenFiles({ fx.writeFile(u"c.txt"_s, "c") });
    EXPECT_EQ(QApplication::focusWidget(), w.GetEditor(2));
    // After c is closed, the focus goes to the new current editor; the key typed lands at the
    // start of b, which gives "fb".
    w.actFileClose->trigger();
    EXPECT_EQ(QApplication::focusWidget(), w.CurEditor());
    QTest::keyClicks(QApplication::focusWidget(), u"f"_s);
    EXPECT_EQ(w.CurEditor()->Text(), u"fb"_s);
}

// The window's action shortcuts reach their actions from the editor; a key whose action is
// disabled stays the editor's.
TEST(Window, ActionShortcutsComeBeforeTheEditorsKeys)
{
    SpeakFixture fx;
    TfrmMain &w = fx.openTexts({ u"a.txt"_s }, { u"one\ntwo"_s });
    ASSERT_TRUE(fx.selectVoice(sapi5));
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    TMemo *editor = w.GetEditor(0);
    editor->SetSelStart(4);
    w.AppEvntsIdle();
    // Ctrl+Home is Speed Max's shortcut. It sets the bar to its maximum, and the editor's caret
    // stays at 4.
    QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(w.trkSpd->value(), w.trkSpd->maximum());
    EXPECT_EQ(editor->SelStart(), 4);
    // At the maximum, Speed Max is off and Ctrl+Home goes to the start of the text.
    w.AppEvntsIdle();
    QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(editor->SelStart(), 0);
    // Ctrl+End is taken by the action that sets the minimum speed.
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(w.trkSpd->value(), w.trkSpd->minimum());
}

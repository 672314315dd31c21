/*
 * Tests the main window's voice controls against the "Voices" config section, where each entry is
 * a flag, a semicolon and a name. One test checks that the voice box and its three menus list only
 * switched-on voices, that a menu choice reaches the session, the config, the other menus and the
 * tray hint, and that it is restored at the next start. Another checks that the speed bar takes
 * each voice family's range and keeps a speed per voice. The last checks that each speech command
 * inserts its control tag at the caret as one undoable edit. Config entries are written before the
 * window opens, because the window reads them only when it starts.
 */
#include "SpeakSupport.h"
#include "VxApp.h"
#include "VxComboBox.h"
#include "VxConfig.h"
#include "VxMemo.h"
#include "VxTrackBar.h"
#include "VxTray.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Returns each combo item's data as an int, which is the engine index behind that row, so rows can
// be compared with positions in the engine list.
QList<int> ItemEngines(const TComboBox &Box)
{
    QList<int> engines;
    for (int i = 0; i < Box.count(); ++i)
        engines.append(Box.itemData(i).toInt());
    return engines;
}

// The engine list, read before the window exists so its voices can be configured.
TEngineInfoList InstalledEngines()
{
    TVxSpeech speech;
    return speech.Engines();
}

} // namespace

TEST(VoiceControls, ListFollowsTheConfiguredVoicesAndRemembersTheChoice)
{
    SpeakFixture fx;
    const TEngineInfoList engines = InstalledEngines();
    ASSERT_GE(engines.size(), 3);
    // Each value is a switch flag, then a semicolon, then the name to show; a 0 flag keeps engine
    // 1 out of every list.
    AppConfig->WriteString(u"Voices"_s, engines[0].ID, u"1;First voice"_s);
    AppConfig->WriteString(u"Voices"_s, engines[1].ID, u"0;Switched off"_s);
    AppConfig->WriteString(u"Voices"_s, engines[2].ID, u"1;A rather long voice name"_s);
    TfrmMain &w = fx.openWindow({});
    const QList<int> listed = ItemEngines(*w.cbVoc);
    ASSERT_GE(listed.size(), 2);
    // Switched-on engines come first, in engine order, so row 1 is engine 2; any other installed
    // engines follow and are not checked here.
    EXPECT_EQ(listed.mid(0, 2), (QList<int> { 0, 2 }));
    EXPECT_FALSE(listed.contains(1));
    // All three menus are built from the same list, with one action per listed voice.
    for (QMenu *menu : { w.miVoc, w.miVoc2, w.miVoc3 })
        EXPECT_EQ(menu->actions().size(), listed.size());

    // Row 1 of the menu is engine 2, so the session index is the engine index, not the row.
    w.miVoc2->actions().at(1)->trigger();
    EXPECT_EQ(w.Session().Voices().voiceIndex(), 2);
    EXPECT_EQ(AppConfig->GetInt(u"VocIdx"_s, 0, u"Numbers"_s), 2);
    // The choice made in miVoc2 is also checked in miVoc, at the same row.
    EXPECT_TRUE(w.miVoc->actions().at(1)->isChecked());
    // The menu title cuts the name to its first 16 characters, "A rather long vo", and then adds
    // "...".
    EXPECT_EQ(w.miVoc3->title(), u"Voices (A rather long vo...)"_s);
    EXPECT_TRUE(AppTray->Hint().contains(u"\r\nA rather long voice name: "_s))
        << AppTray->Hint().toStdString();

    // The next start selects the same voice; a stored voice that is switched off selects the
    // first listed one.
    fx.destroyWindow();
    EXPECT_EQ(fx.openWindow({}).Session().Voices().voiceIndex(), 2);
    fx.destroyWindow();
    // Stores an index that points at the switched-off engine 1, so the window falls back to the
    // first listed voice, engine 0.
    AppConfig->SetInt(u"VocIdx"_s, 1, u"Numbers"_s);
    EXPECT_EQ(fx.openWindow({}).Session().Voices().voiceIndex(), 0);
}

// Each voice keeps its own speed; switching between families never trips over the order of
// the limits.
TEST(VoiceControls, SpeedIsRememberedPerVoice)
{
    SpeakFixture fx;
    TfrmMain &w = fx.openWindow({});
    // The SAPI5 family uses a rate from -10 to 10 with 0 as its default, and has no pitch bar.
    ASSERT_TRUE(fx.selectVoice(sapi5));
    const int rateVoice = w.Session().Voices().voiceIndex();
    EXPECT_EQ(w.trkSpd->minimum(), -10);
    EXPECT_EQ(w.trkSpd->maximum(), 10);
    EXPECT_EQ(w.trkSpd->value(), 0);
    EXPECT_FALSE(w.trkPit->isVisibleTo(&w));

    w.actToolSpdUp->trigger();
    // Each step is 10%: step 1 is labelled 110%, and the Up and Down captions show the
    // neighbouring steps, 120% and 100%.
    EXPECT_EQ(w.trkSpd->value(), 1);
    EXPECT_EQ(w.lblSpd->text(), u"Speed (110%):"_s);
    EXPECT_EQ(w.actToolSpdUp->text(), u"Speed Up (120%)"_s);
    EXPECT_EQ(w.actToolSpdDown->text(), u"Speed Down (100%)"_s);
    // The speed is stored in the "Speed" section under the voice's id, which is what lets each
    // voice keep its own.
    EXPECT_EQ(AppConfig->GetInt(w.Session().Voices().voiceId(), 0, u"Speed"_s), 1);
    w.actToolSpdMax->trigger();
    EXPECT_EQ(w.actToolSpdUp->text(), u"Speed Up (200%)"_s);
    // Speed Max has already set 10 (200%), so Speed Up stays at 10.
    w.actToolSpdUp->trigger();
    EXPECT_EQ(w.trkSpd->value(), 10);

    if (!fx.selectVoice(sapi4))
        GTEST_SKIP() << "no voice of the other family";
    // A SAPI4 voice takes its range and default from the speech engine, and shows the pitch bar.
    EXPECT_EQ(w.trkSpd->minimum(), w.Session().Speech().MinSpeed());
    EXPECT_EQ(w.trkSpd->maximum(), w.Session().Speech().MaxSpeed());
    EXPECT_EQ(w.trkSpd->value(), w.Session().Speech().DefSpeed());
    EXPECT_TRUE(w.trkPit->isVisibleTo(&w));
    w.Session().Voices().setVoiceIndex(rateVoice);
    // Calls the combo's change handler directly because setVoiceIndex alone does not rebuild the
    // controls. The stored 10 comes back, so the SAPI4 range set in between does not clip it.
    w.pnlVoc->cbVocChange();
    EXPECT_EQ(w.trkSpd->minimum(), -10);
    EXPECT_EQ(w.trkSpd->value(), 10);
}

// One speech command, given as a pointer to the window's action member, together with the exact
// tag it must insert.
struct TTagCase
{
    QAction *TfrmMain::*action;
    QString inserted;
};

TEST(SpeechCommands, ControlTagsGoInAtTheCaretAndCanBeUndone)
{
    SpeakFixture fx;
    TfrmMain &w = fx.openTexts({ u"Tags.txt"_s }, { u"say this"_s });
    // The pause options are in seconds and become milliseconds in the tag (2 gives Pau=2000, 5
    // gives Pau=5000), while volume and speed go in unchanged.
    AppConfig->SetInt(u"spnShortPau.Value"_s, 2, u"frmOptions"_s);
    AppConfig->SetInt(u"spnLongPau.Value"_s, 5, u"frmOptions"_s);
    AppConfig->SetInt(u"spnVol.Value"_s, 80, u"frmOptions"_s);
    AppConfig->SetInt(u"spnSpd.Value"_s, 150, u"frmOptions"_s);
    const TTagCase cases[] = {
        { &TfrmMain::actSpchShortPause, u"\\Pau=2000\\"_s },
        { &TfrmMain::actSpchLongPause, u"\\Pau=5000\\"_s },
        { &TfrmMain::actSpchWhisper, u"\\Chr=\"Whisper\"\\"_s },
        { &TfrmMain::actSpchMonotone, u"\\Chr=\"Monotone\"\\"_s },
        { &TfrmMain::actSpchNormal, u"\\Chr=\"Normal\"\\"_s },
        { &TfrmMain::actSpchEmp, u"\\Emp\\"_s },
        { &TfrmMain::actSpchVol, u"\\Vol=80\\"_s },
        { &TfrmMain::actSpchSpd, u"\\Spd=150\\"_s },
        { &TfrmMain::actSpchPit, u"\\Pit=0\\"_s },
    };
    TMemo *editor = w.CurEditor();
    for (const TTagCase &c : cases) {
        // A selection is not replaced: its text follows the tag.
        editor->SetSelStart(4);
        editor->SetSelLength(4);
        // Cleared so that the check on Modified() below shows that the insert itself set it.
        editor->SetModified(false);
        // The handlers run whatever the idle update would allow.
        ((w).*(c.action))->setEnabled(true);
        ((w).*(c.action))->trigger();
        EXPECT_EQ(editor->Text(), u"say "_s + c.inserted + u"this"_s);
        // The caret is left at 4, the start of the tag, and the selection is gone.
        EXPECT_EQ(editor->caretPosition(), 4);
        EXPECT_FALSE(editor->hasSelection());
        EXPECT_TRUE(editor->Modified());
        // One undo removes the whole tag, so each insert is a single undo step.
        editor->undo();
        EXPECT_EQ(editor->Text(), u"say this"_s);
    }
}

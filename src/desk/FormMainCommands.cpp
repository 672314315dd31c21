/*
 * The speech and tag commands of the main window. Each read command picks a text (the current
 * document, the text from the caret, the selection or the clipboard) and a mode, then passes them
 * to TextToX. The speak commands use mode 0, and the file commands take 1 or 2 from FileMode.
 * Pause, Stop, Backward and Forward act on msMain. Previous and Next change the document tab, and
 * a document reading is stopped first and then restarted on the new tab with its old mode. The tag
 * commands insert tag text at the caret.
 */
#include "FormMain.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxMemo.h"
#include "VxPageControl.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace {

// The output of the file commands: option item 0 "WAV" is mode 1, item 1 "MP3" mode 2.
int FileMode()
{
    return GetOptIdx(u"cboOutFmt"_s, 0) == 1 ? 2 : 1;
}

// An integer of the "frmOptions" section of the configuration, 0 when it is not set.
int OptionValue(const QString &Name)
{
    return AppConfig->GetInt(Name, 0, u"frmOptions"_s);
}

// A pause of Seconds, written in milliseconds.
QString PauseTag(int Seconds)
{
    // The digits are followed by "000" rather than multiplied: Seconds 2 gives \Pau=2000\.
    return u"\\Pau="_s + QString::number(Seconds) + u"000\\"_s;
}

// The text of a control tag, with the option values read now.
QString CtrlTagText(int nTag)
{
    // Cases 0 to 8 follow the order of the tag commands below; any other nTag gives an empty
    // string, so InsertCtrlTag inserts nothing.
    switch (nTag) {
    case 0:
        return PauseTag(OptionValue(u"spnShortPau.Value"_s));
    case 1:
        return PauseTag(OptionValue(u"spnLongPau.Value"_s));
    case 2:
        return u"\\Chr=\"Whisper\"\\"_s;
    case 3:
        return u"\\Chr=\"Monotone\"\\"_s;
    case 4:
        return u"\\Chr=\"Normal\"\\"_s;
    case 5:
        return u"\\Emp\\"_s;
    case 6:
        return u"\\Vol=%1\\"_s.arg(OptionValue(u"spnVol.Value"_s));
    case 7:
        return u"\\Spd=%1\\"_s.arg(OptionValue(u"spnSpd.Value"_s));
    case 8:
        return u"\\Pit=%1\\"_s.arg(OptionValue(u"spnPit.Value"_s));
    default:
        return QString();
    }
}

// Reads the text from the caret, or the selection, of the current document: its offset in the
// editor (one character per line break, as the text counts them) is where the caret follows.
void ReadPart(TfrmMain &W, bool Selection, int Mode)
{
    TMemo *editor = W.CurEditor();
    if (!editor)
        return;
    // Kept before TextToX runs, so the caret can follow the spoken words from this offset.
    W.mnPartStartPos = editor->SelStart();
    W.TextToX(Selection
                  ? editor->SelText()
                  : editor->textMid(W.mnPartStartPos, editor->textLength() - W.mnPartStartPos),
              rtPart, Mode, false);
}

// Does nothing when there is no current editor.
void ReadDocument(TfrmMain &W, int Mode)
{
    if (TMemo *editor = W.CurEditor())
        W.TextToX(editor->Text(), rtDoc, Mode, false);
}

} // namespace

void TfrmMain::actSpchTTSExecute()
{
    ReadDocument(*this, 0);
}

void TfrmMain::actSpchTTFExecute()
{
    ReadDocument(*this, FileMode());
}

void TfrmMain::actSpchTTSPosExecute()
{
    ReadPart(*this, false, 0);
}

void TfrmMain::actSpchTTFPosExecute()
{
    ReadPart(*this, false, FileMode());
}

void TfrmMain::actSpchTTSSelExecute()
{
    ReadPart(*this, true, 0);
}

void TfrmMain::actSpchTTFSelExecute()
{
    ReadPart(*this, true, FileMode());
}

void TfrmMain::actSpchTTSClipExecute()
{
    TextToX(QGuiApplication::clipboard()->text(), rtClipboard, 0, false);
}

void TfrmMain::actSpchTTFClipExecute()
{
    TextToX(QGuiApplication::clipboard()->text(), rtClipboard, FileMode(), false);
}

void TfrmMain::actSpchPauExecute()
{
    if (msMain->Paused()) {
        msMain->Resume();
        actSpchPau->setText(u"Pause"_s);
    } else {
        msMain->Pause();
        actSpchPau->setText(u"Resume"_s);
    }
    StatusPlayback();
}

void TfrmMain::actSpchStopExecute()
{
    mbUserStop = true;
    // A paused reading is resumed and the Pause caption is put back before stopping, so the button
    // does not keep saying Resume.
    if (msMain->Paused()) {
        msMain->Resume();
        actSpchPau->setText(u"Pause"_s);
    }
    if (m_bRequestOpen)
        msMain->Stop();
    else
        // Nothing is speaking any more (a continuation not started yet): end the reading here.
        EndRunningRequest();
}

void TfrmMain::actSpchBwdExecute()
{
    msMain->Backward(AppConfig->GetInt(u"spnJump.Value"_s, 0, u"frmOptions"_s));
}

void TfrmMain::actSpchFwdExecute()
{
    msMain->Forward(AppConfig->GetInt(u"spnJump.Value"_s, 0, u"frmOptions"_s));
}

void TfrmMain::MoveDocument(int Step)
{
    // Read type and mode are saved first, since stopping a document reading moves mReadType off
    // rtDoc (the wait below checks for this).
    const TReadType r = mReadType;
    const int mode = mnReadMode;
    if (r == rtDoc) {
        actSpchStopExecute();
        // If the read state never leaves rtDoc during the wait, the running request is ended here.
        if (!WaitForReadState([this] { return mReadType != rtDoc; }))
            EndRunningRequest();
    }
    const int i = DocIdx();
    const bool repeat = GetOptChk(u"chkIsRepeat"_s, false);
    // With three documents and the last one current (i 2), Next goes to 0 only with chkIsRepeat
    // set. Otherwise target stays 2, and a document reading starts that same document again from
    // its start.
    int target = i;
    if (Step < 0 && i > 0)
        target = i - 1;
    else if (Step < 0 && repeat)
        target = DocCnt() - 1;
    else if (Step > 0 && i < DocCnt() - 1)
        target = i + 1;
    else if (Step > 0 && repeat)
        target = 0;
    pcMain->setCurrentIndex(target);
    pcMainChange();
    if (r == rtDoc) {
        if (TMemo *editor = CurEditor())
            TextToX(editor->Text(), rtDoc, mode, false);
    }
}

void TfrmMain::actSpchPrevExecute()
{
    MoveDocument(-1);
}

void TfrmMain::actSpchNextExecute()
{
    MoveDocument(1);
}

void TfrmMain::InsertCtrlTag(int nTag)
{
    TMemo *editor = CurEditor();
    if (!editor)
        return;
    const int p = editor->SelStart();
    // Inserted beside the selection, not over it, as one step of the editor's undo.
    editor->insertAt(p, CtrlTagText(nTag));
    // The caret goes back to p, before the inserted tag.
    editor->SetSelStart(p);
    editor->SetModified(true);
}

void TfrmMain::actSpchShortPauseExecute()
{
    InsertCtrlTag(0);
}

void TfrmMain::actSpchLongPauseExecute()
{
    InsertCtrlTag(1);
}

void TfrmMain::actSpchWhisperExecute()
{
    InsertCtrlTag(2);
}

void TfrmMain::actSpchMonotoneExecute()
{
    InsertCtrlTag(3);
}

void TfrmMain::actSpchNormalExecute()
{
    InsertCtrlTag(4);
}

void TfrmMain::actSpchEmpExecute()
{
    InsertCtrlTag(5);
}

// Volume, speed and pitch tags carry their option value as it is at insertion; a later change of
// the option does not alter tags already in the text.
void TfrmMain::actSpchVolExecute()
{
    InsertCtrlTag(6);
}

void TfrmMain::actSpchSpdExecute()
{
    InsertCtrlTag(7);
}

void TfrmMain::actSpchPitExecute()
{
    InsertCtrlTag(8);
}

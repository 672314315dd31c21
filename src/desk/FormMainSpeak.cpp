#include "CtrlTags.h"
#include "DeskAlarm.h"
#include "DocumentCommands.h"
#include "FormMain.h"
#include "VxClipText.h"
#include "VxColor.h"
#include "VxMemo.h"
#include "VxMsgBox.h"
#include "VxStatusBar.h"

#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString AudioFilter = u"WAV Files (*.wav)|*.wav|MP3 Files (*.mp3)|*.mp3"_s;

// The word timer's steps: heard aloud, the caret keeps up with the voice; written to a file,
// the way is shown a few times a second, as each step repaints the editor, which the writing
// would rather have the processor for.
constexpr int HeardStepMs = 100;
constexpr int FileStepMs = 250;

// Reads the text from the caret, or the selection, of the current document: its offset in the
// editor (one character per line break, as the text counts them) is where the caret follows.
void ReadPart(TfrmMain &W, bool Selection, int Mode)
{
    TMemo *editor = W.CurEditor();
    if (!editor)
        return;
    const int start = editor->SelStart();
    W.Session().SetPartStartPos(start);
    W.TextToX(Selection ? editor->SelText() : editor->textMid(start, editor->textLength() - start),
              rtPart, Mode, false);
}

// The clipboard's text comes when its owner answers, without the window waiting for it.
void ReadClipboard(TfrmMain &W, int Mode)
{
    AppClipboard->ReadText(
        &W, [&W, Mode](const QString &Text) { W.TextToX(Text, rtClipboard, Mode, false); });
}

void ReadDocument(TfrmMain &W, int Mode)
{
    if (TMemo *editor = W.CurEditor())
        W.TextToX(editor->Text(), rtDoc, Mode, false);
}

} // namespace

void TfrmMain::TextToX(const QString &sText, TReadType ReadType, int nReadMode, bool bForceNoPron)
{
    m_session->TextToX(sText, ReadType, nReadMode, bForceNoPron);
}

QString TfrmMain::DocumentText(int Doc) const
{
    const TMemo *editor = GetEditor(Doc);
    return editor ? editor->Text() : QString();
}

bool TfrmMain::AskAudioFileName(QString &Name, int Mode)
{
    return TDocumentCommands::ChooseSaveName(Name, Mode == 1 ? u"wav"_s : u"mp3"_s, AudioFilter,
                                             Mode);
}

void TfrmMain::ShowError(const QString &Message)
{
    if (!m_destroyed)
        MsgError(Message);
}

void TfrmMain::ReadStarted()
{
    const int doc = m_session->SpokenDoc();
    if (TMemo *editor = GetEditor(doc); editor && IsDocRead(m_session->ReadType())) {
        UpdTabImage(doc);
        SetEditorColor(editor, clBtnFace);
        editor->setReadOnly(true);
        if (isVisible())
            editor->setFocus();
    }
    // The bar's length is the spoken text's, counted over the whole text: the first step of the
    // word timer sets it, so pressing Speak does not wait for the count.
    prgMain->setMaximum(1);
    prgMain->setValue(0);
    prgMain->show();
    tmrWord->start(m_session->ReadMode() == 0 ? HeardStepMs : FileStepMs);
}

void TfrmMain::ReadEnded(int Doc)
{
    tmrWord->stop();
    if (TMemo *editor = GetEditor(Doc)) {
        SetEditorColor(editor, EditorColor());
        editor->setReadOnly(false);
        editor->SetSelStart(editor->SelStart());
        editor->ensureCaretVisible();
    }
    UpdTabImage(Doc);
    prgMain->setValue(0);
    prgMain->hide();
    Status(QString());
}

void TfrmMain::WordHeard()
{
    // Heard aloud, the caret moves the moment a word is heard. Written to a file, the words
    // come a thousand times faster than anyone reads them: the word timer shows the way at a
    // few steps a second instead of moving, scrolling and repainting for every word.
    if (m_session->ReadMode() == 0)
        tmrWordTimer();
}

void TfrmMain::Converting(bool Running)
{
    if (Running)
        Status(u"Converting..."_s);
}

void TfrmMain::tmrARTimer()
{
    if (!m_alarm)
        return;
    const int next = m_alarm->tmrARTimer();
    // Each tick comes just after a full second, so what is due is said at once, not up to a
    // second late. The options may have stopped the timer while a box was open.
    if (tmrAR->isActive())
        tmrAR->start(next);
}

void TfrmMain::tmrWordTimer()
{
    try {
        // While the MP3 is made the status bar says so, and nothing moves.
        if (m_session->Paused() || m_session->Converting())
            return;
        TMemo *editor = CurEditor();
        const TWordPosition word = m_session->WordPosition(editor ? editor->textLength() : 0);
        prgMain->setMaximum(std::max(1, word.spokenLength));
        prgMain->setValue(word.progress);
        if (!editor || word.caret < 0)
            return;
        editor->SetSelStart(word.caret);
        editor->SetSelLength(std::min(word.caret + 1, editor->textLength()) - word.caret);
        editor->ensureCaretVisible();
        Status(u"Word Position: %1/%2 (%3%)"_s.arg(word.shown)
                   .arg(word.spokenLength)
                   .arg(word.percent));
    } catch (...) {
        // The caret follow is a courtesy: a failed pass is left for the next one.
    }
}

void TfrmMain::actSpchTTSExecute()
{
    ReadDocument(*this, 0);
}

void TfrmMain::actSpchTTFExecute()
{
    ReadDocument(*this, TReadingSession::FileMode());
}

void TfrmMain::actSpchTTSPosExecute()
{
    ReadPart(*this, false, 0);
}

void TfrmMain::actSpchTTFPosExecute()
{
    ReadPart(*this, false, TReadingSession::FileMode());
}

void TfrmMain::actSpchTTSSelExecute()
{
    ReadPart(*this, true, 0);
}

void TfrmMain::actSpchTTFSelExecute()
{
    ReadPart(*this, true, TReadingSession::FileMode());
}

void TfrmMain::actSpchTTSClipExecute()
{
    ReadClipboard(*this, 0);
}

void TfrmMain::actSpchTTFClipExecute()
{
    ReadClipboard(*this, TReadingSession::FileMode());
}

void TfrmMain::actSpchPauExecute()
{
    m_session->PauseResume();
}

void TfrmMain::actSpchStopExecute()
{
    m_session->Stop();
}

void TfrmMain::actSpchBwdExecute()
{
    m_session->Backward();
}

void TfrmMain::actSpchFwdExecute()
{
    m_session->Forward();
}

void TfrmMain::actSpchPrevExecute()
{
    m_session->MoveDocument(-1);
}

void TfrmMain::actSpchNextExecute()
{
    m_session->MoveDocument(1);
}

void TfrmMain::InsertCtrlTag(int nTag)
{
    TMemo *editor = CurEditor();
    if (!editor)
        return;
    const int p = editor->SelStart();
    // Inserted beside the selection, not over it, as one step of the editor's undo.
    editor->insertAt(p, CtrlTagText(nTag));
    editor->SetSelStart(p);
    editor->SetModified(true);
}

#include "FormMain.h"
#include "Lame.h"
#include "Pronunciation.h"
#include "VxApp.h"
#include "VxColor.h"
#include "VxComboBox.h"
#include "VxConfig.h"
#include "VxLog.h"
#include "VxMainForm.h"
#include "VxMemo.h"
#include "VxMsgBox.h"
#include "VxNumbers.h"
#include "VxPageControl.h"
#include "VxShell.h"
#include "VxStatusBar.h"
#include "VxText.h"
#include "VxTextFile.h"
#include "VxTrackBar.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressBar>
#include <QTemporaryFile>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString AudioFilter = u"WAV Files (*.wav)|*.wav|MP3 Files (*.mp3)|*.mp3"_s;

// How long a stopped speech may take to report its end before the window stops waiting.
constexpr int StopAnswerMs = 5000;

// A free name beside Target for the engine's WAVE file; the file is created, so no other
// request can take the name, and nothing that exists is ever written over.
QString TempWaveFile(const QString &Target)
{
    const QFileInfo info(Target);
    QTemporaryFile file(info.absolutePath() + u"/"_s + info.completeBaseName() + u".XXXXXX.tmp"_s);
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

// The voices read what the editor shows: a non-breaking space as a space, a line or paragraph
// separator as a line break. One character stays one, so positions in the text still hold.
QString SpeakableText(QString Text)
{
    for (QChar &c : Text) {
        if (c == QChar::Nbsp)
            c = u' ';
        else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u'\n';
    }
    return Text;
}

// Restores the default cursor however the conversion ends.
class TWaitCursor final
{
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

} // namespace

bool TfrmMain::HasUsableVoice(bool bTell)
{
    if (!msMain)
        return false;
    if (msMain->CurEngineVer() != sapiError)
        return true;
    // A selection that failed earlier may work now (a sound server that came back).
    if (VocIdx() >= 0 && msMain->SelectEngine(VocIdx()))
        return true;
    if (cbVoc->count() == 0) {
        WriteLog(u"Nothing can be spoken: no voice is installed or enabled"_s);
        if (bTell)
            MsgError(u"No voice is installed or enabled, so nothing can be spoken.\n\n"
                     u"Install an espeak-ng or flite voice, or enable a voice in the options."_s);
    }
    return false;
}

bool TfrmMain::ChooseOutputFile(TReadType ReadType, int &nReadMode, QString &FileName)
{
    QString folder = GetOptStr(u"edtOutDir"_s, OutputDir);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    if (!QDir().mkpath(folder))
        WriteLogFmt(u"Can not create the output folder %s"_s, folder);
    QString base = u"Clipboard"_s;
    if (IsDocRead(ReadType) && IsValidIndex(DocIdx(), DocCnt())) {
        base = ExtractFileNameOnly(mssDocs.at(DocIdx()));
        if (ReadType == rtPart)
            base = u"PartOf"_s + base;
    }
    const QString ext = nReadMode == 1 ? u"wav"_s : u"mp3"_s;
    QString name = folder + base + u"."_s + ext;
    if (GetOptChk(u"chkAutoName"_s, false)) {
        FileName = UniqueFileName(name);
        return true;
    }
    if (!ChooseSaveName(name, ext, AudioFilter, nReadMode))
        return false;
    nReadMode = QFileInfo(name).suffix().toLower() == u"wav"_s ? 1 : 2;
    FileName = name;
    return true;
}

void TfrmMain::TextToX(const QString &sText, TReadType ReadType, int nReadMode, bool bForceNoPron)
{
    if (sText.isEmpty() || !HasUsableVoice(ReadType != rtMisc))
        return;
    const bool toFile = nReadMode == 1 || nReadMode == 2;
    QString target;
    if (toFile && !ChooseOutputFile(ReadType, nReadMode, target))
        return;
    QString engineFile = target;
    if (nReadMode == 2) {
        engineFile = TempWaveFile(target);
        if (engineFile.isEmpty()) {
            MsgErrorFmt(u"Can not write file %s to disk"_s, target);
            return;
        }
    }
    // The running request ends before this one starts, so every stop belongs to one request.
    const bool continuing = mReadType == rtDoc && !m_bRequestOpen && ReadType == rtDoc;
    EndRunningRequest();
    mbUserStop = false;

    QString text = SpeakableText(sText);
    if (GetOptChk(u"chkIgnoreChars"_s, false))
        text = ReplaceChars(text, GetOptStr(u"edtIgnoreChars"_s, QString()), u' ');
    if (GetOptChk(u"chkPronEditor"_s, false) && !bForceNoPron && mssPron) {
        TPronunciationResult corrected = ApplyPronunciations(text, *mssPron);
        m_spoken = TSpeechTextMap(corrected.text, corrected.map);
    } else {
        m_spoken = TSpeechTextMap(text);
    }

    const int nRequest = ++m_nRequest;
    mReadType = ReadType;
    if (IsDocRead(ReadType)) {
        mnSpkIdx = DocIdx();
        SetTabImage(mnSpkIdx, IsMdf(mnSpkIdx) ? 3 : 2);
        if (!continuing)
            m_nChainFirst = mnSpkIdx;
    }
    if (nReadMode != mnReadMode) {
        mnReadMode = nReadMode;
        msMain->SetOutput(nReadMode == 0 ? soGeneral : soFile);
        if (!msMain->SelectEngine(VocIdx()))
            WriteLogFmt(u"The voice %s could not be selected for the new output"_s, VocName());
    }
    // A voice that could not be selected for this output would neither speak nor end: the
    // request ends here (the selection's error has told the user why).
    if (msMain->CurEngineVer() == sapiError) {
        if (nReadMode == 2)
            QFile::remove(engineFile);
        EndRunningRequest();
        return;
    }
    m_sOutFile = target;
    if (toFile) {
        msMain->SetFileName(engineFile);
        msMain->SetRealTime(static_cast<quint32>(PowerOfTwo(GetOptIdx(u"cboRealtime"_s, 0)) << 8));
        msMain->SetOutputFormat(GetOptIdx(u"cboWavFmt5"_s, 0) + 4);
    }
    msMain->SetSpeed(static_cast<quint32>(trkSpd->value()));
    if (msMain->CurEngineVer() == sapi4)
        msMain->SetPitch(static_cast<quint16>(trkPit->value()));
    msMain->Text() = m_spoken.Lines();
    m_bRequestOpen = true;
    msMain->Speak();

    // The stop may already have run inside Speak (file output, or a failure): then the
    // request is over, or a continuation has taken its place.
    if (nRequest != m_nRequest || !m_bRequestOpen)
        return;
    if (IsDocRead(mReadType)) {
        if (TMemo *editor = GetEditor(mnSpkIdx)) {
            SetEditorColor(editor, clBtnFace);
            editor->setReadOnly(true);
            if (isVisible())
                editor->setFocus();
        }
    }
    prgMain->setMaximum(std::max(1, m_spoken.SpokenLength()));
    prgMain->setValue(0);
    prgMain->show();
    StatusPlayback();
    tmrWord->start();
}

// The request is marked by TextToX itself; the start tells nothing more.
void TfrmMain::msMainStart(QObject *) { }

void TfrmMain::msMainStop(QObject *)
{
    // The speech object's last stop may come while the window frees it.
    if (m_destroyed || !msMain)
        return;
    try {
        if (msMain->Paused()) {
            StatusPlayback();
            return;
        }
        // A stop that belongs to no request of this window changes nothing.
        if (!m_bRequestOpen)
            return;
        m_bRequestOpen = false;
        tmrWord->stop();
        bool outputOk = true;
        if (mnReadMode == 2 && QFileInfo(msMain->FileName()).size() == 0) {
            // Nothing was written (the request failed): there is no audio to convert.
            QFile::remove(msMain->FileName());
            outputOk = false;
        } else if (mnReadMode == 2) {
            outputOk = ConvertToMp3();
        } else if (mnReadMode == 1) {
            outputOk = QFileInfo(m_sOutFile).size() > 0;
        }
        RestoreSpokenEditor();
        prgMain->setValue(0);
        prgMain->hide();
        Status(QString());

        if (outputOk && !mbUserStop && mReadType == rtDoc && NextEnabled()
            && GetOptChk(u"chkAutoNext"_s, false)) {
            const int next = DocIdx() < DocCnt() - 1 ? DocIdx() + 1 : 0;
            // Speaking may go round and round; files would only be written again.
            if (mnReadMode == 0 || next != m_nChainFirst) {
                mnSpkIdx = -1;
                pcMain->setCurrentIndex(next);
                pcMainChange();
                // Continued from the event loop: no request is started inside a stop handler.
                const int nRequest = m_nRequest;
                QTimer::singleShot(0, this, [this, nRequest] { ContinueReading(nRequest); });
                return;
            }
        }
        mReadType = rtNone;
        mnSpkIdx = -1;
        StatusPlayback();
        if (mnReadMode != 0 && outputOk && GetOptChk(u"chkAutoOpenOut"_s, false))
            ShellOpen(QFileInfo(m_sOutFile).absolutePath(), u"Open"_s, SW_SHOWMAXIMIZED);
    } catch (...) {
        LogCurrentException(this);
    }
}

void TfrmMain::ContinueReading(int nRequest)
{
    if (nRequest != m_nRequest || mReadType != rtDoc || m_bRequestOpen)
        return;
    if (!mbUserStop) {
        if (TMemo *editor = CurEditor())
            TextToX(editor->Text(), rtDoc, mnReadMode, false);
    }
    // Nothing was started (stopped meanwhile, an empty document, a cancelled file name).
    if (nRequest == m_nRequest)
        EndRunningRequest();
}

void TfrmMain::msMainError(QObject *, qint32, const QString &Message)
{
    WriteLogFmt(u"Speech error: %s"_s, Message);
    if (m_destroyed)
        return;
    // A failing voice would fail again for every further document: no continuation.
    mbUserStop = true;
    MsgError(Message);
}

bool TfrmMain::ConvertToMp3()
{
    Status(u"Converting..."_s);
    staMain->repaint();
    TMp3Result result;
    {
        const TWaitCursor cursor;
        result = WavToMp3WithOptions(msMain->FileName(), m_sOutFile);
    }
    if (result.ok) {
        QFile::remove(msMain->FileName());
        return true;
    }
    WriteLogFmt(u"MP3 conversion failed: %s"_s, result.error);
    MsgError(result.error);
    return false;
}

void TfrmMain::RestoreSpokenEditor()
{
    if (!IsValidIndex(mnSpkIdx, DocCnt()))
        return;
    SetTabImage(mnSpkIdx, IsMdf(mnSpkIdx) ? 1 : 0);
    if (TMemo *editor = GetEditor(mnSpkIdx)) {
        SetEditorColor(editor, EditorColor());
        editor->setReadOnly(false);
        editor->SetSelStart(editor->SelStart());
        editor->ensureCaretVisible();
    }
}

void TfrmMain::EndRunningRequest()
{
    if (mReadType == rtNone && !m_bRequestOpen)
        return;
    if (m_bRequestOpen) {
        mbUserStop = true;
        if (msMain->Paused())
            msMain->Resume();
        msMain->Stop();
        if (!WaitForReadState([this] { return !m_bRequestOpen; }))
            WriteLog(u"The voice did not report the end of a stopped speech"_s);
    }
    // A request whose end never came, or a continuation that started nothing, ends here.
    m_bRequestOpen = false;
    tmrWord->stop();
    RestoreSpokenEditor();
    prgMain->setValue(0);
    prgMain->hide();
    mReadType = rtNone;
    mnSpkIdx = -1;
    StatusPlayback();
}

bool TfrmMain::WaitForReadState(const std::function<bool()> &Done)
{
    if (Done())
        return true;
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(msMain, &TVxSpeech::OnStop, &loop, [&loop, &Done] {
        if (Done())
            loop.quit();
    });
    // A stop handled elsewhere, such as from an inner wait, is seen on the next pass.
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&loop, &Done] {
        if (Done())
            loop.quit();
    });
    bound.start(StopAnswerMs);
    poll.start(50);
    loop.exec();
    return Done();
}

void TfrmMain::tmrWordTimer()
{
    try {
        if (!msMain || msMain->Paused())
            return;
        const quint32 position = msMain->Position();
        prgMain->setValue(std::min<qint64>(position, prgMain->maximum()));
        if (!IsDocRead(mReadType) || DocIdx() != mnSpkIdx || DocCnt() == 0)
            return;
        TMemo *editor = CurEditor();
        if (!editor)
            return;
        const int inText = m_spoken.TextPosition(position);
        const int start = mReadType == rtPart ? mnPartStartPos : 0;
        const int last = editor->textLength();
        const int caret = std::min(start + inText, last);
        editor->SetSelStart(caret);
        editor->SetSelLength(std::min(caret + 1, last) - caret);
        editor->ensureCaretVisible();
        const int percent = prgMain->value() * 100 / std::max(1, prgMain->maximum());
        // A part counts within the part: the length and percentage are the part's.
        Status(u"Word Position: %1/%2 (%3%)"_s.arg(mReadType == rtPart ? inText : caret)
                   .arg(m_spoken.SpokenLength())
                   .arg(percent));
    } catch (...) {
        // The caret follow is a courtesy: a failed pass is left for the next one.
    }
}

/*
 * Carries out the File commands over the desk's documents. Stored documents come back in slices:
 * LoadDocs opens the first DocsOpenedAtOnce, then a zero timer runs LoadSome until the list ends.
 * Meanwhile the stored current document and any files the user opened are tracked, and StoreDocs
 * writes the open documents plus those still to come. Opening goes through a queue: a convertible
 * file is first converted to a text file, one at a time with a progress dialog, and that text file
 * is then opened. Saving and closing ask the user where needed.
 */
#include "DocumentCommands.h"

#include "DefaultDocuments.h"
#include "DeskDocuments.h"
#include "DocConvert.h"
#include "DocumentConversion.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxDialogs.h"
#include "VxLog.h"
#include "VxMemo.h"
#include "VxMsgBox.h"
#include "VxNumbers.h"
#include "VxShell.h"
#include "VxTextFile.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

const QString OpenFilter
    = u"All Supported(*.txt;*.doc;*.docx;*.pdf;*.eml;*.rtf;*.html;*.htm)|"
      u"*.txt;*.doc;*.docx;*.pdf;*.eml;*.rtf;*.html;*.htm|"
      u"Text Files(*.txt)|*.txt|Word Files(*.doc;*.docx)|*.doc;*.docx|PDF Files(*.pdf)|*.pdf|"
      u"EMail Files(*.eml)|*.eml|RTF Files(*.rtf)|*.rtf|HTML Files(*.html;*.htm)|*.html;*.htm|"
      u"All Files(*.*)|*.*"_s;

// Stored documents opened with the window, before it shows; the rest come in after it.
constexpr qsizetype DocsOpenedAtOnce = 100;
// How long one slice of that goes on before the window answers again: with the window's own
// work between two slices (which does not grow with the number of pages) well within the tenth
// of a second a window may take to answer.
constexpr qint64 LoadSliceMs = 20;

// The steady clock keeps slice lengths unaffected by changes to the wall clock. m_loadClock is set
// to this function.
qint64 SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TDocumentCommands::TDocumentCommands(TDeskDocuments &Docs, TEditorOf Editor, QObject *parent)
    : QObject(parent)
    , m_docs(Docs)
    , m_editor(std::move(Editor))
    , m_loadClock(SteadyMs)
{
    m_loadTimer.setSingleShot(true);
    connect(&m_loadTimer, &QTimer::timeout, this, &TDocumentCommands::LoadSome);
}

TDocumentCommands::~TDocumentCommands() = default;

bool TDocumentCommands::AddDoc(const QString &sFn)
{
    // Opened by the user now, it does not come in again with the stored documents.
    if (IsLoadingDocs())
        m_openedMeanwhile.insert(sFn);
    return OpenDoc(sFn);
}

bool TDocumentCommands::OpenDoc(const QString &sFn)
{
    QString reason;
    // Failure is reported only through reason. A non-empty reason means nothing is added and the
    // user is shown the message.
    const TDocText doc = TDeskDocuments::ReadDocument(sFn, reason);
    if (!reason.isEmpty()) {
        WriteLog(u"AddDoc: "_s + reason);
        MsgErrorFmt(u"Can not open \"%s\"!\r\n\r\n%s"_s, sFn, reason);
        return false;
    }
    m_editor(m_docs.AddDoc(sFn, doc))->SetText(doc.text);
    return true;
}

void TDocumentCommands::LoadDocs()
{
    StopLoading();
    AppConfig->ReadStrings(DocumentsSection.toString(), &m_toLoad);
    // The stored current index is clamped into the list. For example, DocIdx 7 with 5 stored names
    // gives 4. With an empty list m_loadCurrent stays at -1, as StopLoading set it.
    if (!m_toLoad.isEmpty())
        m_loadCurrent = ClampInt(AppConfig->GetInt(u"DocIdx"_s, 0, u"Numbers"_s), 0,
                                 int(m_toLoad.size()) - 1);
    // With 250 stored names, 100 open here and the remaining 150 come in through the LoadSome
    // slices that EndSlice starts.
    while (IsLoadingDocs() && m_loadNext < DocsOpenedAtOnce)
        LoadNextDoc();
    EndSlice();
}

void TDocumentCommands::LoadNextDoc()
{
    // m_loadNext moves on before the open, so a file that fails or is skipped is never tried
    // again.
    const qsizetype k = m_loadNext++;
    const QString &file = m_toLoad.at(k);
    if (m_openedMeanwhile.contains(file) || !OpenDoc(file))
        return;
    // The stored current document, or the first after it that could be opened.
    if (m_loadCurrent >= 0 && k >= m_loadCurrent) {
        // The document just opened is the last tab, hence DocCnt() - 1. With stored current 3 and
        // file 3 failing, file 4 becomes current once it opens.
        m_docs.SetDocIdx(m_docs.DocCnt() - 1);
        m_loadCurrent = -1;
    }
}

void TDocumentCommands::LoadSome()
{
    try {
        // A tab the user picked meanwhile stays picked.
        if (m_docs.DocIdx() != m_loadShown)
            m_loadCurrent = -1;
        // The timer waits while a slice runs: a message box inside it starts no other slice.
        const qint64 start = m_loadClock();
        // At least one document loads in each slice, so a long open still makes progress.
        do
            LoadNextDoc();
        while (IsLoadingDocs() && m_loadClock() - start < LoadSliceMs);
        EndSlice();
    } catch (...) {
        LogCurrentException(this);
    }
}

void TDocumentCommands::EndSlice()
{
    // m_loadShown records the tab that is current after this slice. LoadSome and StoreDocs compare
    // against it to notice a tab the user picked.
    m_loadShown = m_docs.DocIdx();
    if (IsLoadingDocs()) {
        // The zero timer lets queued input and painting run between slices.
        m_loadTimer.start(0);
        return;
    }
    // Past the last one that could be opened, the last tab.
    if (m_loadCurrent >= 0 && m_docs.DocCnt() > 0)
        m_docs.SetDocIdx(m_docs.DocCnt() - 1);
    if (!m_toLoad.isEmpty())
        WriteLog(u"Stored documents in: %1"_s.arg(m_toLoad.size()));
    StopLoading();
}

void TDocumentCommands::StopLoading()
{
    m_loadTimer.stop();
    m_toLoad.clear();
    m_loadNext = 0;
    m_loadCurrent = -1;
    m_openedMeanwhile.clear();
}

void TDocumentCommands::StoreDocs() const
{
    int current = -1;
    QStringList stored = m_docs.StoredDocs(current);
    // Example: with 4 names from StoredDocs, m_loadNext 6 and m_loadCurrent 8, current becomes 4 +
    // 8 - 6 = 6, its place among the names appended below.
    if (IsLoadingDocs()) {
        // The stored current one still to come stays current, unless the user chose another.
        if (m_loadCurrent >= m_loadNext && m_docs.DocIdx() == m_loadShown)
            current = int(stored.size() + m_loadCurrent - m_loadNext);
        // Documents not yet opened follow the open ones in stored order. Those the user opened
        // meanwhile are left out, since they are already among the open ones.
        for (qsizetype k = m_loadNext; k < m_toLoad.size(); ++k)
            if (!m_openedMeanwhile.contains(m_toLoad.at(k)))
                stored.append(m_toLoad.at(k));
    }
    // The current document as it was read (the first one where none is stored) is no change.
    if (current != AppConfig->GetInt(u"DocIdx"_s, 0, u"Numbers"_s))
        AppConfig->SetInt(u"DocIdx"_s, current, u"Numbers"_s);
    AppConfig->WriteStrings(DocumentsSection.toString(), stored);
}

bool TDocumentCommands::DoSave(int i)
{
    // An untitled document has no name to write to, so it goes through Save As. An empty name
    // passed to write means the document's own name.
    return m_docs.IsUntitled(i) ? SaveAs(i) : write(i, QString());
}

bool TDocumentCommands::SaveAs(int i)
{
    QString name;
    return CfmChangeDocFn(i, name) && write(i, name);
}

bool TDocumentCommands::write(int i, const QString &Name)
{
    TSaveChange change;
    change.name = Name;
    const QString shown = Name.isEmpty() ? m_docs.FileName(i) : Name;
    // A link planted under the name is not written through without asking; a name chosen
    // now leads where the user chose.
    change.inItsPlace = Name.isEmpty() && m_docs.LeadsElsewhere(i);
    if (change.inItsPlace
        && !MsgConfirmFmt(u"\"%s\" now leads to another file than the one opened.\r\n\r\n"
                          u"Save the document under its name, in place of what is there now?"_s,
                          shown))
        return false;
    const QString text = m_editor(i)->Text();
    // When the document cannot hold the text, the save goes on as UTF-8 only if the user answers
    // Yes. No ends the save with nothing written.
    if (!m_docs.CanHold(i, text)) {
        change.asUtf8
            = MsgBox(FormatOrRaise(u"Can not save \"%s\" as Latin-1, which cannot hold some "
                                   u"characters of the text.\r\n\r\nSave it as UTF-8 instead?"_s,
                                   FormatArgs(shown)),
                     MB_YESNO | MB_ICONWARNING)
            == IDYES;
        if (!change.asUtf8)
            return false;
    }
    QString error;
    // change carries the new name, the in-place consent and the UTF-8 switch into the single Save
    // call.
    if (!m_docs.Save(i, text, &error, change)) {
        // The reason, when the save gave one, follows on its own line.
        MsgErrorFmt(u"Can not save \"%s\"!%s"_s, shown,
                    error.isEmpty() ? QString() : u"\r\n\r\n"_s + error);
        return false;
    }
    m_editor(i)->SetModified(false);
    return true;
}

bool TDocumentCommands::ChooseSaveName(QString &Name, const QString &DefaultExt,
                                       const QString &Filter, int FilterIndex)
{
    QString error;
    if (!SaveFileDialog(Name, QString(), DefaultExt, Filter, FilterIndex, QString(), &error)) {
        if (!error.isEmpty())
            MsgError(error);
        return false;
    }
    // An existing file is overwritten only after the user confirms. A name not yet used needs no
    // question.
    return !QFileInfo::exists(Name)
        || MsgConfirmFmt(u"\"%s\" already exists. Overwrite it?"_s, Name);
}

bool TDocumentCommands::CfmChangeDocFn(int i, QString &Name)
{
    Name = m_docs.FileName(i);
    if (!ChooseSaveName(Name, u"txt"_s, u"Text Files (*.txt)|*.txt"_s, 1))
        return false;
    // A name held by another open document is refused.
    if (m_docs.NameTaken(i, Name)) {
        MsgError(u"The file is currently opened. Please close the file first."_s);
        return false;
    }
    return true;
}

bool TDocumentCommands::CfmSave(int i, bool bRepeatAnswer)
{
    if (!m_docs.IsMdf(i))
        return true;
    int answer = 0;
    // When Shift is held at the first question, its answer is reused for the rest of that run.
    // CloseDocs resets RepeatAnswer to 0 before each run.
    if (bRepeatAnswer && RepeatAnswer > 0) {
        answer = RepeatAnswer;
    } else {
        const QString note = bRepeatAnswer
            ? u"\r\n\r\nNOTE: Hold down the SHIFT key to repeat this answer."_s
            : QString();
        answer = MsgYesNoCancelFmt(u"Save changes to %s?%s"_s,
                                   QFileInfo(m_docs.FileName(i)).fileName(), note);
        if (bRepeatAnswer && IsShiftDown())
            RepeatAnswer = answer;
    }
    if (answer == IDYES)
        return DoSave(i);
    // Cancel, or any answer other than Yes or No, stops the caller. No lets the caller go on
    // without saving.
    return answer == IDNO;
}

bool TDocumentCommands::CloseDocs(int Skip, bool bDelete)
{
    RepeatAnswer = 0;
    // n counts the modified documents that will be asked about, and the Shift note shows only when
    // there are at least two. For example, 3 modified documents with the skipped one among them
    // give 2, so the note shows.
    int n = m_docs.MdfCnt();
    if (Skip >= 0 && m_docs.IsMdf(Skip))
        --n;
    const bool ask = n > 1;
    if (bDelete) {
        // Closing all documents, or all others, closes those still to come in too; none comes
        // in while the questions are asked.
        m_loadTimer.stop();
        // Closing from the last tab down keeps the indices still to be visited valid as each
        // DelDoc removes one.
        for (int i = m_docs.DocCnt() - 1; i >= 0; --i) {
            if (i == Skip)
                continue;
            if (!CfmSave(i, ask)) {
                // A cancelled question leaves loading as it was and resumes the slices.
                if (IsLoadingDocs())
                    m_loadTimer.start(0);
                return false;
            }
            m_docs.DelDoc(i);
        }
        StopLoading();
        return true;
    }
    for (int i = 0; i < m_docs.DocCnt(); ++i)
        if (i != Skip && !CfmSave(i, ask))
            return false;
    return true;
}

void TDocumentCommands::actFileNewExecute()
{
    m_docs.SetDocIdx(m_docs.AddUntitled());
}

void TDocumentCommands::actFileOpenExecute()
{
    int filterIndex = AppConfig->GetInt(u"OpenFltrIdx"_s, 1, u"Numbers"_s);
    const QString initDir = AppConfig->GetStr(u"OpenInitDir"_s, GetMyDocumentsDir(), u"Strings"_s);
    QStringList files;
    QString error;
    if (!OpenFilesDialog(files, filterIndex, initDir, OpenFilter, u"txt"_s, QString(), &error)) {
        if (!error.isEmpty())
            MsgError(error);
        return;
    }
    AppConfig->SetInt(u"OpenFltrIdx"_s, filterIndex, u"Numbers"_s);
    // The next dialog starts in the folder of the first chosen file.
    AppConfig->SetStr(u"OpenInitDir"_s, QFileInfo(files.first()).absolutePath(), u"Strings"_s);
    OpenFiles(files);
}

void TDocumentCommands::OpenFiles(const QStringList &Files)
{
    // Files queue up. While a conversion runs they wait until conversionFinished continues the
    // queue.
    m_toOpen += Files;
    if (!IsConverting())
        openNext();
}

bool TDocumentCommands::IsConverting() const
{
    return m_conversion && m_conversion->IsRunning();
}

void TDocumentCommands::CancelConversion()
{
    if (!IsConverting())
        return;
    // The cancelled work ends on its own thread within milliseconds; what the user opens next
    // starts at once beside it, and the cancelled one goes once its thread has ended.
    m_conversion->Cancel();
    // The cancelled conversion's result no longer reaches conversionFinished. Only its finished
    // signal is watched, so that the object can be freed.
    disconnect(m_conversion.get(), nullptr, this, nullptr);
    const TDocumentConversion *ending = m_conversion.get();
    connect(ending, &TDocumentConversion::finished, this, [this, ending] {
        // Not inside its own signal.
        QTimer::singleShot(0, this, [this, ending] {
            std::erase_if(m_cancelled, [ending](const auto &c) { return c.get() == ending; });
        });
    });
    // m_cancelled owns the ending conversion until it is freed. m_conversion is left empty, so the
    // next convertible file gets a new object.
    m_cancelled.push_back(std::move(m_conversion));
    m_toOpen.clear();
    m_existing = -1;
    m_progress->reset();
    m_progress->hide();
}

void TDocumentCommands::openNext()
{
    // Plain files open one after another in this loop. The first convertible file starts a
    // conversion and leaves the loop; conversionFinished later puts the resulting text file at the
    // head of the queue and calls back here.
    while (!m_toOpen.isEmpty()) {
        const QString file = m_toOpen.takeFirst();
        if (IsConvertibleFile(file)) {
            QString docDir = GetOptStr(u"edtDocDir"_s, QString());
            if (docDir.isEmpty())
                docDir = QFileInfo(file).absolutePath();
            // The text file goes into the edtDocDir folder, or beside the source when that option
            // is empty, under a unique name built from the source name with the txt extension.
            m_converted = GetUniqueFileName(docDir, ExtractFileNameOnly(file), u"txt"_s);
            if (!m_conversion) {
                // The conversion object is created once and reused for later files, with a single
                // connection to conversionFinished.
                m_conversion = std::make_unique<TDocumentConversion>();
                connect(m_conversion.get(), &TDocumentConversion::finished, this,
                        &TDocumentCommands::conversionFinished);
            }
            (void)m_conversion->Start(file, m_converted);
            showProgress(file);
            return;
        }
        const int i = m_docs.DocIndexOf(file);
        // A file that is already open is not added again. The last such file becomes the tab shown
        // at the end, ahead of any newly added one.
        if (i >= 0)
            m_existing = i;
        else
            AddDoc(file);
    }
    if (m_docs.DocCnt() > 0)
        m_docs.SetDocIdx(m_existing >= 0 ? m_existing : m_docs.DocCnt() - 1);
    m_existing = -1;
}

void TDocumentCommands::showProgress(const QString &SourceFile)
{
    if (!m_progress) {
        m_progress = std::make_unique<QProgressDialog>(QApplication::activeWindow());
        m_progress->setWindowTitle(AppTitle());
        m_progress->setRange(0, 0); // a converter tells nothing of how far it got
        // The dialog appears only for a conversion that runs longer than half a second.
        m_progress->setMinimumDuration(500);
        // With auto reset and auto close off, the dialog is reset and hidden only by the explicit
        // calls in conversionFinished and CancelConversion.
        m_progress->setAutoReset(false);
        m_progress->setAutoClose(false);
        connect(m_progress.get(), &QProgressDialog::canceled, this,
                &TDocumentCommands::CancelConversion);
    }
    m_progress->setLabelText(tr("Converting %1 to text...").arg(QFileInfo(SourceFile).fileName()));
    m_progress->reset();
    m_progress->setValue(0);
}

void TDocumentCommands::conversionFinished(const TConvertResult &Result)
{
    try {
        m_progress->reset();
        m_progress->hide();
        // A failed conversion shows its error and drops the rest of the queue.
        if (!Result.ok()) {
            m_toOpen.clear();
            m_existing = -1;
            MsgError(Result.error);
            return;
        }
        // The converted text file opens next, ahead of any files queued after its source.
        m_toOpen.prepend(m_converted);
        openNext();
    } catch (...) {
        LogCurrentException(this);
    }
}

void TDocumentCommands::actFileSaveExecute()
{
    if (m_docs.DocIdx() >= 0)
        DoSave(m_docs.DocIdx());
}

void TDocumentCommands::actFileSaveAsExecute()
{
    if (m_docs.DocIdx() >= 0)
        SaveAs(m_docs.DocIdx());
}

void TDocumentCommands::actFileSaveAllExecute()
{
    for (int i = 0; i < m_docs.DocCnt(); ++i)
        if (m_docs.IsMdf(i))
            DoSave(i);
}

void TDocumentCommands::actFileCloseExecute()
{
    if (const int i = m_docs.DocIdx(); i >= 0 && CfmSave(i, false))
        m_docs.DelDoc(i);
}

void TDocumentCommands::actFileCloseAllExecute()
{
    (void)CloseDocs(-1, true);
}

void TDocumentCommands::actFileCloseOthersExecute()
{
    (void)CloseDocs(m_docs.DocIdx(), true);
}

void TDocumentCommands::DropFiles(const QStringList &Files)
{
    bool added = false;
    for (const QString &file : Files) {
        // Only .txt files that are not yet open are taken. Other files are skipped, not converted.
        if (QFileInfo(file).suffix().toLower() != u"txt"_s || m_docs.DocIndexOf(file) >= 0)
            continue;
        if (AddDoc(file))
            added = true;
    }
    // The last tab is selected only when at least one dropped file opened.
    if (added)
        m_docs.SetDocIdx(m_docs.DocCnt() - 1);
}

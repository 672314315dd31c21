#include "DefaultDocuments.h"
#include "DeskDocuments.h"
#include "DocConvert.h"
#include "FormMain.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxDialogs.h"
#include "VxFormLayout.h"
#include "VxImageList.h"
#include "VxLog.h"
#include "VxMemo.h"
#include "VxMsgBox.h"
#include "VxPageControl.h"
#include "VxShell.h"
#include "VxTextFile.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString OpenFilter
    = u"All Supported(*.txt;*.doc;*.docx;*.pdf;*.eml;*.rtf;*.html;*.htm)|"
      u"*.txt;*.doc;*.docx;*.pdf;*.eml;*.rtf;*.html;*.htm|"
      u"Text Files(*.txt)|*.txt|Word Files(*.doc;*.docx)|*.doc;*.docx|PDF Files(*.pdf)|*.pdf|"
      u"EMail Files(*.eml)|*.eml|RTF Files(*.rtf)|*.rtf|HTML Files(*.html;*.htm)|*.html;*.htm|"
      u"All Files(*.*)|*.*"_s;

} // namespace

int TfrmMain::DocCnt() const
{
    return m_docs->DocCnt();
}

int TfrmMain::DocIdx() const
{
    return m_docs->DocIdx();
}

TMemo *TfrmMain::GetEditor(int i) const
{
    QWidget *page = pcMain->widget(i);
    return page ? page->findChild<TMemo *>() : nullptr;
}

TMemo *TfrmMain::CurEditor() const
{
    return GetEditor(DocIdx());
}

int TfrmMain::TabImage(int i) const
{
    return (m_session && m_session->IsReadDoc(i) ? 2 : 0) + (m_docs->IsMdf(i) ? 1 : 0);
}

void TfrmMain::UpdTabImage(int i)
{
    if (i >= 0 && i < pcMain->count())
        pcMain->setTabIcon(i, imgsMisc->Icon(TabImage(i)));
}

TColor TfrmMain::EditorColor() const
{
    return AppConfig->GetInt(u"pnlEdtSmpl.Color"_s, 0xFFFFFF, u"frmOptions"_s);
}

void TfrmMain::SetEditorColor(TMemo *Editor, TColor Color)
{
    QPalette palette = Editor->palette();
    palette.setColor(QPalette::Base, ColorToQColor(Color, palette));
    Editor->setPalette(palette);
}

void TfrmMain::SetEditorFont(TMemo *Editor)
{
    QFont font = Editor->font();
    TColor fontColor = WidgetFontColor(*Editor);
    LoadFont(*AppConfig, u"pnlEdtSmpl.Font"_s, font, fontColor, u"frmOptions"_s);
    Editor->setFont(font);
    SetWidgetFontColor(*Editor, fontColor);
}

void TfrmMain::DocAdded(int i)
{
    auto *page = new QWidget(pcMain);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *editor = new TMemo(page);
    layout->addWidget(editor);
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, pmMmo,
            [this, editor](QPoint Pos) { pmMmo->popup(editor->mapToGlobal(Pos)); });
    SetEditorColor(editor, EditorColor());
    SetEditorFont(editor);
    editor->SetWordWrapEx(actEditWordWrap->isChecked());
    // Only the user's changes mark the document: a loaded text leaves the editor unmodified.
    connect(editor, &TMemo::textChanged, this, [this, editor] { EditorChange(editor); });
    pcMain->insertTab(i, page, ExtractFileNameOnly(m_docs->FileName(i)));
    pcMain->setVisible(true);
    UpdTabImage(i);
}

void TfrmMain::DocRemoved(int i)
{
    // The editor may be on the call stack (a command from its own menu): it goes once idle.
    QWidget *page = pcMain->widget(i);
    pcMain->removeTab(i);
    page->deleteLater();
}

bool TfrmMain::AddDoc(const QString &sFn)
{
    QString reason;
    const TDocText doc = TDeskDocuments::ReadDocument(sFn, reason);
    if (!reason.isEmpty()) {
        WriteLog(u"AddDoc: "_s + reason);
        MsgErrorFmt(u"Can not open \"%s\"!\r\n\r\n%s"_s, sFn, reason);
        return false;
    }
    GetEditor(m_docs->AddDoc(sFn, doc))->SetText(doc.text);
    return true;
}

void TfrmMain::LoadDocs()
{
    QStringList docs;
    AppConfig->ReadStrings(DocumentsSection.toString(), &docs);
    for (const QString &doc : std::as_const(docs))
        AddDoc(doc);
}

void TfrmMain::DelDoc(int i)
{
    m_docs->DelDoc(i);
}

bool TfrmMain::DoSave(int i)
{
    if (m_docs->IsUntitled(i) && !CfmChangeDocFn(i))
        return false;
    if (!m_docs->Save(i, GetEditor(i)->Text())) {
        MsgErrorFmt(u"Can not save \"%s\"!"_s, m_docs->FileName(i));
        return false;
    }
    GetEditor(i)->SetModified(false);
    return true;
}

bool TfrmMain::ChooseSaveName(QString &Name, const QString &DefaultExt, const QString &Filter,
                              int FilterIndex)
{
    QString error;
    if (!SaveFileDialog(Name, QString(), DefaultExt, Filter, FilterIndex, QString(), &error)) {
        if (!error.isEmpty())
            MsgError(error);
        return false;
    }
    return !QFileInfo::exists(Name)
        || MsgConfirmFmt(u"\"%s\" already exists. Overwrite it?"_s, Name);
}

bool TfrmMain::CfmChangeDocFn(int i)
{
    QString name = m_docs->FileName(i);
    if (!ChooseSaveName(name, u"txt"_s, u"Text Files (*.txt)|*.txt"_s, 1))
        return false;
    if (!m_docs->Rename(i, name)) {
        MsgError(u"The file is currently opened. Please close the file first."_s);
        return false;
    }
    return true;
}

bool TfrmMain::CfmSave(int i, bool bRepeatAnswer)
{
    if (!m_docs->IsMdf(i))
        return true;
    int answer = 0;
    if (bRepeatAnswer && RepeatAnswer > 0) {
        answer = RepeatAnswer;
    } else {
        const QString note = bRepeatAnswer
            ? u"\r\n\r\nNOTE: Hold down the SHIFT key to repeat this answer."_s
            : QString();
        answer = MsgYesNoCancelFmt(u"Save changes to %s?%s"_s,
                                   QFileInfo(m_docs->FileName(i)).fileName(), note);
        if (bRepeatAnswer && IsShiftDown())
            RepeatAnswer = answer;
    }
    if (answer == IDYES)
        return DoSave(i);
    return answer == IDNO;
}

bool TfrmMain::CloseDocs(int Skip, bool bDelete)
{
    RepeatAnswer = 0;
    int n = m_docs->MdfCnt();
    if (Skip >= 0 && m_docs->IsMdf(Skip))
        --n;
    const bool ask = n > 1;
    if (bDelete) {
        for (int i = DocCnt() - 1; i >= 0; --i) {
            if (i == Skip)
                continue;
            if (!CfmSave(i, ask))
                return false;
            DelDoc(i);
        }
        return true;
    }
    for (int i = 0; i < DocCnt(); ++i)
        if (i != Skip && !CfmSave(i, ask))
            return false;
    return true;
}

void TfrmMain::UpdCaptions()
{
    if (DocCnt() > 0 && DocIdx() >= 0)
        setWindowTitle(u"%1 - [%2]"_s.arg(AppTitle(), m_docs->FileName(DocIdx())));
    else
        setWindowTitle(AppTitle());
    StatusPlayback();
}

void TfrmMain::EditorChange(TMemo *Sender)
{
    const int i = pcMain->indexOf(Sender->parentWidget());
    // Undoing back to the saved text leaves the document unmodified again.
    m_docs->SetMdf(i, Sender->Modified());
}

void TfrmMain::pcMainChange()
{
    UpdCaptions();
}

void TfrmMain::pcMainOnTabDrop(int nCurTabIdx, int nNewTabIdx)
{
    m_docs->MoveDoc(nCurTabIdx, nNewTabIdx);
}

void TfrmMain::pcMainOnTabMClick(int nIdx)
{
    if (nIdx < 0 || nIdx >= DocCnt())
        return;
    // The document being read stays open, as the Close command is refused then too.
    if (m_session->IsReadDoc(nIdx))
        return;
    if (CfmSave(nIdx, false))
        DelDoc(nIdx);
}

void TfrmMain::actFileNewExecute()
{
    m_docs->SetDocIdx(m_docs->AddUntitled());
}

void TfrmMain::actFileOpenExecute()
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
    AppConfig->SetStr(u"OpenInitDir"_s, QFileInfo(files.first()).absolutePath(), u"Strings"_s);
    OpenFiles(files);
}

void TfrmMain::OpenFiles(const QStringList &Files)
{
    int existing = -1;
    for (const QString &file : Files) {
        QString name = file;
        if (IsConvertibleFile(file)) {
            QString docDir = GetOptStr(u"edtDocDir"_s, QString());
            if (docDir.isEmpty())
                docDir = QFileInfo(file).absolutePath();
            name = GetUniqueFileName(docDir, ExtractFileNameOnly(file), u"txt"_s);
            const TConvertResult result = ConvertDocument(file, name);
            if (!result.ok()) {
                MsgError(result.error);
                return;
            }
        }
        const int i = m_docs->DocIndexOf(name);
        if (i >= 0)
            existing = i;
        else
            AddDoc(name);
    }
    if (DocCnt() > 0)
        m_docs->SetDocIdx(existing >= 0 ? existing : DocCnt() - 1);
}

void TfrmMain::actFileSaveExecute()
{
    if (DocIdx() >= 0)
        DoSave(DocIdx());
}

void TfrmMain::actFileSaveAsExecute()
{
    if (DocIdx() >= 0 && CfmChangeDocFn(DocIdx()))
        DoSave(DocIdx());
}

void TfrmMain::actFileSaveAllExecute()
{
    for (int i = 0; i < DocCnt(); ++i)
        if (m_docs->IsMdf(i))
            DoSave(i);
}

void TfrmMain::actFileCloseExecute()
{
    if (const int i = DocIdx(); i >= 0 && CfmSave(i, false))
        DelDoc(i);
}

void TfrmMain::actFileCloseAllExecute()
{
    (void)CloseDocs(-1, true);
}

void TfrmMain::actFileCloseOthersExecute()
{
    (void)CloseDocs(DocIdx(), true);
}

void TfrmMain::actFileOpenDocsExecute()
{
    ShellOpen(GetOptStr(u"edtDocDir"_s, QString()), u"Open"_s, SW_SHOWMAXIMIZED);
}

void TfrmMain::actFileOpenOutputExecute()
{
    ShellOpen(GetOptStr(u"edtOutDir"_s, OutputDir), u"Open"_s, SW_SHOWMAXIMIZED);
}

void TfrmMain::actEditWordWrapExecute()
{
    for (int i = 0; i < DocCnt(); ++i)
        if (TMemo *editor = GetEditor(i))
            editor->SetWordWrapEx(actEditWordWrap->isChecked());
}

void TfrmMain::DropFiles(const QStringList &Files)
{
    bool added = false;
    for (const QString &file : Files) {
        if (QFileInfo(file).suffix().toLower() != u"txt"_s || m_docs->DocIndexOf(file) >= 0)
            continue;
        if (AddDoc(file))
            added = true;
    }
    if (added)
        m_docs->SetDocIdx(DocCnt() - 1);
}

void TfrmMain::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent *event)
{
    QStringList files;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    event->acceptProposedAction();
    DropFiles(files);
}

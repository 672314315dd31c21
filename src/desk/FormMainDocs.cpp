#include "DefaultDocuments.h"
#include "DocConvert.h"
#include "DocText.h"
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

const char *const EncodingProperty = "DocEncoding";
const char *const ImageProperty = "ImageIndex";

const QString OpenFilter
    = u"All Supported(*.txt;*.doc;*.docx;*.pdf;*.eml;*.rtf;*.html;*.htm)|"
      u"*.txt;*.doc;*.docx;*.pdf;*.eml;*.rtf;*.html;*.htm|"
      u"Text Files(*.txt)|*.txt|Word Files(*.doc;*.docx)|*.doc;*.docx|PDF Files(*.pdf)|*.pdf|"
      u"EMail Files(*.eml)|*.eml|RTF Files(*.rtf)|*.rtf|HTML Files(*.html;*.htm)|*.html;*.htm|"
      u"All Files(*.*)|*.*"_s;

} // namespace

int TfrmMain::DocIdx() const
{
    return pcMain->currentIndex();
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

bool TfrmMain::IsUntitled(int i) const
{
    return !mssDocs.at(i).contains(u'/');
}

bool TfrmMain::IsMdf(int i) const
{
    const TMemo *editor = GetEditor(i);
    return editor && editor->Modified();
}

bool TfrmMain::IsReadDoc(int i) const
{
    return i == mnSpkIdx && IsDocRead(mReadType);
}

void TfrmMain::SetMdf(int i, bool bModified)
{
    if (TMemo *editor = GetEditor(i))
        editor->SetModified(bModified);
}

int TfrmMain::MdfCnt() const
{
    int n = 0;
    for (int i = 0; i < DocCnt(); ++i)
        if (IsMdf(i))
            ++n;
    return n;
}

bool TfrmMain::HasMdf() const
{
    for (int i = 0; i < DocCnt(); ++i)
        if (IsMdf(i))
            return true;
    return false;
}

int TfrmMain::DocIndexOf(const QString &FileName) const
{
    for (int i = 0; i < DocCnt(); ++i)
        if (mssDocs.at(i).compare(FileName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TfrmMain::SetTabImage(int i, int nImage)
{
    if (QWidget *page = pcMain->widget(i)) {
        page->setProperty(ImageProperty, nImage);
        pcMain->setTabIcon(i, imgsMisc->Icon(nImage));
    }
}

int TfrmMain::TabImage(int i) const
{
    const QWidget *page = pcMain->widget(i);
    return page ? page->property(ImageProperty).toInt() : -1;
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

bool TfrmMain::AddDoc(const QString &sFn)
{
    TDocText doc;
    if (QFileInfo::exists(sFn)) {
        // Special files (a pipe would block the start for ever) and files far too large to
        // be documents are refused before they are opened.
        QString reason = CheckDocumentSize(sFn);
        if (reason.isEmpty()) {
            doc = LoadDocText(sFn);
            if (!doc.ok)
                reason = u"Can not read %1"_s.arg(sFn);
        }
        if (!reason.isEmpty()) {
            WriteLog(u"AddDoc: "_s + reason);
            MsgErrorFmt(u"Can not open \"%s\"!\r\n\r\n%s"_s, sFn, reason);
            return false;
        }
    }
    mssDocs.append(sFn);
    if (DocCnt() == 1)
        pcMain->setVisible(true);

    auto *page = new QWidget(pcMain);
    page->setProperty(EncodingProperty, static_cast<int>(doc.encoding));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *editor = new TMemo(page);
    layout->addWidget(editor);
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, pmMmo,
            [this, editor](QPoint Pos) { pmMmo->popup(editor->mapToGlobal(Pos)); });
    SetEditorColor(editor, EditorColor());
    SetEditorFont(editor);
    editor->SetText(doc.text);

    pcMain->addTab(page, ExtractFileNameOnly(sFn));
    SetTabImage(DocCnt() - 1, 0);

    editor->SetWordWrapEx(actEditWordWrap->isChecked());
    // Connected after loading: only the user's changes mark the tab.
    connect(editor, &TMemo::textChanged, this, [this, editor] { EditorChange(editor); });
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
    if (i < 0 || i >= DocCnt())
        return;
    mssDocs.removeAt(i);
    // The document being read keeps its index when a tab before it goes.
    if (mnSpkIdx > i)
        --mnSpkIdx;
    else if (mnSpkIdx == i)
        mnSpkIdx = -1;
    // The editor may be on the call stack (a command from its own menu): it goes once idle.
    QWidget *page = pcMain->widget(i);
    pcMain->removeTab(i);
    page->deleteLater();
}

bool TfrmMain::DoSave(int i)
{
    if (IsUntitled(i) && !CfmChangeDocFn(i))
        return false;
    const TMemo *editor = GetEditor(i);
    const auto encoding
        = static_cast<TDocEncoding>(pcMain->widget(i)->property(EncodingProperty).toInt());
    if (!SaveDocText(editor->Text(), mssDocs.at(i), encoding)) {
        MsgErrorFmt(u"Can not save \"%s\"!"_s, mssDocs.at(i));
        return false;
    }
    SetTabImage(i, IsReadDoc(i) ? 2 : 0);
    SetMdf(i, false);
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
    QString name = mssDocs.at(i);
    if (!ChooseSaveName(name, u"txt"_s, u"Text Files (*.txt)|*.txt"_s, 1))
        return false;
    if (name.compare(mssDocs.at(i), Qt::CaseInsensitive) != 0 && DocIndexOf(name) >= 0) {
        MsgError(u"The file is currently opened. Please close the file first."_s);
        return false;
    }
    mssDocs[i] = name;
    pcMain->setTabText(i, ExtractFileNameOnly(name));
    UpdCaptions();
    return true;
}

bool TfrmMain::CfmSave(int i, bool bRepeatAnswer)
{
    if (!IsMdf(i))
        return true;
    int answer = 0;
    if (bRepeatAnswer && RepeatAnswer > 0) {
        answer = RepeatAnswer;
    } else {
        const QString note = bRepeatAnswer
            ? u"\r\n\r\nNOTE: Hold down the SHIFT key to repeat this answer."_s
            : QString();
        answer = MsgYesNoCancelFmt(u"Save changes to %s?%s"_s, QFileInfo(mssDocs.at(i)).fileName(),
                                   note);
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
    int n = MdfCnt();
    if (Skip >= 0 && IsMdf(Skip))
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
        setWindowTitle(u"%1 - [%2]"_s.arg(AppTitle(), mssDocs.at(DocIdx())));
    else
        setWindowTitle(AppTitle());
    StatusPlayback();
}

void TfrmMain::EditorChange(TMemo *Sender)
{
    const int i = pcMain->indexOf(Sender->parentWidget());
    if (i < 0)
        return;
    // Undoing back to the saved text leaves the document unmodified again.
    SetTabImage(i, (IsReadDoc(i) ? 2 : 0) + (IsMdf(i) ? 1 : 0));
}

void TfrmMain::pcMainChange()
{
    UpdCaptions();
}

void TfrmMain::pcMainOnTabDrop(int nCurTabIdx, int nNewTabIdx)
{
    if (nCurTabIdx < 0 || nCurTabIdx >= DocCnt() || nNewTabIdx < 0 || nNewTabIdx >= DocCnt())
        return;
    mssDocs.move(nCurTabIdx, nNewTabIdx);
    if (mnSpkIdx == nCurTabIdx)
        mnSpkIdx = nNewTabIdx;
    else if (nCurTabIdx < mnSpkIdx && mnSpkIdx <= nNewTabIdx)
        --mnSpkIdx;
    else if (nNewTabIdx <= mnSpkIdx && mnSpkIdx < nCurTabIdx)
        ++mnSpkIdx;
}

void TfrmMain::pcMainOnTabLButtonDblClk(int nTabIdx)
{
    Q_UNUSED(nTabIdx)
}

void TfrmMain::pcMainOnTabMClick(int nIdx)
{
    if (nIdx < 0 || nIdx >= DocCnt())
        return;
    // The document being read stays open, as the Close command is refused then too.
    if (IsReadDoc(nIdx))
        return;
    const int active = DocIdx();
    if (CfmSave(nIdx, false)) {
        DelDoc(nIdx);
        if (nIdx == active)
            pcMainChange();
    }
}

void TfrmMain::actFileNewExecute()
{
    AddDoc(u"Untitled%1"_s.arg(mnUntitledIdx));
    ++mnUntitledIdx;
    pcMain->setCurrentIndex(DocCnt() - 1);
    pcMainChange();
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
        const int i = DocIndexOf(name);
        if (i >= 0)
            existing = i;
        else
            AddDoc(name);
    }
    if (DocCnt() == 0)
        return;
    pcMain->setCurrentIndex(existing >= 0 ? existing : DocCnt() - 1);
    pcMainChange();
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
        if (IsMdf(i))
            DoSave(i);
}

void TfrmMain::actFileCloseExecute()
{
    const int i = DocIdx();
    if (i >= 0 && CfmSave(i, false)) {
        DelDoc(i);
        pcMainChange();
    }
}

void TfrmMain::actFileCloseAllExecute()
{
    (void)CloseDocs(-1, true);
    pcMainChange();
}

void TfrmMain::actFileCloseOthersExecute()
{
    (void)CloseDocs(DocIdx(), true);
    pcMainChange();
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
        if (QFileInfo(file).suffix().toLower() != u"txt"_s || DocIndexOf(file) >= 0)
            continue;
        if (AddDoc(file))
            added = true;
    }
    if (added) {
        pcMain->setCurrentIndex(DocCnt() - 1);
        pcMainChange();
    }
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

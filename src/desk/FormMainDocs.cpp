/*
 * Keeps one tab page in pcMain for each document in m_docs, at the same index, each page holding a
 * TMemo editor. DocAdded, DocRemoved and DocRenamed change the tabs when the document list
 * changes. Edits flow the other way: an editor's modified flag is copied into m_docs, and a tab
 * dragged to a new place moves its document too. UpdCaptions follows the current document into the
 * window title, the mini window's caption and the tray hint. Local files dropped on the window go
 * to m_files.
 */
#include "DeskDocuments.h"
#include "DocumentCommands.h"
#include "FormMain.h"
#include "FormMini.h"
#include "TypingEcho.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxFormLayout.h"
#include "VxHotkeyText.h"
#include "VxImageList.h"
#include "VxMemo.h"
#include "VxPageControl.h"
#include "VxShell.h"
#include "VxTextFile.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The editor is found as a child of tab page i, so this depends only on the tab's position. An
// index with no page, such as -1 when no document is current, gives null.
TMemo *TfrmMain::GetEditor(int i) const
{
    QWidget *page = pcMain->widget(i);
    return page ? page->findChild<TMemo *>() : nullptr;
}

TMemo *TfrmMain::CurEditor() const
{
    return GetEditor(m_docs->DocIdx());
}

// The icon index adds 2 when document i is being read and 1 when it is modified, so 0 to 3 cover
// all four cases. For example, a modified document being read gets 3.
int TfrmMain::TabImage(int i) const
{
    return (m_session && m_session->IsReadDoc(i) ? 2 : 0) + (m_docs->IsMdf(i) ? 1 : 0);
}

void TfrmMain::UpdTabImage(int i)
{
    if (i >= 0 && i < pcMain->count())
        pcMain->setTabIcon(i, imgsMisc->Icon(TabImage(i)));
}

// The sample panel's colour from the options section, with white as the default.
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
    // A new editor takes the current colour, font and word-wrap setting, so it matches the editors
    // already open.
    SetEditorColor(editor, EditorColor());
    SetEditorFont(editor);
    editor->SetWordWrapEx(actEditWordWrap->isChecked());
    // Only the user's changes mark the document: a loaded text leaves the editor unmodified.
    // Followed only when that changes: finding the tab of an editor searches them all.
    connect(editor, &TMemo::modificationChanged, this, [this, editor] { EditorChange(editor); });
    connect(editor, &TMemo::keyTyped, m_echo.get(),
            [this, editor](const QString &Key) { m_echo->EditorKeyPress(editor, Key); });
    // A name is shown as it stands: an "&" in it marks no access key.
    pcMain->insertTab(i, page, QuoteAmpersands(DocCaption(i)));
    // Shows the tab control as soon as any document exists.
    pcMain->setVisible(true);
    UpdTabImage(i);
}

void TfrmMain::DocRemoved(int i)
{
    // The editor may be on the call stack (a command from its own menu): it goes once idle.
    QWidget *page = pcMain->widget(i);
    pcMain->removeTab(i);
    // removeTab only takes the page out of the tab bar, so this call is what frees the page and
    // its editor.
    page->deleteLater();
}

void TfrmMain::DocRenamed(int i)
{
    pcMain->setTabText(i, QuoteAmpersands(DocCaption(i)));
    UpdCaptions();
}

QString TfrmMain::DocCaption(int i) const
{
    return ExtractFileNameOnly(m_docs->FileName(i));
}

void TfrmMain::UpdCaptions()
{
    // With a current document, the title reads "<app title> - [<full path>]". With none, only the
    // application title is shown.
    if (m_docs->DocCnt() > 0 && m_docs->DocIdx() >= 0)
        setWindowTitle(u"%1 - [%2]"_s.arg(AppTitle(), m_docs->FileName(m_docs->DocIdx())));
    else
        setWindowTitle(AppTitle());
    const int i = m_docs->DocIdx();
    // With no current document, the mini window's caption is empty. StatusPlayback then brings the
    // tray hint up to date.
    SetMiniCaption(i >= 0 ? DocCaption(i) : QString());
    StatusPlayback();
}

void TfrmMain::EditorChange(TMemo *Sender)
{
    // The editor's parent is its tab page, so the page's index is the document's index.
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
    // Moves the document in the list so that document order keeps matching tab order.
    m_docs->MoveDoc(nCurTabIdx, nNewTabIdx);
}

void TfrmMain::pcMainOnTabMClick(int nIdx)
{
    if (nIdx < 0 || nIdx >= m_docs->DocCnt())
        return;
    // The document being read stays open, as the Close command is refused then too.
    if (m_session->IsReadDoc(nIdx))
        return;
    // A middle click closes the tab, but the document is deleted only when CfmSave returns true.
    if (m_files->CfmSave(nIdx, false))
        m_docs->DelDoc(nIdx);
}

void TfrmMain::actFileOpenDocsExecute()
{
    ShellOpen(GetOptStr(u"edtDocDir"_s, QString()), u"Open"_s, SW_SHOWMAXIMIZED);
}

void TfrmMain::actFileOpenOutputExecute()
{
    // Opens the output folder from the options, with OutputDir as the fallback. The documents
    // command above has no fallback.
    ShellOpen(GetOptStr(u"edtOutDir"_s, OutputDir), u"Open"_s, SW_SHOWMAXIMIZED);
}

void TfrmMain::actEditWordWrapExecute()
{
    // Applies the action's new checked state to every open editor.
    for (int i = 0; i < m_docs->DocCnt(); ++i)
        if (TMemo *editor = GetEditor(i))
            editor->SetWordWrapEx(actEditWordWrap->isChecked());
}

void TfrmMain::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent *event)
{
    QStringList files;
    // Only local files are collected. Other URLs are dropped without notice.
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    // The drop is accepted even when no local file was in it, and DropFiles then gets an empty
    // list.
    event->acceptProposedAction();
    m_files->DropFiles(files);
}

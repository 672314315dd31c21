#include "ClipboardWatcher.h"

#include "DeskDocuments.h"
#include "DocumentCommands.h"
#include "FormPrompt.h"
#include "ReadingSession.h"
#include "VxClipText.h"
#include "VxConfig.h"
#include "VxLog.h"
#include "VxMemo.h"

#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>

#include <utility>

using namespace Qt::StringLiterals;

TClipboardWatcher::TClipboardWatcher(TDeskDocuments &Docs, TDocumentCommands &Files,
                                     TReadingSession &Session, TClipboardText &Clipboard,
                                     TEditorOf EditorOf, QObject *parent)
    : QObject(parent)
    , m_docs(Docs)
    , m_files(Files)
    , m_session(Session)
    , m_clipboard(Clipboard)
    , m_editorOf(std::move(EditorOf))
{ }

TClipboardWatcher::~TClipboardWatcher() = default;

void TClipboardWatcher::ClipboardChange()
{
    if (!GetOptChk(u"chkWatchClipboard"_s, false))
        return;
    if (GetOptChk(u"chkIgnoreSelfClipboard"_s, true) && IsOwnCopy())
        return;
    m_clipboard.ReadText(this, [this](const QString &Text) { TextRead(Text); });
}

void TClipboardWatcher::TextRead(const QString &Text)
{
    // Watching may have been switched off while the owner answered.
    if (!GetOptChk(u"chkWatchClipboard"_s, false))
        return;
    if (m_filter.Accept(Text, TClipboardFilterOptions::FromConfig()) != TClipVerdict::Passed)
        return;
    m_pending = Text;
    // The prompt and Read Now's wait run the event loop: a change arriving then is left for
    // the loop below, so handlers never nest.
    if (m_handling)
        return;
    m_handling = true;
    const auto done = qScopeGuard([this] { m_handling = false; });
    while (m_pending) {
        const QString next = *std::exchange(m_pending, std::nullopt);
        CarryOut(ChooseAction(), next);
        // Watching switched off in the prompt ends it at once, for a copy waiting too.
        if (!GetOptChk(u"chkWatchClipboard"_s, false))
            m_pending.reset();
    }
}

bool TClipboardWatcher::IsOwnCopy() const
{
    if (m_docs.DocCnt() == 0)
        return false;
    const TMemo *editor = m_editorOf(m_docs.DocIdx());
    return editor && editor->OwnsClipboard();
}

int TClipboardWatcher::ChooseAction()
{
    if (!GetOptChk(u"chkPrompt"_s, false))
        return GetOptIdx(u"cboDefAction"_s, TfrmPrompt::paRead);
    TfrmPrompt prompt(m_session.IsReadDoc(m_docs.DocIdx()));
    connect(&prompt, &TfrmPrompt::watchClipboardClicked, this, &TClipboardWatcher::optionsChanged);
    // An action was chosen only when the prompt closed with one: a prompt whose loop ended
    // otherwise (the program quitting) gives nothing.
    return prompt.exec() == QDialog::Accepted ? prompt.userClick() : int(TfrmPrompt::paCancel);
}

void TClipboardWatcher::CarryOut(int Action, const QString &Text)
{
    try {
        switch (Action) {
        case TfrmPrompt::paRead:
            ReadNow(Text);
            break;
        case TfrmPrompt::paNew:
            NewDocument(Text);
            break;
        case TfrmPrompt::paAppend:
            Append(Text);
            break;
        default:
            break;
        }
    } catch (...) {
        LogCurrentException(this);
    }
}

void TClipboardWatcher::ReadNow(const QString &Text)
{
    if (m_session.ReadType() != rtNone) {
        m_session.Stop();
        if (!WaitForIdle()) {
            WriteLogFmt(u"Clipboard: the reading did not end within %d ms; the copied text is "
                        u"not read"_s,
                        ReadNowWaitMs);
            return;
        }
        // A later copy came meanwhile: it is read instead.
        if (m_pending)
            return;
    }
    // The text that passed the filters, not what the clipboard holds by now.
    m_session.TextToX(Text, rtClipboard, 0, false);
}

bool TClipboardWatcher::WaitForIdle()
{
    const auto idle = [this] { return m_session.ReadType() == rtNone; };
    if (idle())
        return true;
    QEventLoop loop;
    const auto check = [&loop, &idle] {
        if (idle())
            loop.quit();
    };
    connect(&m_session, &TReadingSession::readEnded, &loop, check);
    connect(&m_session, &TReadingSession::playbackChanged, &loop, check);
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(ReadNowWaitMs);
    loop.exec();
    return idle();
}

void TClipboardWatcher::NewDocument(const QString &Text)
{
    m_files.actFileNewExecute();
    const int i = m_docs.DocIdx();
    TMemo *editor = m_editorOf(i);
    if (!editor)
        return;
    editor->SetText(Text);
    editor->SetModified(true);
    m_docs.SetMdf(i, true);
}

void TClipboardWatcher::Append(const QString &Text)
{
    if (m_docs.DocCnt() == 0)
        return;
    const int i = m_docs.DocIdx();
    TMemo *editor = m_editorOf(i);
    if (!editor)
        return;
    const int end = editor->textLength();
    const bool newLine = end > 0 && editor->textMid(end - 1, 1) != u"\n"_s;
    editor->insertAt(end, newLine ? u"\n"_s + Text : Text);
    editor->SetModified(true);
    m_docs.SetMdf(i, true);
}

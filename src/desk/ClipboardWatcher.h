#pragma once

#include "ClipboardFilter.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class TClipboardText;
class TDeskDocuments;
class TDocumentCommands;
class TMemo;
class TReadingSession;

// Acts on the clipboard's changes while watching is on: a text another program copied that
// passes the filters is read aloud, opened as a new document or appended to the current one,
// as the options choose or the clipboard prompt answers. A copy from the current editor is
// left alone.
class TClipboardWatcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TClipboardWatcher)

public:
    // The editor of document i, or null.
    using TEditorOf = std::function<TMemo *(int)>;

    // How long Read Now waits for the running reading to end before it gives up.
    static constexpr int ReadNowWaitMs = 5000;

    TClipboardWatcher(TDeskDocuments &Docs, TDocumentCommands &Files, TReadingSession &Session,
                      TClipboardText &Clipboard, TEditorOf EditorOf, QObject *parent = nullptr);
    ~TClipboardWatcher() override;

    // One change of the clipboard: its text is asked for without waiting on its owner, and
    // handled when it comes. A change whose text comes while an earlier one waits for the
    // prompt's answer or for a reading to end is taken up after it; one that comes during
    // Read Now's wait replaces the text that waited.
    void ClipboardChange();

    [[nodiscard]] const TClipboardFilter &Filter() const { return m_filter; }

Q_SIGNALS:
    // The prompt stored a new watching state: the options are to be applied now.
    void optionsChanged();

private:
    void TextRead(const QString &Text);
    [[nodiscard]] bool IsOwnCopy() const;
    [[nodiscard]] int ChooseAction();
    void CarryOut(int Action, const QString &Text);
    void ReadNow(const QString &Text);
    void NewDocument(const QString &Text);
    void Append(const QString &Text);
    // Pumps events until nothing is read, at most ReadNowWaitMs; whether it came to that.
    [[nodiscard]] bool WaitForIdle();

    TDeskDocuments &m_docs;
    TDocumentCommands &m_files;
    TReadingSession &m_session;
    TClipboardText &m_clipboard;
    TEditorOf m_editorOf;
    TClipboardFilter m_filter;
    // A text that passed the filters while an earlier change was being handled.
    std::optional<QString> m_pending;
    bool m_handling = false;
};

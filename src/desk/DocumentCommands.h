#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QProgressDialog;
class TDeskDocuments;
class TDocumentConversion;
struct TConvertResult;
class TMemo;

// The File menu's work on the desk's documents: opening (converting what is no text file),
// saving, renaming and closing, with the questions and messages these ask. It changes the
// document list; the editors, which hold the texts, are reached through Editor.
class TDocumentCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDocumentCommands)

public:
    using TEditorOf = std::function<TMemo *(int Doc)>;

    TDocumentCommands(TDeskDocuments &Docs, TEditorOf Editor, QObject *parent = nullptr);
    ~TDocumentCommands() override;

    // Asks for the name to save under (a dialog error is shown) and, when the file exists,
    // whether to overwrite it. False when the user gave up.
    [[nodiscard]] static bool ChooseSaveName(QString &Name, const QString &DefaultExt,
                                             const QString &Filter, int FilterIndex);

    // Adds a document for sFn and loads the file when it exists. A file that exists but cannot
    // be read adds none (a save would write an empty text over it): false, and the user is told.
    bool AddDoc(const QString &sFn);
    // Opens the documents stored at the last end, the current one current again. The first
    // ones open at once; the rest come in from the event loop in slices of a bounded time, so
    // that with thousands of them the window shows and answers while they come. The stored
    // current one becomes current when it is in, unless the user chose another one meanwhile.
    void LoadDocs();
    // The clock, in ms, that times the slices; a steady clock unless set.
    void SetLoadClock(std::function<qint64()> Clock) { m_loadClock = std::move(Clock); }
    // Whether stored documents are still to come in.
    [[nodiscard]] bool IsLoadingDocs() const { return m_loadNext < m_toLoad.size(); }
    // Stores the documents with a file, and which is current, for the next start; stored
    // documents still to come in follow those that came.
    void StoreDocs() const;
    // True only when the document was really written; an untitled one is saved as SaveAs does.
    bool DoSave(int i);
    // Asks for a name and writes the document under it; the document takes the name only once
    // written. True only when it was.
    bool SaveAs(int i);
    // False when the user chose Cancel, or chose Yes and the save did not happen.
    [[nodiscard]] bool CfmSave(int i, bool bRepeatAnswer);
    // Asks for the name to save document i under into Name: false when the user gave up or
    // another open document has it.
    [[nodiscard]] bool CfmChangeDocFn(int i, QString &Name);
    // The asking commands that close several documents (Close All, Close Others, window close);
    // Skip is a document to keep (-1 for none). False when the user cancelled or a save failed.
    [[nodiscard]] bool CloseDocs(int Skip, bool bDelete);
    // Opens chosen files as Open does after its dialog: converts documents, adds the rest.
    // A document is converted on a thread of its own while the window goes on, a progress
    // dialog offering Cancel; the files after it open when it is done. A failed conversion
    // is shown and opens none of the files after it; a cancelled one ends the opening.
    // Files chosen meanwhile join the end of the queue.
    void OpenFiles(const QStringList &Files);
    [[nodiscard]] bool IsConverting() const;
    // Ends the opening under way: its conversion is cancelled and no longer waited for, so
    // files opened next start converting at once.
    void CancelConversion();
    // Files dropped from the desktop: only .txt files not open yet are added.
    void DropFiles(const QStringList &Files);

    void actFileNewExecute();
    void actFileOpenExecute();
    void actFileSaveExecute();
    void actFileSaveAsExecute();
    void actFileSaveAllExecute();
    void actFileCloseExecute();
    void actFileCloseAllExecute();
    void actFileCloseOthersExecute();

    // A save answer remembered for the rest of a multi-document close; 0 for none.
    int RepeatAnswer = 0;

private:
    bool OpenDoc(const QString &sFn);
    void LoadNextDoc();
    void LoadSome();
    // Ends a slice: the next one is due, or the loading is over.
    void EndSlice();
    void StopLoading();
    // Writes document i, under Name when one is given. When its encoding cannot hold the text,
    // offers UTF-8 instead; the answer No writes nothing.
    bool write(int i, const QString &Name);
    void openNext();
    void conversionFinished(const TConvertResult &Result);
    void showProgress(const QString &SourceFile);

    TDeskDocuments &m_docs;
    TEditorOf m_editor;
    QStringList m_toOpen; // chosen files not opened yet
    int m_existing = -1; // an already open file among them, made current at the end
    QString m_converted; // the text file the conversion under way writes
    std::unique_ptr<TDocumentConversion> m_conversion;
    // Cancelled conversions whose threads are still ending.
    std::vector<std::unique_ptr<TDocumentConversion>> m_cancelled;
    std::unique_ptr<QProgressDialog> m_progress;
    // The stored documents being loaded, the next to come in, the stored index of the one to
    // make current (-1 once made or given up), the document the loading left current (another
    // one current means the user chose it) and the files the user opened meanwhile.
    QStringList m_toLoad;
    qsizetype m_loadNext = 0;
    qsizetype m_loadCurrent = -1;
    int m_loadShown = -1;
    QSet<QString> m_openedMeanwhile;
    QTimer m_loadTimer;
    std::function<qint64()> m_loadClock;
};

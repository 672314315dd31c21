#pragma once

#include "DocText.h"
#include "WholeFile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// What the desk knows of one open document besides its text, which the document's editor
// holds.
struct TDeskDocument
{
    // A path with "/"; a new document is "UntitledN", a name without one.
    QString fileName;
    TDocEncoding encoding = TDocEncoding::Utf8;
    TLineBreak lineBreak = TLineBreak::Lf;
    bool mixedBreaks = false;
    bool finalBreak = true;
    bool modified = false;
    // N of "UntitledN"; 0 for a document that has a file.
    int untitledNumber = 0;
    // The file read, or last written, under fileName; invalid while there was none.
    orv::system::TFileId fileId;
};

// What a save changes besides the file's text.
struct TSaveChange
{
    // The name to save under (Save As); empty keeps the document's. The document takes the
    // name only once the file is written.
    QString name;
    // Puts a new file in the place of a name that now leads elsewhere (see Save).
    bool inItsPlace = false;
    // Writes UTF-8 in place of an encoding that cannot hold the text; the document keeps it
    // once written.
    bool asUtf8 = false;
};

// The desk's list of open documents in tab order, with the current one. The tabs and their
// editors are a view of it: they follow its signals and report the user's edits to it.
class TDeskDocuments final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDeskDocuments)

public:
    explicit TDeskDocuments(QObject *parent = nullptr);
    ~TDeskDocuments() override;

    // Reads the document file FileName for a new tab: a name without a file is a new, empty
    // document; a file that cannot be read, or is no document (a pipe, far too large), gives
    // Error and nothing to open.
    [[nodiscard]] static TDocText ReadDocument(const QString &FileName, QString &Error);

    [[nodiscard]] int DocCnt() const { return static_cast<int>(m_docs.size()); }
    [[nodiscard]] const TDeskDocument &At(int i) const { return m_docs.at(i); }
    [[nodiscard]] QString FileName(int i) const { return m_docs.at(i).fileName; }
    // The current document (the tab shown); -1 when none is open.
    [[nodiscard]] int DocIdx() const { return m_current; }
    void SetDocIdx(int i);
    [[nodiscard]] bool IsUntitled(int i) const;
    [[nodiscard]] bool IsMdf(int i) const;
    void SetMdf(int i, bool bModified);
    [[nodiscard]] int MdfCnt() const;
    [[nodiscard]] bool HasMdf() const;
    // The index of the document named FileName, -1 when it is not open. File names are
    // case-sensitive here: "A.txt" and "a.txt" are two documents; one file reached by two
    // paths is one.
    [[nodiscard]] int DocIndexOf(const QString &FileName) const;

    // Appends a document read from FileName in the form Doc was read; its index.
    int AddDoc(const QString &FileName, const TDocText &Doc);
    // Appends the next "UntitledN"; its index.
    int AddUntitled();
    void DelDoc(int i);
    // The user dragged a tab from one place to another.
    void MoveDoc(int From, int To);
    // Where the document at Index stands after the one at From moved to To.
    [[nodiscard]] static int IndexAfterMove(int Index, int From, int To);
    // Whether another open document than i has the name Name.
    [[nodiscard]] bool NameTaken(int i, const QString &Name) const;
    // Whether the encoding document i was read in can hold Text (Latin-1 cannot hold all).
    [[nodiscard]] bool CanHold(int i, QStringView Text) const;
    // Whether document i's name now leads to another file than the one read or last written
    // (in a folder others may write to, a link planted in its place, say).
    [[nodiscard]] bool LeadsElsewhere(int i) const;
    // Writes Text to document i's file in the form it was read; unmodified once written. True
    // only when the file was really written; otherwise *Error, when given, says why, and the
    // document stays as it was. The text goes to the file read or last written, through the
    // links that led there; when the name now leads elsewhere nothing is written unless
    // Change.inItsPlace, which puts a new file in the place of the name itself and leaves the
    // file a link there leads to as it was. A name given in Change follows its links.
    [[nodiscard]] bool Save(int i, const QString &Text, QString *Error = nullptr,
                            const TSaveChange &Change = {});

    // The documents to open at the next start (those with a file) and the current one among
    // them (-1 for none).
    [[nodiscard]] QStringList StoredDocs(int &Current) const;

Q_SIGNALS:
    void docAdded(int Index);
    void docRemoved(int Index);
    void docMoved(int From, int To);
    void docRenamed(int Index);
    void mdfChanged(int Index);
    void docIdxChanged(int Index);

private:
    // The path a text saved under Name goes to, Read being the file read or last written there
    // (invalid for a name given now); *Elsewhere tells whether the name leads elsewhere.
    [[nodiscard]] static QString SaveTarget(const QString &Name, orv::system::TFileId Read,
                                            bool *Elsewhere);

    QList<TDeskDocument> m_docs;
    int m_current = -1;
    int m_untitledIdx = 1;
};

#include "DeskDocuments.h"

#include "DocConvert.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

TDeskDocuments::TDeskDocuments(QObject *parent)
    : QObject(parent)
{ }

TDeskDocuments::~TDeskDocuments() = default;

TDocText TDeskDocuments::ReadDocument(const QString &FileName, QString &Error)
{
    Error.clear();
    if (!QFileInfo::exists(FileName))
        return TDocText();
    // Special files (a pipe would block the start for ever) and files far too large to be
    // documents are refused before they are opened.
    Error = CheckDocumentSize(FileName);
    if (!Error.isEmpty())
        return TDocText();
    TDocText doc = LoadDocText(FileName);
    if (!doc.ok)
        Error = u"Can not read %1"_s.arg(FileName);
    return doc;
}

void TDeskDocuments::SetDocIdx(int i)
{
    if (i < -1 || i >= DocCnt() || i == m_current)
        return;
    m_current = i;
    Q_EMIT docIdxChanged(i);
}

bool TDeskDocuments::IsUntitled(int i) const
{
    return !m_docs.at(i).fileName.contains(u'/');
}

bool TDeskDocuments::IsMdf(int i) const
{
    return i >= 0 && i < DocCnt() && m_docs.at(i).modified;
}

void TDeskDocuments::SetMdf(int i, bool bModified)
{
    if (i < 0 || i >= DocCnt() || m_docs.at(i).modified == bModified)
        return;
    m_docs[i].modified = bModified;
    Q_EMIT mdfChanged(i);
}

int TDeskDocuments::MdfCnt() const
{
    return static_cast<int>(std::count_if(m_docs.cbegin(), m_docs.cend(),
                                          [](const TDeskDocument &d) { return d.modified; }));
}

bool TDeskDocuments::HasMdf() const
{
    return MdfCnt() > 0;
}

int TDeskDocuments::DocIndexOf(const QString &FileName) const
{
    for (int i = 0; i < DocCnt(); ++i)
        if (m_docs.at(i).fileName == FileName)
            return i;
    // One file reached by another path (a symbolic link, "..") is the same document.
    const QString file = QFileInfo(FileName).canonicalFilePath();
    if (file.isEmpty())
        return -1;
    for (int i = 0; i < DocCnt(); ++i)
        if (!IsUntitled(i) && QFileInfo(m_docs.at(i).fileName).canonicalFilePath() == file)
            return i;
    return -1;
}

int TDeskDocuments::AddDoc(const QString &FileName, const TDocText &Doc)
{
    TDeskDocument doc;
    doc.fileName = FileName;
    doc.encoding = Doc.encoding;
    doc.lineBreak = Doc.lineBreak;
    doc.mixedBreaks = Doc.mixedBreaks;
    doc.finalBreak = Doc.finalBreak;
    if (FileName.contains(u'/'))
        doc.fileId = orv::system::fileIdOf(FileName);
    m_docs.append(doc);
    const int i = DocCnt() - 1;
    Q_EMIT docAdded(i);
    if (m_current < 0)
        SetDocIdx(i);
    return i;
}

int TDeskDocuments::AddUntitled()
{
    const int number = m_untitledIdx++;
    const int i = AddDoc(u"Untitled%1"_s.arg(number), TDocText());
    m_docs[i].untitledNumber = number;
    return i;
}

void TDeskDocuments::DelDoc(int i)
{
    if (i < 0 || i >= DocCnt())
        return;
    const int before = m_current;
    m_docs.removeAt(i);
    // As a tab bar does: a tab before the current one shifts it, and the tab to the right of
    // a removed current tab (or the new last one) takes its place. Set before the view hears
    // of it, so the view's own current change agrees.
    if (m_current > i || m_current >= DocCnt())
        --m_current;
    Q_EMIT docRemoved(i);
    // A tab after the current one changes neither the current document nor its index.
    if (i <= before)
        Q_EMIT docIdxChanged(m_current);
}

void TDeskDocuments::MoveDoc(int From, int To)
{
    if (From < 0 || From >= DocCnt() || To < 0 || To >= DocCnt() || From == To)
        return;
    m_docs.move(From, To);
    m_current = IndexAfterMove(m_current, From, To);
    Q_EMIT docMoved(From, To);
}

int TDeskDocuments::IndexAfterMove(int Index, int From, int To)
{
    if (Index == From)
        return To;
    if (From < Index && Index <= To)
        return Index - 1;
    if (To <= Index && Index < From)
        return Index + 1;
    return Index;
}

bool TDeskDocuments::NameTaken(int i, const QString &Name) const
{
    return Name != m_docs.at(i).fileName && DocIndexOf(Name) >= 0;
}

bool TDeskDocuments::CanHold(int i, QStringView Text) const
{
    bool ok = false;
    (void)EncodeTextBytes(Text, m_docs.at(i).encoding, &ok);
    return ok;
}

QString TDeskDocuments::SaveTarget(const QString &Name, orv::system::TFileId Read, bool *Elsewhere)
{
    const QFileInfo name(Name);
    const QString resolved = name.canonicalFilePath();
    *Elsewhere = false;
    if (!Read.isValid()) {
        // A name given now: its links are the user's choice, followed as a save always did.
        if (!resolved.isEmpty())
            return resolved;
        return name.isSymLink() ? name.symLinkTarget() : Name;
    }
    if (!resolved.isEmpty() && orv::system::fileIdOf(resolved) == Read)
        return resolved;
    // A file removed since is made anew; anything else standing under the name is not ours.
    *Elsewhere = !resolved.isEmpty() || name.isSymLink();
    return Name;
}

bool TDeskDocuments::LeadsElsewhere(int i) const
{
    bool elsewhere = false;
    (void)SaveTarget(m_docs.at(i).fileName, m_docs.at(i).fileId, &elsewhere);
    return elsewhere;
}

bool TDeskDocuments::Save(int i, const QString &Text, QString *Error, const TSaveChange &Change)
{
    const TDeskDocument &doc = m_docs.at(i);
    const bool named = !Change.name.isEmpty();
    bool elsewhere = false;
    const QString target = named ? SaveTarget(Change.name, {}, &elsewhere)
                                 : SaveTarget(doc.fileName, doc.fileId, &elsewhere);
    if (elsewhere && !Change.inItsPlace) {
        if (Error)
            *Error = QCoreApplication::translate(
                "TDeskDocuments", "The name now leads to another file than the one opened.");
        return false;
    }
    TDocText text;
    text.text = Text;
    text.encoding = Change.asUtf8 ? TDocEncoding::Utf8 : doc.encoding;
    text.lineBreak = doc.lineBreak;
    text.mixedBreaks = doc.mixedBreaks;
    text.finalBreak = doc.finalBreak;
    if (!SaveDocText(text, target, Error))
        return false;
    TDeskDocument &saved = m_docs[i];
    saved.fileId = orv::system::fileIdOf(target);
    saved.encoding = text.encoding;
    if (named) {
        saved.fileName = Change.name;
        saved.untitledNumber = 0;
        Q_EMIT docRenamed(i);
    }
    SetMdf(i, false);
    return true;
}

QStringList TDeskDocuments::StoredDocs(int &Current) const
{
    QStringList stored;
    Current = -1;
    for (int i = 0; i < DocCnt(); ++i) {
        // A current document without a file hands its place to the next one that has one.
        if (i == m_current)
            Current = static_cast<int>(stored.size());
        if (!IsUntitled(i))
            stored.append(m_docs.at(i).fileName);
    }
    return stored;
}
